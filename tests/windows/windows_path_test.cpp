// The narrow<->wide conversions and the extended-length paths the Windows
// walk and payload writer reach files through.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/windows_path.h"
#include "base/windows_text.h"
#include "support/mapped_drive_windows.h"

namespace zandrel {

namespace {

std::wstring CurrentFolderPath() {
    wchar_t path[MAX_PATH + 1];
    return std::wstring(path, GetCurrentDirectoryW(MAX_PATH + 1, path));
}

TEST(WindowsTextTest, ConvertsBothWaysAndRefusesWhatItCannotWrite) {
    // "固件-😀": a character outside the legacy code pages and a surrogate pair.
    const std::string text = "\xe5\x9b\xba\xe4\xbb\xb6-\xf0\x9f\x98\x80";
    const std::wstring wide = L"\u56fa\u4ef6-\U0001F600";

    EXPECT_EQ(WideFromText(text), wide);
    EXPECT_EQ(TextFromWide(wide), text);
    EXPECT_EQ(WideFromText(""), std::wstring());
    EXPECT_EQ(TextFromWide(L""), std::string());
    // Bytes that are not UTF-8, and half of a surrogate pair, which NTFS
    // names may hold but no UTF-8 text can.
    EXPECT_EQ(WideFromText("a\xff"
                           "b"),
              std::nullopt);
    EXPECT_EQ(TextFromWide(std::wstring(L"a\xD800"
                                        L"b")),
              std::nullopt);
    EXPECT_EQ(DisplayTextFromWide(std::wstring(L"a\xD800"
                                               L"b")),
              "a\xef\xbf\xbd"
              "b");
}

TEST(WindowsPathTest, AbsolutePathsKeepEveryNameAsItIs) {
    struct Case {
        std::string path;
        std::wstring extended;
    };
    const Case cases[] = {
        {"C:\\dir\\name.txt", L"\\\\?\\C:\\dir\\name.txt"},
        // "/" separates, empty and "." components go, ".." goes back.
        {"C:/dir//sub/", L"\\\\?\\C:\\dir\\sub"},
        {"C:\\dir\\.\\sub\\..\\name", L"\\\\?\\C:\\dir\\name"},
        {"C:\\..\\..", L"\\\\?\\C:\\"},
        // What the usual path rules would change stays.
        {"C:\\dir.\\name. .", L"\\\\?\\C:\\dir.\\name. ."},
        {"C:\\dir \\name ", L"\\\\?\\C:\\dir \\name "},
        {"C:\\dir\\nul", L"\\\\?\\C:\\dir\\nul"},
        // A drive alone is its root; "X:\" and "X:/" too.
        {"C:", L"\\\\?\\C:\\"},
        {"C:\\", L"\\\\?\\C:\\"},
        {"c:/", L"\\\\?\\c:\\"},
        {"\\\\server\\share\\dir\\name.", L"\\\\?\\UNC\\server\\share\\dir\\name."},
        {"//server/share", L"\\\\?\\UNC\\server\\share\\"},
        // Already in the system's own form.
        {"\\\\?\\C:\\dir\\..\\x", L"\\\\?\\C:\\dir\\..\\x"},
        {"\\\\.\\pipe\\name", L"\\\\.\\pipe\\name"},
        {"", L""},
        {"C:\\\xe5\x9b\xba\xe4\xbb\xb6", L"\\\\?\\C:\\\u56fa\u4ef6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtendedLengthPath(c.path), c.extended);
    }
    EXPECT_EQ(ExtendedLengthPath("C:\\a\xff"), std::nullopt);
}

TEST(WindowsPathTest, RelativePathsStartAtTheCurrentFolder) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    ASSERT_GT(length, 3u);
    const CurrentFolder current(Utf8FromWide(std::wstring(temp, length)));
    ASSERT_TRUE(current.changed()) << GetLastError();
    const std::wstring folder = CurrentFolderPath();  // "C:\...\Temp", no trailing separator
    ASSERT_GT(folder.size(), 3u);
    const std::wstring drive = folder.substr(0, 2);
    const std::wstring extendedFolder = L"\\\\?\\" + folder;

    struct Case {
        std::string path;
        std::wstring extended;
    };
    const Case cases[] = {
        {"name.", extendedFolder + L"\\name."},
        {".\\sub\\..\\name ", extendedFolder + L"\\name "},
        // "X:name" starts at the drive's current folder, "\name" at its root.
        {std::string(drive.begin(), drive.end()) + "name.", extendedFolder + L"\\name."},
        {"\\dir.\\name", L"\\\\?\\" + drive + L"\\dir.\\name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtendedLengthPath(c.path), c.extended);
    }
}

}  // namespace

}  // namespace zandrel
