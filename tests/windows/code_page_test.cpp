// The application manifest (src/res/windows) makes narrow strings UTF-8, so
// the core passes UTF-8 paths to the system as it does on Linux. Without it
// they would be read in the legacy code page and names would be mangled.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// "固件-数据" in UTF-16 and UTF-8.
const std::wstring kWideName = L"\u56fa\u4ef6-\u6570\u636e";
const std::string kUtf8Name = "\xe5\x9b\xba\xe4\xbb\xb6-\xe6\x95\xb0\xe6\x8d\xae";

TEST(CodePageTest, ActiveCodePageIsUtf8) {
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
}

TEST(CodePageTest, NarrowPathsAreUtf8BothWays) {
    // std::filesystem gives wide names back through the active code page.
    EXPECT_EQ(std::filesystem::path(kWideName).string(), kUtf8Name);

    // A file made through the C runtime's narrow API has the right UTF-16 name.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zandrel-code-page-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::string narrow = (folder / kWideName).string();
    FILE* file = std::fopen(narrow.c_str(), "wb");
    const bool created = file != nullptr;
    if (created) std::fclose(file);
    const bool found = std::filesystem::exists(folder / kWideName);
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(created) << narrow;
    EXPECT_TRUE(found);
}

}  // namespace
