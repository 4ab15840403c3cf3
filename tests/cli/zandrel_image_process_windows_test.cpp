// zandrel-image.exe as separate processes on Windows: two runs on one image
// path, a run stopped from the console, and a drive's root as the source. A
// run the test acts on is held where it opens a chosen file
// (hold_open_windows.c), so the test never races it, however fast or slow
// the machine.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "reader/image_bytes.h"
#include "support/mapped_drive_windows.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

struct Child {
    PROCESS_INFORMATION process{};
    std::string errPath;
    ~Child() {
        if (process.hProcess != nullptr) CloseHandle(process.hProcess);
        if (process.hThread != nullptr) CloseHandle(process.hThread);
    }
};

// The build names its files with the build host's paths; under Wine the
// host's root is drive Z:.
std::string HostPath(std::string path) {
    if (!path.empty() && path.front() == '/') {
        for (char& c : path) {
            if (c == '/') c = '\\';
        }
        path = "Z:" + path;
    }
    return path;
}

HANDLE Inheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS);
    return copy;
}

// Holds a run where it first opens `path` (hold_open_windows.c; with
// `afterOpen`, once it has opened it), until the test lets it go or the
// object ends.
class Hold {
public:
    explicit Hold(std::string path, bool afterOpen = false)
        : path_(std::move(path)),
          afterOpen_(afterOpen),
          held_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          go_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          test_(Inheritable(GetCurrentProcess())) {
        SetHandleInformation(held_, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        SetHandleInformation(go_, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    ~Hold() {
        Release();
        for (HANDLE handle : {held_, go_, test_}) CloseHandle(handle);
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // This process's environment block with the hold's variables, for CreateProcess.
    std::string EnvironmentBlock() const {
        std::string block;
        char* strings = GetEnvironmentStringsA();
        for (const char* entry = strings; *entry != '\0'; entry += std::strlen(entry) + 1) {
            block.append(entry).push_back('\0');
        }
        FreeEnvironmentStringsA(strings);
        const auto add = [&block](const std::string& name, const std::string& value) {
            block.append(name + "=" + value).push_back('\0');
        };
        add("ZANDREL_HOLD_PATH", path_);
        add("ZANDREL_HOLD_HELD", std::to_string(reinterpret_cast<ULONG_PTR>(held_)));
        add("ZANDREL_HOLD_GO", std::to_string(reinterpret_cast<ULONG_PTR>(go_)));
        add("ZANDREL_HOLD_TEST", std::to_string(reinterpret_cast<ULONG_PTR>(test_)));
        if (afterOpen_) add("ZANDREL_HOLD_AFTER_OPEN", "1");
        block.push_back('\0');
        return block;
    }

    // Has the suspended `process` load the hold library; its error, 0 when it loaded.
    static DWORD Inject(HANDLE process) {
        const std::string library = HostPath(ZANDREL_HOLD_LIBRARY);
        const std::size_t bytes = library.size() + 1;
        void* remote = VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (remote == nullptr || !WriteProcessMemory(process, remote, library.c_str(), bytes, nullptr)) {
            return GetLastError();
        }
        // Kernel32 lies at the same address in every process of a session.
        const auto load = reinterpret_cast<LPTHREAD_START_ROUTINE>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryA")));
        HANDLE thread = CreateRemoteThread(process, nullptr, 0, load, remote, 0, nullptr);
        if (thread == nullptr) return GetLastError();
        WaitForSingleObject(thread, INFINITE);
        DWORD loaded = 0;
        GetExitCodeThread(thread, &loaded);
        CloseHandle(thread);
        return loaded != 0 ? 0 : ERROR_DLL_INIT_FAILED;
    }

    // Waits until the run stands where it opens the file; false when it ended without getting there.
    bool WaitHeld(HANDLE process) const {
        const HANDLE waits[] = {held_, process};
        return WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0;
    }
    void Release() { SetEvent(go_); }

private:
    std::string path_;
    bool afterOpen_;
    HANDLE held_;
    HANDLE go_;
    HANDLE test_;
};

// Starts zandrel-image.exe in a process group of its own, standard error to
// `errPath`, standard output there too or to `out`, standard input from `in`
// when given. With `hold`, the run stops where it opens the hold's file.
void Start(Child& child, const std::string& arguments, const std::string& errPath, Hold* hold = nullptr,
           HANDLE out = nullptr, HANDLE in = nullptr) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE err = CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(err, INVALID_HANDLE_VALUE);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in != nullptr ? in : GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out != nullptr ? out : err;
    startup.hStdError = err;
    std::string commandLine = "\"" + HostPath(ZANDREL_IMAGE_EXE) + "\" " + arguments;
    std::string environment = hold != nullptr ? hold->EnvironmentBlock() : std::string();
    const DWORD flags = CREATE_NEW_PROCESS_GROUP | (hold != nullptr ? CREATE_SUSPENDED : 0);
    const BOOL started =
        CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags,
                       hold != nullptr ? environment.data() : nullptr, nullptr, &startup, &child.process);
    CloseHandle(err);
    ASSERT_TRUE(started) << GetLastError();
    child.errPath = errPath;
    if (hold != nullptr) {
        const DWORD error = Hold::Inject(child.process.hProcess);
        if (error != 0) TerminateProcess(child.process.hProcess, 1);
        ResumeThread(child.process.hThread);
        ASSERT_EQ(error, 0u) << "the hold library did not load into the run";
    }
}

DWORD Wait(const Child& child) {
    WaitForSingleObject(child.process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.process.hProcess, &code);
    return code;
}

bool Running(const Child& child) {
    return WaitForSingleObject(child.process.hProcess, 0) == WAIT_TIMEOUT;
}

// A held run told to end by a console event: its exit code once it has
// ended. One that outlives the event by a minute is let go, so that the
// test ends with a failure instead of a hang; that gives STILL_ACTIVE.
DWORD WaitForSignalledEnd(const Child& child, Hold& hold) {
    if (WaitForSingleObject(child.process.hProcess, 60000) == WAIT_TIMEOUT) {
        hold.Release();
        Wait(child);
        return STILL_ACTIVE;
    }
    return Wait(child);
}

class ProcessWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Several files, so that a run can be held between them.
        for (int i = 0; i < 3; ++i) {
            folder_.WriteFile("big/part" + std::to_string(i), PatternBytes(16 << 20, static_cast<unsigned>(i + 1)));
        }
        folder_.WriteFile("small/a.txt", "alpha");
    }
    std::string Create(const std::string& source, const std::string& version) const {
        return "create -o \"" + Image() + "\" --version-text " + version + " \"" + folder_.Path(source) + "\"";
    }
    std::string Image() const { return folder_.Path("UserApp.bin"); }
    std::string Temporary() const { return Image() + "tmp~"; }
    // Half-way through the payload of "big", its temporary file open and locked.
    std::string HalfWay() const { return folder_.Path("big/part1"); }

    TempFolder folder_;
};

TEST_F(ProcessWindowsTest, SecondRunOnTheSameImagePathFailsAtOnceAndTheFirstFinishesSound) {
    Hold hold(HalfWay());
    Child first;
    Start(first, Create("big", "1.0.0.1"), folder_.Path("first.err"), &hold);
    ASSERT_TRUE(hold.WaitHeld(first.process.hProcess)) << ReadBytes(first.errPath);
    ASSERT_TRUE(PathExists(Temporary()));
    Child second;
    Start(second, Create("small", "2.0.0.2"), folder_.Path("second.err"));
    const DWORD secondCode = Wait(second);
    EXPECT_TRUE(Running(first));
    EXPECT_TRUE(PathExists(Temporary()));  // the second run left it alone
    hold.Release();
    EXPECT_EQ(Wait(first), 0u) << ReadBytes(first.errPath);
    EXPECT_EQ(secondCode, 1u);
    EXPECT_THAT(ReadBytes(second.errPath), HasSubstr("another run is writing the image"));
    const ImageReport report = InspectBytes(ReadBytes(Image()));
    EXPECT_TRUE(report.sound());
    EXPECT_EQ(report.payload.versionText, "1.0.0.1");
    EXPECT_FALSE(PathExists(Temporary()));
}

TEST_F(ProcessWindowsTest, CtrlBreakRemovesTheTemporaryFileAndLeavesTheImageAsItWas) {
    folder_.WriteFile("UserApp.bin", "the image that stands");
    // Held half-way through its payload, so there is something to lose.
    Hold hold(HalfWay());
    Child run;
    Start(run, Create("big", "1.0.0.1"), folder_.Path("run.err"), &hold);
    ASSERT_TRUE(hold.WaitHeld(run.process.hProcess)) << ReadBytes(run.errPath);
    ASSERT_TRUE(PathExists(Temporary()));
    if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, run.process.dwProcessId)) {
        const DWORD error = GetLastError();
        TerminateProcess(run.process.hProcess, 1);
        Wait(run);
        GTEST_SKIP() << "no console shared with the child to send Ctrl+Break through (error " << error << ")";
    }
    // The run stays held: the console event alone must end it.
    EXPECT_EQ(WaitForSignalledEnd(run, hold), 128u + 21u);
    EXPECT_FALSE(PathExists(Temporary()));
    EXPECT_EQ(ReadBytes(Image()), "the image that stands");
}

TEST_F(ProcessWindowsTest, CtrlBreakDuringExtractLeavesNoHalfWrittenFile) {
    folder_.WriteFile("extract.bin", SealImage(MakePayload("1.0.0.1", {{"a.bin", PatternBytes(256 << 10, 1)},
                                                                       {"b.bin", PatternBytes(256 << 10, 2)}}),
                                               {1, 0, 0, 1}));
    // Held once "b.bin" is created, before a byte of it is written.
    Hold hold(folder_.Path("extracted/b.bin"), true);
    Child run;
    Start(run, "extract -q \"" + folder_.Path("extract.bin") + "\" \"" + folder_.Path("extracted") + "\"",
          folder_.Path("run.err"), &hold);
    ASSERT_TRUE(hold.WaitHeld(run.process.hProcess)) << ReadBytes(run.errPath);
    ASSERT_TRUE(PathExists(folder_.Path("extracted/b.bin")));
    if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, run.process.dwProcessId)) {
        const DWORD error = GetLastError();
        TerminateProcess(run.process.hProcess, 1);
        Wait(run);
        GTEST_SKIP() << "no console shared with the child to send Ctrl+Break through (error " << error << ")";
    }
    EXPECT_EQ(WaitForSignalledEnd(run, hold), 128u + 21u);
    EXPECT_FALSE(PathExists(folder_.Path("extracted/b.bin")));
    EXPECT_EQ(ReadBytes(folder_.Path("extracted/a.bin")), PatternBytes(256 << 10, 1));
}

// Standard output on a pipe nobody reads any more: the run fails and says
// why, as with a full disk.
TEST(ProcessWindowsOutputTest, ClosedPipeOnStandardOutputFailsTheRunAndSaysSo) {
    TempFolder folder;
    folder.WriteFile("src/a.txt", "alpha");
    const std::string image = folder.Path("UserApp.bin");
    const std::vector<std::string> cases = {
        "--version",
        "--help",
        "create -o \"" + image + "\" --version-text 1.2.3.4 \"" + folder.Path("src") + "\"",
        "info \"" + image + "\"",
    };
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        ASSERT_TRUE(CreatePipe(&read, &write, &inheritable, 0)) << GetLastError();
        CloseHandle(read);
        Child run;
        Start(run, arguments, folder.Path("run.err"), nullptr, write);
        CloseHandle(write);
        EXPECT_EQ(Wait(run), 1u);
        EXPECT_THAT(ReadBytes(run.errPath), HasSubstr("zandrel-image: cannot write to standard output: "));
    }
    EXPECT_TRUE(InspectBytes(ReadBytes(image)).sound());
}

// "--files-from -" reads the list from standard input, a pipe here, byte
// for byte: CR LF line ends and UTF-8 names arrive as they were written.
TEST(ProcessWindowsInputTest, FilesFromStandardInputTakesThePipedList) {
    TempFolder folder;
    folder.WriteFile("src/a.txt", "alpha");
    folder.WriteFile("src/pkg/b.bin", "beta");
    folder.WriteFile("src/固件 1.bin", "firmware");
    struct Case {
        std::string options;
        std::string list;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"--files-from -",
         folder.Path("src/pkg") + "\r\n\r\n" + folder.Path("src/固件 1.bin") + "\r\n",
         {"./user_ver", "a.txt", "pkg/b.bin", "固件 1.bin"}},
        {"--null --files-from -",
         folder.Path("src/固件 1.bin") + '\0' + folder.Path("src/pkg") + '\0',
         {"./user_ver", "a.txt", "固件 1.bin", "pkg/b.bin"}},
    };
    const std::string image = folder.Path("UserApp.bin");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.options);
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        ASSERT_TRUE(CreatePipe(&read, &write, &inheritable, 0)) << GetLastError();
        // Only the reading end goes to the run, or its input would never end.
        SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(write, test.list.data(), static_cast<DWORD>(test.list.size()), &written, nullptr));
        CloseHandle(write);
        Child run;
        Start(run, "create -q -o \"" + image + "\" \"" + folder.Path("src/a.txt") + "\" " + test.options,
              folder.Path("run.err"), nullptr, nullptr, read);
        CloseHandle(read);
        ASSERT_EQ(Wait(run), 0u) << ReadBytes(run.errPath);
        const ImageReport report = InspectBytes(ReadBytes(image));
        EXPECT_TRUE(report.sound());
        std::vector<std::string> names;
        for (const PayloadEntryInfo& entry : report.payload.entries) names.push_back(entry.name);
        EXPECT_EQ(names, test.names);
    }
}

TEST(ProcessWindowsDriveTest, DriveRootAsSourceWalksTheRoot) {
    TempFolder folder;
    folder.WriteFile("drive/top.txt", "top");
    folder.WriteFile("drive/sub/low.txt", "low");
    const MappedDrive drive(folder.Path("drive"));
    ASSERT_TRUE(drive.mapped()) << GetLastError();
    const std::string image = folder.Path("UserApp.bin");

    // Unquoted: a quote after a backslash would be taken as part of the text.
    for (const std::string& source : {drive.device(), drive.root(), drive.device() + "/"}) {
        SCOPED_TRACE(source);
        Child run;
        Start(run, "create -o \"" + image + "\" " + source, folder.Path("run.err"));
        ASSERT_EQ(Wait(run), 0u) << ReadBytes(run.errPath);
        const ImageReport report = InspectBytes(ReadBytes(image));
        EXPECT_TRUE(report.sound());
        std::vector<std::string> names;
        for (const PayloadEntryInfo& entry : report.payload.entries) names.push_back(entry.name);
        EXPECT_THAT(names, UnorderedElementsAre("./user_ver", "/top.txt", "/sub/low.txt"));
    }
}

}  // namespace

}  // namespace zandrel
