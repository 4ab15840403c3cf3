#pragma once

namespace zandrel {

// The system's own code page for the tests that run without the UTF-8
// manifest. Like native_input.h it takes only standard types.

// GetACP(): the code page of the system's A functions.
unsigned ActiveCodePage();

// The code page these tests run in, as LC_ALL=zh_CN.UTF-8 sets it under Wine.
inline constexpr unsigned kChineseCodePage = 936;

}  // namespace zandrel
