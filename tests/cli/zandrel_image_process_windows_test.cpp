// zandrel-image.exe as separate processes on Windows: two runs on one image
// path, a run stopped from the console, and a drive's root as the source.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "payload/mapped_drive_windows.h"
#include "payload/temp_folder.h"
#include "reader/image_bytes.h"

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

// The build names the executable with the build host's path; under Wine
// the host's root is drive Z:.
std::string ExecutablePath() {
    std::string path = ZANDREL_IMAGE_EXE;
    if (!path.empty() && path.front() == '/') {
        for (char& c : path) {
            if (c == '/') c = '\\';
        }
        path = "Z:" + path;
    }
    return path;
}

// Starts zandrel-image.exe in a process group of its own, standard error to `errPath`.
void Start(Child& child, const std::string& arguments, const std::string& errPath) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE err = CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(err, INVALID_HANDLE_VALUE);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = err;
    startup.hStdError = err;
    std::string commandLine = "\"" + ExecutablePath() + "\" " + arguments;
    const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP,
                                        nullptr, nullptr, &startup, &child.process);
    CloseHandle(err);
    ASSERT_TRUE(started) << GetLastError();
    child.errPath = errPath;
}

DWORD Wait(const Child& child) {
    WaitForSingleObject(child.process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.process.hProcess, &code);
    return code;
}

bool Running(const Child& child) { return WaitForSingleObject(child.process.hProcess, 0) == WAIT_TIMEOUT; }

bool WaitForFile(const std::string& path, std::uintmax_t bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        if (std::filesystem::file_size(path, error) >= bytes && !error) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

class ProcessWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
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

    TempFolder folder_;
};

TEST_F(ProcessWindowsTest, SecondRunOnTheSameImagePathFailsAtOnceAndTheFirstFinishesSound) {
    Child first;
    Start(first, Create("big", "1.0.0.1"), folder_.Path("first.err"));
    ASSERT_TRUE(WaitForFile(Temporary(), 1));
    Child second;
    Start(second, Create("small", "2.0.0.2"), folder_.Path("second.err"));
    const DWORD secondCode = Wait(second);
    const bool firstStillRunning = Running(first);
    EXPECT_EQ(Wait(first), 0u) << ReadBytes(first.errPath);
    ASSERT_TRUE(firstStillRunning) << "the first run ended too soon to test against";
    EXPECT_EQ(secondCode, 1u);
    EXPECT_THAT(ReadBytes(second.errPath), HasSubstr("another run is writing the image"));
    const ImageReport report = InspectBytes(ReadBytes(Image()));
    EXPECT_TRUE(report.sound());
    EXPECT_EQ(report.payload.versionText, "1.0.0.1");
    EXPECT_FALSE(PathExists(Temporary()));
}

TEST_F(ProcessWindowsTest, CtrlBreakRemovesTheTemporaryFileAndLeavesTheImageAsItWas) {
    folder_.WriteFile("UserApp.bin", "the image that stands");
    Child run;
    Start(run, Create("big", "1.0.0.1"), folder_.Path("run.err"));
    ASSERT_TRUE(WaitForFile(Temporary(), 1 << 20));
    if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, run.process.dwProcessId)) {
        const DWORD error = GetLastError();
        TerminateProcess(run.process.hProcess, 1);
        Wait(run);
        GTEST_SKIP() << "no console shared with the child to send Ctrl+Break through (error " << error << ")";
    }
    EXPECT_EQ(Wait(run), 128u + 21u);
    EXPECT_FALSE(PathExists(Temporary()));
    EXPECT_EQ(ReadBytes(Image()), "the image that stands");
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
