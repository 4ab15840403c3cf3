#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zandrel {

// Writing to a file behind a run's back, as another program would, and the
// times by which the run can tell. Times are in the system's own units
// (Linux: nanoseconds; Windows: 100 ns). Failures throw.

#ifdef _WIN32
constexpr std::int64_t kFileTimeUnitsPerSecond = 10000000;
#else
constexpr std::int64_t kFileTimeUnitsPerSecond = 1000000000;
#endif

struct FileTimes {
    std::int64_t modified = 0;
    std::int64_t changed = 0;  // Linux: ctime; Windows: ChangeTime
};

FileTimes TimesOf(const std::string& path);

// Writes `bytes` over the start of the file without truncating it, then,
// when given, sets its modification time to `modified` through the same
// open file, so that the time alone cannot show the write.
void OverwriteInPlace(const std::string& path, const std::string& bytes, std::optional<std::int64_t> modified);

// Returns once a change made from now on gets a later change time than
// `path` has: until then the file system's clock could give a write the
// very time the file already carries. Changes `probe`, a file of its own,
// until it gets a later one.
void WaitUntilChangesShow(const std::string& path, const std::string& probe);

}  // namespace zandrel
