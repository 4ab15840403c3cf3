// zandrel-image as separate processes: what two runs on one image path and
// a signal in the middle of a run leave behind.
#include <fcntl.h>
#include <pty.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "reader/image_bytes.h"
#include "payload/temp_folder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct Child {
    pid_t pid = -1;
    std::string errPath;
};

// Starts zandrel-image with `arguments`; its standard error goes to `errPath`.
Child Start(const std::vector<std::string>& arguments, const std::string& errPath) {
    std::vector<char*> argv{const_cast<char*>(ZANDREL_IMAGE_EXE)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(err, 2);
        ::dup2(null, 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return Child{pid, errPath};
}

// The exit status, or -1 when the child did not exit by itself.
int Wait(const Child& child) {
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Exited(const Child& child) {
    int status = 0;
    return ::waitpid(child.pid, &status, WNOHANG) == child.pid;
}

// Waits until `path` holds at least `bytes` bytes or `child` has ended.
bool WaitForFile(const std::string& path, std::size_t bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (PathExists(path) && ReadBytes(path).size() >= bytes) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Enough data that a run takes a while: several seconds of deflate.
        for (int i = 0; i < 4; ++i) {
            folder_.WriteFile("big/part" + std::to_string(i), PatternBytes(16 << 20, static_cast<unsigned>(i + 1)));
        }
        folder_.WriteFile("small/a.txt", "alpha");
        folder_.MakeFolder("out");
    }

    std::vector<std::string> Create(const std::string& source, const std::string& version) const {
        return {"create", "-o", Image(), "--version-text", version, folder_.Path(source)};
    }
    std::string Image() const { return folder_.Path("out/UserApp.bin"); }
    std::string Temporary() const { return Image() + "tmp~"; }

    TempFolder folder_;
};

TEST_F(ProcessTest, SecondRunOnTheSameImagePathFailsAtOnceAndTheFirstFinishesSound) {
    const Child first = Start(Create("big", "1.0.0.1"), folder_.Path("first.err"));
    ASSERT_TRUE(WaitForFile(Temporary(), 1));
    const Child second = Start(Create("small", "2.0.0.2"), folder_.Path("second.err"));
    const int secondCode = Wait(second);
    const bool firstStillRunning = !Exited(first);
    const int firstCode = Wait(first);

    EXPECT_EQ(firstCode, 0) << ReadBytes(first.errPath);
    ASSERT_TRUE(firstStillRunning) << "the first run ended too soon to test against";
    EXPECT_EQ(secondCode, 1);
    EXPECT_THAT(ReadBytes(second.errPath), HasSubstr("another run is writing the image"));
    const ImageReport report = InspectBytes(ReadBytes(Image()));
    EXPECT_TRUE(report.sound());
    EXPECT_EQ(report.payload.versionText, "1.0.0.1");
    EXPECT_FALSE(PathExists(Temporary()));
}

TEST_F(ProcessTest, RunsStartedTogetherEndWithOneSoundImage) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Child big = Start(Create("big", "1.1.1.1"), folder_.Path("big.err"));
        const Child small = Start(Create("small", "2.2.2.2"), folder_.Path("small.err"));
        const int codes[] = {Wait(big), Wait(small)};
        std::vector<std::string> winners;
        for (const auto& [code, child, version] :
             {std::tuple{codes[0], big, "1.1.1.1"}, std::tuple{codes[1], small, "2.2.2.2"}}) {
            if (code == 0) {
                winners.push_back(version);
            } else {
                EXPECT_EQ(code, 1);
                EXPECT_THAT(ReadBytes(child.errPath), HasSubstr("another run is writing the image"));
            }
        }
        ASSERT_FALSE(winners.empty());
        // Whichever finished last stands, whole.
        const ImageReport report = InspectBytes(ReadBytes(Image()));
        EXPECT_TRUE(report.sound());
        EXPECT_THAT(winners, ::testing::Contains(report.payload.versionText));
        EXPECT_FALSE(PathExists(Temporary()));
    }
}

TEST_F(ProcessTest, SignalRemovesTheTemporaryFileAndLeavesTheImageAsItWas) {
    const std::string older = "the image that stands";
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        folder_.WriteFile("out/UserApp.bin", older);
        const Child run = Start(Create("big", "1.0.0.1"), folder_.Path("run.err"));
        // Well into the payload, so there is something to lose.
        ASSERT_TRUE(WaitForFile(Temporary(), 1 << 20));
        ASSERT_EQ(::kill(run.pid, signal), 0);
        EXPECT_EQ(Wait(run), 128 + signal);
        EXPECT_FALSE(PathExists(Temporary()));
        EXPECT_EQ(ReadBytes(Image()), older);
    }
}

// zandrel-image with its standard error and output on a pseudo-terminal,
// as an operator runs it in a shell.
class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A few hundred megabytes that cost no disk: a sparse file deflates fast.
        const std::string source = folder_.WriteFile("source/firmware.bin", "");
        ASSERT_EQ(::truncate(source.c_str(), kSourceBytes), 0);
        folder_.WriteFile("out/UserApp.bin", "the image that stands");
    }

    // Starts the tool on the terminal; `master` is the terminal's other side.
    pid_t Start(int& master) {
        const std::string image = Image();
        const std::string source = folder_.Path("source");
        const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
        if (pid == 0) {
            ::execl(ZANDREL_IMAGE_EXE, ZANDREL_IMAGE_EXE, "create", "-o", image.c_str(), "--version-text", "1.0.0.1",
                    source.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }

    // Reads what the terminal shows until `until` appears or the tool's side closes.
    static std::string ReadTerminal(int master, const std::string& until = std::string()) {
        std::string shown;
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::read(master, buffer, sizeof buffer);
            if (count <= 0) break;  // EIO once the tool has ended
            shown.append(buffer, static_cast<std::size_t>(count));
            if (!until.empty() && shown.find(until) != std::string::npos) break;
        }
        return shown;
    }

    std::string Image() const { return folder_.Path("out/UserApp.bin"); }

    static constexpr off_t kSourceBytes = off_t{300} << 20;
    TempFolder folder_;
};

TEST_F(TerminalTest, ProgressLineRedrawsItselfAndEndsBeforeTheSummary) {
    int master = -1;
    const pid_t pid = Start(master);
    ASSERT_GT(pid, 0);
    const std::string shown = ReadTerminal(master);
    ::close(master);
    EXPECT_EQ(Wait(Child{pid, ""}), 0) << shown;
    EXPECT_THAT(shown, HasSubstr("\r0 B / 300.0 MiB  0%"));
    EXPECT_THAT(shown, HasSubstr("\r300.0 MiB / 300.0 MiB  100%"));
    EXPECT_THAT(shown, HasSubstr(" done in "));
    // The line is ended before the summary starts (the terminal turns "\n" into "\r\n").
    EXPECT_THAT(shown, HasSubstr("\r\nWrote "));
    EXPECT_NE(ReadBytes(Image()), "the image that stands");
}

TEST_F(TerminalTest, CtrlCDuringTheProgressLineRemovesTheTemporaryFile) {
    int master = -1;
    const pid_t pid = Start(master);
    ASSERT_GT(pid, 0);
    // Once the line tells a time left, the run is well under way.
    const std::string shown = ReadTerminal(master, " left");
    ASSERT_THAT(shown, HasSubstr(" left"));
    const char interrupt = 0x03;  // Ctrl-C: the terminal sends SIGINT
    ASSERT_EQ(::write(master, &interrupt, 1), 1);
    const std::string rest = ReadTerminal(master);
    ::close(master);
    EXPECT_EQ(Wait(Child{pid, ""}), 128 + SIGINT);
    EXPECT_THAT(rest, Not(HasSubstr("Wrote")));
    EXPECT_FALSE(PathExists(Image() + "tmp~"));
    EXPECT_EQ(ReadBytes(Image()), "the image that stands");
}

}  // namespace
