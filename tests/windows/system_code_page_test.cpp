// Paths, names and texts outside any legacy code page, in a program that
// runs in code page 936 (system_code_page_program.cpp): files by their
// UTF-8 paths, an image made and read back at a Chinese path, the system's
// error texts, and zandrel-image given Chinese arguments, on a pipe and on
// a console. Each fails where a text goes to the system's A functions.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/file_handle.h"
#include "base/windows_error.h"
#include "generate/generate_image.h"
#include "reader/image_reader.h"
#include "support/temp_folder.h"
#include "system_code_page.h"

namespace zandrel {

unsigned ActiveCodePage() {
    return GetACP();
}

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::wstring Wide(const std::string& text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Utf8(const std::wstring& text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// The names in a folder as the system spells them, in UTF-8.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((Wide(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(Utf8(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// The tool as shipped, built without its manifest (ZANDREL_IMAGE_EXE):
// under Wine the host's root is drive Z:.
std::wstring ToolPath() {
    std::string path = ZANDREL_IMAGE_EXE;
    if (!path.empty() && path.front() == '/') {
        std::replace(path.begin(), path.end(), '/', '\\');
        path = "Z:" + path;
    }
    return Wide(path);
}

// Runs zandrel-image with `arguments`, standard output and error to `output`; its exit code.
DWORD RunTool(const std::wstring& arguments, HANDLE output) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::wstring commandLine = L"\"" + ToolPath() + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "cannot start the tool: error " << GetLastError();
        return ~DWORD{0};
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return code;
}

// What the tool printed into a file, as bytes.
struct CapturedRun {
    DWORD code = 0;
    std::string output;
};

CapturedRun RunToolCaptured(const std::wstring& arguments, const std::string& outputPath) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE output = CreateFileW(Wide(outputPath).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                      &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    CapturedRun run;
    if (output == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot create " << outputPath;
        return run;
    }
    run.code = RunTool(arguments, output);
    SetFilePointer(output, 0, nullptr, FILE_BEGIN);
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(output, buffer, sizeof buffer, &read, nullptr) && read > 0) run.output.append(buffer, read);
    CloseHandle(output);
    return run;
}

// How zandrel-image shows a path: every backslash doubled.
std::string Shown(const std::string& path) {
    std::string shown;
    for (char c : path) {
        shown += c;
        if (c == '\\') shown += c;
    }
    return shown;
}

// A console of this process's own for a while, with code page 936, whose
// screen can be read back.
class ChineseConsole {
public:
    ChineseConsole() {
        FreeConsole();
        if (!AllocConsole()) return;
        SetConsoleOutputCP(kChineseCodePage);
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        screen_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inheritable, OPEN_EXISTING, 0, nullptr);
    }
    ~ChineseConsole() {
        if (screen_ != INVALID_HANDLE_VALUE) CloseHandle(screen_);
        FreeConsole();
    }
    ChineseConsole(const ChineseConsole&) = delete;
    ChineseConsole& operator=(const ChineseConsole&) = delete;

    HANDLE screen() const { return screen_; }

    // Every row up to the cursor, one after the other: a line the console
    // wrapped reads on as it was written.
    std::wstring Text() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!GetConsoleScreenBufferInfo(screen_, &info)) return {};
        std::wstring text;
        std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
        for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
            DWORD read = 0;
            ReadConsoleOutputCharacterW(screen_, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &read);
            text.append(row.data(), read);
        }
        return text;
    }

private:
    HANDLE screen_ = INVALID_HANDLE_VALUE;
};

class SystemCodePageTest : public ::testing::Test {
protected:
    // A small image at a Chinese path, made the way the dialog makes it.
    std::string MakeImage(const std::string& folderName) {
        const std::string source = temp_.WriteFile("src/a.txt", "alpha");
        const std::string image = temp_.MakeFolder(folderName) + "\\固件.bin";
        GenerateRequest request;
        request.imagePath = image;
        request.versionText = "1.2.3.4";
        request.versionNumbers = {1, 2, 3, 4};
        request.entries = {{source, "a.txt", SourceKind::File}};
        const Status status = GenerateImage(request);
        EXPECT_TRUE(status.ok()) << status.message();
        return image;
    }

    TempFolder temp_;
};

TEST_F(SystemCodePageTest, RunsInTheChineseCodePage) {
    EXPECT_EQ(ActiveCodePage(), kChineseCodePage);
}

TEST_F(SystemCodePageTest, FilesOpenByTheirUtf8Paths) {
    const std::string folder = temp_.MakeFolder("固件-文件");
    const std::string path = folder + "\\数据.txt";
    FileHandle written;
    const Status created =
        FileHandle::CreateForWriting(path, FailureKind::CreateTemporary, Action::CreateArchive, written);
    ASSERT_TRUE(created.ok()) << created.message();
    const Status wrote = written.WriteAll("数据", 6, FailureKind::WriteTemporary, Action::WriteArchive);
    ASSERT_TRUE(wrote.ok()) << wrote.message();
    ASSERT_TRUE(written.Close(path).ok());
    EXPECT_THAT(NamesIn(folder), ElementsAre("数据.txt"));

    FileHandle read;
    const Status opened = FileHandle::OpenForReading(path, read);
    ASSERT_TRUE(opened.ok()) << opened.message();
    char bytes[16] = {};
    std::size_t count = 0;
    ASSERT_TRUE(read.Read(bytes, sizeof bytes, count).ok());
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(std::string(bytes, 6), "数据");
}

TEST_F(SystemCodePageTest, ImageAtAChinesePathIsWrittenAndReadBackByThatName) {
    const std::string image = MakeImage("固件-输出");
    EXPECT_THAT(NamesIn(temp_.Path("固件-输出")), ElementsAre("固件.bin"));

    ImageReport report;
    const Status read = InspectImageFile(image, report);
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_TRUE(report.sound());
    ASSERT_EQ(report.payload.entries.size(), 2u);
    EXPECT_EQ(report.payload.entries[1].name, "a.txt");
}

TEST_F(SystemCodePageTest, SystemErrorTextsAreUtf8) {
    for (const DWORD code : {DWORD{ERROR_FILE_NOT_FOUND}, DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_SHARING_VIOLATION}}) {
        wchar_t* text = nullptr;
        const DWORD length =
            FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        ASSERT_GT(length, 0u);
        std::wstring expected(text, length);
        LocalFree(text);
        expected.erase(expected.find_last_not_of(L"\r\n .") + 1);
        EXPECT_EQ(WindowsError(code).text, Utf8(expected)) << code;
    }
}

TEST_F(SystemCodePageTest, ToolTakesChineseArgumentsAndPrintsThemAsUtf8) {
    const std::string source = temp_.WriteFile("src/a.txt", "alpha");
    const std::string image = temp_.MakeFolder("固件-命令") + "\\固件.bin";
    const CapturedRun created =
        RunToolCaptured(L"create --output \"" + Wide(image) + L"\" --version-text 1.2.3.4 \"" + Wide(source) + L"\"",
                        temp_.Path("create.txt"));
    EXPECT_EQ(created.code, 0u) << created.output;
    // Standard output not a console is in text mode: every line ends in CR LF.
    EXPECT_THAT(created.output, HasSubstr("Wrote " + Shown(image) + "\r\n"));
    EXPECT_THAT(NamesIn(temp_.Path("固件-命令")), ElementsAre("固件.bin"));

    const CapturedRun info = RunToolCaptured(L"info \"" + Wide(image) + L"\"", temp_.Path("info.txt"));
    EXPECT_EQ(info.code, 0u) << info.output;
    EXPECT_THAT(info.output, HasSubstr("Image:           " + Shown(image) + "\r\n"));
}

TEST_F(SystemCodePageTest, ToolShowsChineseNamesOnAConsoleAndKeepsItsCodePage) {
    const std::string image = MakeImage("固件-控制台");
    const ChineseConsole console;
    ASSERT_NE(console.screen(), INVALID_HANDLE_VALUE) << "no console: error " << GetLastError();
    EXPECT_EQ(RunTool(L"info \"" + Wide(image) + L"\"", console.screen()), 0u);
    EXPECT_EQ(GetConsoleOutputCP(), kChineseCodePage) << "the tool changed the console's code page";
    EXPECT_THAT(Utf8(console.Text()), HasSubstr("Image:           " + Shown(image)));
}

}  // namespace

}  // namespace zandrel
