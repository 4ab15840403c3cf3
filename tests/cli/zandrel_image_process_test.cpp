// zandrel-image as separate processes: what two runs on one image path and
// a signal in the middle of a run leave behind. A run the test acts on is
// held where it opens a chosen file (hold_open_preload.c), so the test never
// races it, however fast or slow the machine.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "reader/image_bytes.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Holds a run where it first opens `path` (with `afterOpen`, once it has
// opened it), until the test lets it go or the object ends. The run is
// started with Environment() and told Started().
class Hold {
public:
    explicit Hold(std::string path, bool afterOpen = false) : path_(std::move(path)), afterOpen_(afterOpen) {
        if (::pipe2(held_, O_CLOEXEC) != 0 || ::pipe2(go_, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipes: " << std::strerror(errno);
        }
    }
    ~Hold() {
        Release();
        CloseEnd(held_[0]);
        Started();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // The run's environment: this process's, with the library preloaded.
    std::vector<std::string> Environment() const {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::strncmp(*entry, "ASAN_OPTIONS=", 13) != 0) environment.emplace_back(*entry);
        }
        environment.push_back("LD_PRELOAD=" ZANDREL_HOLD_LIBRARY);
        environment.push_back("ZANDREL_HOLD_PATH=" + path_);
        environment.push_back("ZANDREL_HOLD_HELD_FD=" + std::to_string(held_[1]));
        environment.push_back("ZANDREL_HOLD_GO_FD=" + std::to_string(go_[0]));
        if (afterOpen_) environment.push_back("ZANDREL_HOLD_AFTER_OPEN=1");
        // A sanitized tool wants its runtime loaded first; the held one lets this library go before it.
        const char* asan = std::getenv("ASAN_OPTIONS");
        environment.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                              "verify_asan_link_order=0");
        return environment;
    }
    // In the forked child, just before exec: only the held run inherits its two ends.
    void Inherit() const {
        ::fcntl(held_[1], F_SETFD, 0);
        ::fcntl(go_[0], F_SETFD, 0);
    }
    // Once the run is started, its ends are its own: "held" ends when the run does.
    void Started() {
        CloseEnd(held_[1]);
        CloseEnd(go_[0]);
    }

    // Waits until the run stands where it opens the file; false when it ended without getting there.
    bool WaitHeld() {
        char byte = 0;
        for (;;) {
            const ssize_t got = ::read(held_[0], &byte, 1);
            if (got >= 0 || errno != EINTR) return got == 1;
        }
    }
    void Release() { CloseEnd(go_[1]); }

private:
    static void CloseEnd(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    std::string path_;
    bool afterOpen_ = false;
    int held_[2] = {-1, -1};
    int go_[2] = {-1, -1};
};

// What execve takes, made before the fork: between fork and exec a child
// of a program with threads may call only async-signal-safe functions.
class Exec {
public:
    Exec(const std::vector<std::string>& arguments, const Hold* hold) : arguments_(arguments) {
        arguments_.insert(arguments_.begin(), ZANDREL_IMAGE_EXE);
        if (hold != nullptr) {
            environment_ = hold->Environment();
        } else {
            for (char** entry = environ; *entry != nullptr; ++entry) environment_.emplace_back(*entry);
        }
        for (std::string& argument : arguments_) argv_.push_back(argument.data());
        argv_.push_back(nullptr);
        for (std::string& entry : environment_) envp_.push_back(entry.data());
        envp_.push_back(nullptr);
    }
    [[noreturn]] void Run() const {
        ::execve(argv_[0], argv_.data(), envp_.data());
        ::_exit(127);
    }

private:
    std::vector<std::string> arguments_;
    std::vector<std::string> environment_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};

struct Child {
    pid_t pid = -1;
    std::string errPath;
};

// Starts zandrel-image with `arguments`; its standard error goes to `errPath`.
// With `hold`, the run stops where it opens the hold's file.
Child Start(const std::vector<std::string>& arguments, const std::string& errPath, Hold* hold = nullptr) {
    const Exec exec(arguments, hold);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(err, 2);
        ::dup2(null, 1);
        if (hold != nullptr) hold->Inherit();
        exec.Run();
    }
    if (hold != nullptr) hold->Started();
    return Child{pid, errPath};
}

int ExitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The exit status, or -1 when the child did not exit by itself.
int Wait(const Child& child) {
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return ExitCode(status);
}

bool Exited(const Child& child) {
    int status = 0;
    return ::waitpid(child.pid, &status, WNOHANG) == child.pid;
}

// A held run told to end by a signal: its exit status once it has ended.
// One that outlives the signal by a minute is let go, so that the test ends
// with a failure instead of a hang; that gives -2.
int WaitForSignalledEnd(const Child& child, Hold& hold) {
    for (int tick = 0; tick < 6000; ++tick) {
        int status = 0;
        if (::waitpid(child.pid, &status, WNOHANG) == child.pid) return ExitCode(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    hold.Release();
    Wait(child);
    return -2;
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Several files, so that a run can be held between them.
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
    // Half-way through the payload of "big", its temporary file open and locked.
    std::string HalfWay() const { return folder_.Path("big/part2"); }

    TempFolder folder_;
};

TEST_F(ProcessTest, SecondRunOnTheSameImagePathFailsAtOnceAndTheFirstFinishesSound) {
    Hold hold(HalfWay());
    const Child first = Start(Create("big", "1.0.0.1"), folder_.Path("first.err"), &hold);
    ASSERT_TRUE(hold.WaitHeld()) << ReadBytes(first.errPath);
    ASSERT_TRUE(PathExists(Temporary()));
    const Child second = Start(Create("small", "2.0.0.2"), folder_.Path("second.err"));
    const int secondCode = Wait(second);
    EXPECT_FALSE(Exited(first));
    EXPECT_TRUE(PathExists(Temporary()));  // the second run left it alone
    hold.Release();
    const int firstCode = Wait(first);

    EXPECT_EQ(firstCode, 0) << ReadBytes(first.errPath);
    EXPECT_EQ(secondCode, 1);
    EXPECT_THAT(ReadBytes(second.errPath), HasSubstr("another run is writing the image"));
    const ImageReport report = InspectBytes(ReadBytes(Image()));
    EXPECT_TRUE(report.sound());
    EXPECT_EQ(report.payload.versionText, "1.0.0.1");
    EXPECT_FALSE(PathExists(Temporary()));
}

// Every order the two runs may take is right: this one races on purpose.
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
        Hold hold(HalfWay());
        const Child run = Start(Create("big", "1.0.0.1"), folder_.Path("run.err"), &hold);
        ASSERT_TRUE(hold.WaitHeld()) << ReadBytes(run.errPath);
        ASSERT_TRUE(PathExists(Temporary()));
        // The run stays held: the signal alone must end it.
        ASSERT_EQ(::kill(run.pid, signal), 0);
        EXPECT_EQ(WaitForSignalledEnd(run, hold), 128 + signal);
        EXPECT_FALSE(PathExists(Temporary()));
        EXPECT_EQ(ReadBytes(Image()), older);
    }
}

TEST_F(ProcessTest, SignalDuringExtractLeavesNoHalfWrittenFile) {
    folder_.WriteFile("extract.bin", SealImage(MakePayload("1.0.0.1", {{"a.bin", PatternBytes(256 << 10, 1)},
                                                                       {"b.bin", PatternBytes(256 << 10, 2)}}),
                                               {1, 0, 0, 1}));
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string into = folder_.Path("extracted");
        std::filesystem::remove_all(into);
        // Held once "b.bin" is created, before a byte of it is written.
        Hold hold("b.bin", true);
        const Child run = Start({"extract", "-q", folder_.Path("extract.bin"), into}, folder_.Path("run.err"), &hold);
        ASSERT_TRUE(hold.WaitHeld()) << ReadBytes(run.errPath);
        ASSERT_TRUE(PathExists(folder_.Path("extracted/b.bin")));
        ASSERT_EQ(::kill(run.pid, signal), 0);
        EXPECT_EQ(WaitForSignalledEnd(run, hold), 128 + signal);
        EXPECT_FALSE(PathExists(folder_.Path("extracted/b.bin")));
        EXPECT_EQ(ReadBytes(folder_.Path("extracted/a.bin")), PatternBytes(256 << 10, 1));
    }
}

// zandrel-image with its standard error and output on a pseudo-terminal,
// as an operator runs it in a shell, held where it opens the file it packs:
// its progress line is drawn by then.
class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A few hundred megabytes that cost no disk: a sparse file deflates fast.
        const std::string source = folder_.WriteFile("source/firmware.bin", "");
        ASSERT_EQ(::truncate(source.c_str(), kSourceBytes), 0);
        folder_.WriteFile("out/UserApp.bin", "the image that stands");
    }

    // Starts the tool on the terminal; `master` is the terminal's other side.
    pid_t Start(int& master, Hold& hold) {
        const Exec exec({"create", "-o", Image(), "--version-text", "1.0.0.1", folder_.Path("source")}, &hold);
        const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
        if (pid == 0) {
            hold.Inherit();
            exec.Run();
        }
        hold.Started();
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
    std::string Source() const { return folder_.Path("source/firmware.bin"); }

    static constexpr off_t kSourceBytes = off_t{300} << 20;
    static constexpr const char* kFirstLine = "\r0 B / 300.0 MiB  0%";
    TempFolder folder_;
};

TEST_F(TerminalTest, ProgressLineRedrawsItselfAndEndsBeforeTheSummary) {
    Hold hold(Source());
    int master = -1;
    const pid_t pid = Start(master, hold);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(hold.WaitHeld());
    // The rate and the time taken need a tenth of a second to measure: the
    // run stays held that long after it started its line.
    const auto measurable = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    std::string shown = ReadTerminal(master, kFirstLine);
    std::this_thread::sleep_until(measurable);
    hold.Release();
    shown += ReadTerminal(master);
    ::close(master);
    EXPECT_EQ(Wait(Child{pid, ""}), 0) << shown;
    EXPECT_THAT(shown, HasSubstr(kFirstLine));
    EXPECT_THAT(shown, HasSubstr("\r300.0 MiB / 300.0 MiB  100%"));
    EXPECT_THAT(shown, HasSubstr(" done in "));
    // The line is ended before the summary starts (the terminal turns "\n" into "\r\n").
    EXPECT_THAT(shown, HasSubstr("\r\nWrote "));
    EXPECT_NE(ReadBytes(Image()), "the image that stands");
}

TEST_F(TerminalTest, CtrlCDuringTheProgressLineRemovesTheTemporaryFile) {
    Hold hold(Source());
    int master = -1;
    const pid_t pid = Start(master, hold);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(hold.WaitHeld());
    const std::string shown = ReadTerminal(master, kFirstLine);
    ASSERT_THAT(shown, HasSubstr(kFirstLine));
    ASSERT_TRUE(PathExists(Image() + "tmp~"));
    const char interrupt = 0x03;  // Ctrl-C: the terminal sends SIGINT
    ASSERT_EQ(::write(master, &interrupt, 1), 1);
    // The run stays held: the signal alone must end it.
    const int code = WaitForSignalledEnd(Child{pid, ""}, hold);
    const std::string rest = ReadTerminal(master);
    ::close(master);
    EXPECT_EQ(code, 128 + SIGINT);
    EXPECT_THAT(rest, Not(HasSubstr("Wrote")));
    EXPECT_FALSE(PathExists(Image() + "tmp~"));
    EXPECT_EQ(ReadBytes(Image()), "the image that stands");
}

// What the tool prints that cannot be written: standard output on a full
// device or a pipe nobody reads, standard error on a full device.
class StandardStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.WriteFile("src/a.txt", "alpha");
        folder_.MakeFolder("out");
        ASSERT_EQ(
            ExitCode(Run({"create", "-o", Image(), "--version-text", "1.2.3.4", folder_.Path("src")}, "/dev/null")), 0)
            << Err();
    }

    // Runs the tool to its end with standard output on `outPath` (or the
    // descriptor `outFd`) and standard error on `errPath`; its wait status.
    int Run(const std::vector<std::string>& arguments, const std::string& outPath, int outFd = -1,
            bool ignoreBrokenPipe = false, const std::string& errPath = std::string()) const {
        const Exec exec(arguments, nullptr);
        const std::string errFile = errPath.empty() ? folder_.Path("run.err") : errPath;
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int out = outFd >= 0 ? outFd : ::open(outPath.c_str(), O_WRONLY);
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::signal(SIGPIPE, ignoreBrokenPipe ? SIG_IGN : SIG_DFL);
            exec.Run();
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }

    std::string Err() const { return ReadBytes(folder_.Path("run.err")); }
    std::string Image() const { return folder_.Path("out/UserApp.bin"); }

    TempFolder folder_;
};

TEST_F(StandardStreamTest, FullStandardOutputFailsTheRunAndSaysSo) {
    const std::vector<std::vector<std::string>> cases = {
        {"info", Image()},
        {"info", "--json", Image()},
        {"create", "-o", folder_.Path("out/Other.bin"), "--version-text", "1.2.3.4", folder_.Path("src")},
        {"--help"},
        {"create", "--help"},
        {"--version"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        EXPECT_EQ(ExitCode(Run(arguments, "/dev/full")), 1);
        EXPECT_EQ(Err(),
                  "zandrel-image: cannot write to standard output: " + std::string(std::strerror(ENOSPC)) + "\n");
    }
    // The image itself was written whole; only the summary was lost.
    EXPECT_TRUE(InspectBytes(ReadBytes(folder_.Path("out/Other.bin"))).sound());
}

// For diff, 1 says the images differ: a report that was lost is a 2.
TEST_F(StandardStreamTest, DiffWhoseReportIsLostExitsWithTwo) {
    ASSERT_EQ(
        ExitCode(Run({"create", "-o", folder_.Path("out/Other.bin"), "--version-text", "1.2.3.5", folder_.Path("src")},
                     "/dev/null")),
        0)
        << Err();
    for (const std::string& other : {Image(), folder_.Path("out/Other.bin")}) {
        for (const char* format : {"--json", "--"}) {
            const std::vector<std::string> arguments = {"diff", format, Image(), other};
            SCOPED_TRACE(::testing::PrintToString(arguments));
            EXPECT_EQ(ExitCode(Run(arguments, "/dev/full")), 2);
            EXPECT_EQ(Err(),
                      "zandrel-image: cannot write to standard output: " + std::string(std::strerror(ENOSPC)) + "\n");
            EXPECT_EQ(ExitCode(Run(arguments, "/dev/null")), other == Image() ? 0 : 1) << Err();
        }
    }
}

// As the standard tools: a pipe whose reader has gone ends the run by
// SIGPIPE, or where that signal is ignored, with a failure that says so.
TEST_F(StandardStreamTest, ClosedPipeOnStandardOutput) {
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE by default");
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        ::close(ends[0]);
        const int status = Run({"info", Image()}, "", ends[1], ignored);
        ::close(ends[1]);
        if (ignored) {
            EXPECT_EQ(ExitCode(status), 1);
            EXPECT_EQ(Err(),
                      "zandrel-image: cannot write to standard output: " + std::string(std::strerror(EPIPE)) + "\n");
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
        }
    }
}

// A warning that cannot be shown fails a run that would otherwise succeed.
TEST_F(StandardStreamTest, FullStandardErrorFailsTheRun) {
    const std::vector<std::string> arguments = {"create",         "-o",    folder_.Path("out/Other.bin"),
                                                "--version-text", "1.2.3", folder_.Path("src")};
    EXPECT_EQ(ExitCode(Run(arguments, "/dev/null", -1, false, "/dev/full")), 1);
    EXPECT_EQ(ExitCode(Run(arguments, "/dev/null")), 0) << Err();
}

// "--files-from -" reads the list from standard input, here a pipe as
// `find … | zandrel-image create --files-from -` gives it.
TEST(StandardInputTest, FilesFromStandardInputTakesThePipedList) {
    TempFolder folder;
    folder.WriteFile("src/a.txt", "alpha");
    folder.WriteFile("src/pkg/b.bin", "beta");
    folder.WriteFile("src/固件 1.bin", "firmware");
    struct Case {
        std::vector<std::string> options;
        std::string list;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{"--files-from", "-"},
         folder.Path("src/pkg") + "\r\n\r\n" + folder.Path("src/固件 1.bin") + "\r\n",
         {"./user_ver", "a.txt", "pkg/b.bin", "固件 1.bin"}},
        {{"--null", "--files-from", "-"},
         folder.Path("src/固件 1.bin") + '\0' + folder.Path("src/pkg") + '\0',
         {"./user_ver", "a.txt", "固件 1.bin", "pkg/b.bin"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(test.options));
        const std::string image = folder.Path("UserApp.bin");
        std::vector<std::string> arguments = {"create", "-q", "-o", image, folder.Path("src/a.txt")};
        arguments.insert(arguments.end(), test.options.begin(), test.options.end());
        const Exec exec(arguments, nullptr);
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(ends[0], 0);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            exec.Run();
        }
        ::close(ends[0]);
        ASSERT_EQ(::write(ends[1], test.list.data(), test.list.size()), static_cast<ssize_t>(test.list.size()));
        ::close(ends[1]);
        ASSERT_EQ(Wait(Child{pid, ""}), 0);
        const ImageReport report = InspectBytes(ReadBytes(image));
        EXPECT_TRUE(report.sound());
        std::vector<std::string> names;
        for (const PayloadEntryInfo& entry : report.payload.entries) names.push_back(entry.name);
        EXPECT_EQ(names, test.names);
    }
}

}  // namespace

}  // namespace zandrel
