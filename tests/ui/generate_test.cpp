/*
 * Generates images through the main dialog from real files in a temporary folder and checks both
 * the boxes shown and what is left on disk. The base fixture lays out sources below `src` and an
 * empty `out`; a test queues picker answers, adds items by clicks, and lets `Generate` type the
 * path and version and press the button. Images that succeed are read back for their version
 * numbers and entries. Runs that fail or are stopped must leave what stood at the image path, with
 * no temporary file beside it.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/path_separator.h"
#include "generate/image_output.h"
#include "main_dialog_fixture.h"
#include "payload_contents.h"
#include "reader/image_reader.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

namespace fs = std::filesystem;
using Contents = std::vector<std::pair<std::string, std::string>>;
using Numbers = std::vector<std::int32_t>;

// Makes missing parent folders and replaces an existing file. The stream is a temporary that
// closes at the end of its statement, so the content is written out before a test goes on; binary
// mode keeps "\n" one byte on Windows too.
void WriteFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A file that cannot be opened reads as "", just like an empty one, so the tests compare against
// content that is not empty.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Lists folders as well as files, by their paths relative to `root`, so a leftover of either sort
// shows up. Sorted, because the iterator's order is unspecified.
std::vector<std::string> FilesBelow(const fs::path& root) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        files.push_back(entry.path().lexically_relative(root).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Source files and an output folder below a fresh temporary folder.
class GenerateTest : public testing::Test {
protected:
    void SetUp() override {
        // `out_` lies apart from the sources, so that listing it shows only what stands at the
        // image path and anything a run leaves beside it.
        root_ = fs::path(temp_.path()) / "case";
        out_ = root_ / "out";
        fs::create_directories(out_);
        WriteFile(root_ / "src" / "readme.txt", "readme\n");
        WriteFile(root_ / "src" / "pkg" / "app.cfg", "config=1\n");
        WriteFile(root_ / "src" / "pkg" / "lib" / "core.dat", std::string(10000, '\x5a'));
        WriteFile(root_ / "src" / "pkg" / "main.dat", "main");
    }

    // Sets path and version, then presses "生成镜像".
    void Generate(MainDialogRun& run, const fs::path& image, const std::string& version) {
        run.Type(IDC_EDIT_IMAGE_PATH, image.string());
        run.Type(IDC_EDIT_VERSION, version);
        run.Click(IDC_BTN_GENERATE);
    }

    TempFolder temp_;
    fs::path root_;
    fs::path out_;
};

TEST_F(GenerateTest, EmptyPathOnlyWarns) {
    ScriptedModalServices services;
    services.fileAnswers = {std::vector<std::string>{(root_ / "src" / "readme.txt").string()}};
    MainDialogRun run(services);
    HWND mainWindow = nullptr;
    run.Run([&](CZandrelDlg&, HWND window) {
        mainWindow = window;
        run.Click(IDC_BTN_ADD_FILE);
        run.Click(IDC_BTN_GENERATE);
        // Looked at between the two clicks, since the second one does write an image here.
        EXPECT_EQ(FilesBelow(out_), std::vector<std::string>{});
        Generate(run, out_ / "UserApp.bin", "1.0.0.1");  // a second click with a path generates
    });
    ASSERT_EQ(services.messageBoxes.size(), std::size_t{2});
    const MessageBoxRequest& warning = services.messageBoxes[0].request;
    EXPECT_EQ(warning.text, "镜像生成路径不能为空!");
    EXPECT_EQ(warning.caption, "Zandrel");
    // A plain box without the exclamation icon that the failure boxes carry.
    EXPECT_EQ(warning.type, MB_OK);
    EXPECT_EQ(services.messageBoxes[0].owner, mainWindow);
    EXPECT_EQ(services.messageBoxes[1].request.text, "生成镜像成功！");
    EXPECT_EQ(FilesBelow(out_), std::vector<std::string>{"UserApp.bin"});
    EXPECT_EQ(services.progressRuns.size(), std::size_t{1});  // the warning came before any work
}

TEST_F(GenerateTest, EmptyListMakesAnImageWithTheVersionOnly) {
    ScriptedModalServices services;
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg&, HWND) { Generate(run, out_ / "UserApp.bin", "1.0.0.1"); });
    EXPECT_EQ(services.MessageTexts(), std::vector<std::string>{"生成镜像成功！"});
    // The version text is an entry of its own, which is why an empty list still gives an image
    // with one entry.
    EXPECT_EQ(PayloadContents(ReadFile(out_ / "UserApp.bin")), (Contents{{"./user_ver", "1.0.0.1"}}));
    EXPECT_EQ(FilesBelow(out_), std::vector<std::string>{"UserApp.bin"});  // no temporary file left
}

TEST_F(GenerateTest, FoldersAndFilesFromThePickers) {
    ScriptedModalServices services;
    services.fileAnswers = {std::vector<std::string>{(root_ / "src" / "readme.txt").string()}};
    // The first answer ends in a separator, yet the entries must still begin with "pkg/". The
    // second answers Browse, which puts `UserApp.bin` below `out_`.
    services.folderAnswers = {(root_ / "src" / "pkg").string() + kPathSeparator, out_.string()};
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg&, HWND) {
        run.Click(IDC_BTN_ADD_FILE);
        run.Click(IDC_BTN_ADD_DIR);
        run.Click(IDC_BTN_BROWSE);
        run.Type(IDC_EDIT_VERSION, "1.2.3.4");
        run.Click(IDC_BTN_GENERATE);
    });
    EXPECT_EQ(services.MessageTexts(), std::vector<std::string>{"生成镜像成功！"});
    const fs::path image = out_ / "UserApp.bin";

    ImageReport report;
    ASSERT_TRUE(InspectImageFile(image.string(), report).ok());
    EXPECT_TRUE(report.sound());
    EXPECT_EQ(Numbers(report.version, report.version + 4), (Numbers{1, 2, 3, 4}));
    EXPECT_EQ(report.payload.versionText, "1.2.3.4");

    // The file item first, then the folder's files below its own name, in
    // the walk's order.
    Contents contents = PayloadContents(ReadFile(image));
    ASSERT_EQ(contents.size(), std::size_t{5});
    EXPECT_EQ(contents[0], (std::pair<std::string, std::string>{"./user_ver", "1.2.3.4"}));
    EXPECT_EQ(contents[1], (std::pair<std::string, std::string>{"readme.txt", "readme\n"}));
    // Entries 0 and 1 have fixed places and are compared as they come. The folder's three files
    // follow in an order the file system decides, so they are sorted before comparing.
    std::sort(contents.begin() + 2, contents.end());
    EXPECT_EQ(Contents(contents.begin() + 2, contents.end()),
              (Contents{{"pkg/app.cfg", "config=1\n"},
                        {"pkg/lib/core.dat", std::string(10000, '\x5a')},
                        {"pkg/main.dat", "main"}}));
}

struct VersionCase {
    const char* name;
    std::string version;
    // The four numbers expected in the header; all zeros also stands for a text that does not
    // parse.
    Numbers numbers;
};

// Takes `WithParamInterface` rather than `TestWithParam`, because `GenerateTest` already brings in
// `testing::Test` and a second copy of that base would be ambiguous.
class GenerateVersionTest : public GenerateTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(GenerateVersionTest, VersionNumbersInTheHeader) {
    const VersionCase& c = GetParam();
    ScriptedModalServices services;
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND) {
        Generate(run, out_ / "UserApp.bin", c.version);
        // Four parts give four numbers; otherwise nothing, not what was there before.
        Numbers parsed{99};
        const bool fourParts = c.numbers != Numbers({0, 0, 0, 0});
        EXPECT_EQ(dialog.ParseVersion(parsed), fourParts);
        // The 99 put in beforehand shows that a rejected text empties the vector instead of
        // leaving it alone.
        EXPECT_EQ(parsed, fourParts ? c.numbers : Numbers{});
    });
    EXPECT_EQ(services.MessageTexts(), std::vector<std::string>{"生成镜像成功！"});
    ImageReport report;
    ASSERT_TRUE(InspectImageFile((out_ / "UserApp.bin").string(), report).ok());
    EXPECT_TRUE(report.sound());
    EXPECT_EQ(Numbers(report.version, report.version + 4), c.numbers);
    EXPECT_EQ(report.payload.versionText, c.version);  // stored as typed
}

// "1.2.3" gives four zeros, not 1, 2, 3, 0: a text counts whole or not at all. In " 7.+8.-9.10rc"
// the leading space, the signs and the trailing letters are accepted, which gives 7, 8, -9 and 10.
INSTANTIATE_TEST_SUITE_P(Texts, GenerateVersionTest,
                         testing::Values(VersionCase{"four_parts", "1.2.3.4", {1, 2, 3, 4}},
                                         VersionCase{"three_parts", "1.2.3", {0, 0, 0, 0}},
                                         VersionCase{"empty", "", {0, 0, 0, 0}},
                                         VersionCase{"signs_and_suffix", " 7.+8.-9.10rc", {7, 8, -9, 10}}),
                         [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// Two files of 1 MiB, so that the run reports many chunks.
class GenerateProgressTest : public GenerateTest {
protected:
    void SetUp() override {
        // The base goes first, because it sets `root_`, from which the paths below are built.
        GenerateTest::SetUp();
        WriteFile(root_ / "big" / "a.bin", std::string(kFileSize, 'a'));
        WriteFile(root_ / "big" / "b.bin", std::string(kFileSize, 'b'));
    }

    static constexpr std::uint64_t kFileSize = 1 << 20;
    // 2 * 1048576 = 2097152 bytes, the two files alone; the version text is not counted in the
    // progress total.
    static constexpr std::uint64_t kTotal = 2 * kFileSize;
};

TEST_F(GenerateProgressTest, RunReportsTheBytesPackedUpToTheTotal) {
    ScriptedModalServices services;
    services.folderAnswers = {(root_ / "big").string()};
    MainDialogRun run(services);
    HWND mainWindow = nullptr;
    run.Run([&](CZandrelDlg&, HWND window) {
        mainWindow = window;
        run.Click(IDC_BTN_ADD_DIR);
        Generate(run, out_ / "UserApp.bin", "1.0.0.1");
    });
    ASSERT_EQ(services.progressRuns.size(), std::size_t{1});
    const ScriptedModalServices::ProgressRun& progress = services.progressRuns[0];
    EXPECT_EQ(progress.owner, mainWindow);
    EXPECT_EQ(progress.request.caption, "生成镜像");
    EXPECT_EQ(progress.request.cancelText, "取消");
    // The formatter is called directly with amounts of its own, not this run's: 3 << 20 of 12 <<
    // 20 bytes is 3.0 of 12.0 MiB, a quarter.
    EXPECT_EQ(progress.request.amountText(3 << 20, 12 << 20), "已打包 3.0 MiB / 12.0 MiB（25%）");
    EXPECT_TRUE(progress.busyCursor);
    EXPECT_TRUE(progress.ranOnWorkThread);
    // One element: the total is reported a single time for the run.
    EXPECT_EQ(progress.totals, std::vector<std::uint64_t>{kTotal});
    // With several reports the check for rising amounts below means something; one report would
    // always pass it.
    ASSERT_GT(progress.done.size(), std::size_t{2});
    EXPECT_TRUE(std::is_sorted(progress.done.begin(), progress.done.end()));
    EXPECT_EQ(progress.done.back(), kTotal);
    std::vector<std::string> items = progress.items;
    // Either file may be walked first, so the names are compared in sorted order.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items,
              (std::vector<std::string>{(root_ / "big" / "a.bin").string(), (root_ / "big" / "b.bin").string()}));
    EXPECT_FALSE(progress.stopAnswered);
    EXPECT_EQ(services.MessageTexts(), std::vector<std::string>{"生成镜像成功！"});
    ImageReport report;
    ASSERT_TRUE(InspectImageFile((out_ / "UserApp.bin").string(), report).ok());
    EXPECT_TRUE(report.sound());
}

TEST_F(GenerateProgressTest, StopHalfWayShowsNothingAndLeavesTheOldImage) {
    const fs::path image = out_ / "UserApp.bin";
    WriteFile(image, "the image that stood here before");
    ScriptedModalServices services;
    services.folderAnswers = {(root_ / "big").string()};
    // Asks to stop at 1048576 + 8192 = 1056768 bytes, more than one whole file, so the run is well
    // under way. The last report is compared with this very number, so it has to be an amount that
    // the run really reports.
    services.progressScripts = {{kTotal / 2 + 8192, nullptr}};
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg&, HWND) {
        run.Click(IDC_BTN_ADD_DIR);
        Generate(run, image, "1.0.0.1");
        // Checked while the dialog is still open: the busy cursor must be gone once the click has
        // returned.
        EXPECT_FALSE(test_backend::BusyCursorShown());
    });
    ASSERT_EQ(services.progressRuns.size(), std::size_t{1});
    const ScriptedModalServices::ProgressRun& progress = services.progressRuns[0];
    EXPECT_TRUE(progress.stopAnswered);
    ASSERT_FALSE(progress.done.empty());
    EXPECT_EQ(progress.done.back(), kTotal / 2 + 8192);  // stopped at the next chunk
    // A stop is the user's own choice, so neither the success box nor the failure box appears.
    EXPECT_EQ(services.MessageTexts(), std::vector<std::string>{});
    EXPECT_EQ(ReadFile(image), "the image that stood here before");
    EXPECT_EQ(FilesBelow(out_), std::vector<std::string>{"UserApp.bin"});  // no temporary file
}

// Sources whose entries would unpack onto one another, or onto
// "./user_ver", are refused with the catalog's sentence, naming them; the
// image stays as it was.
TEST_F(GenerateTest, EntriesThatWouldUnpackOntoOneAnotherAreRefused) {
    const fs::path image = out_ / "UserApp.bin";
    const std::string before = "the image that stood here before";
    WriteFile(image, before);
    const fs::path readme = root_ / "src" / "readme.txt";
    const fs::path otherReadme = root_ / "other" / "readme.txt";
    const fs::path userVer = root_ / "old" / "user_ver";
    WriteFile(otherReadme, "another readme\n");
    WriteFile(userVer, "0.9.0.0");
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::string reason;
    };
    // The reasons quote full paths, so the table is built at run time from the fixture's folder.
    // In the first case the file added first is named first.
    const Case cases[] = {
        {"two files of one name",
         {readme.string(), otherReadme.string()},
         "\"" + readme.string() + "\" 和 \"" + otherReadme.string() +
             "\" 在镜像中都是 \"readme.txt\"，解包后只会留下一个"},
        {"a file named user_ver",
         {userVer.string()},
         "\"" + userVer.string() + "\" 在镜像中名为 \"user_ver\"，与版本文件 \"./user_ver\" 冲突"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedModalServices services;
        // One picker answer carrying all the files of the case, so a single click on Add file adds
        // both readmes.
        services.fileAnswers = {c.files};
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg&, HWND) {
            run.Click(IDC_BTN_ADD_FILE);
            Generate(run, image, "1.2.3.4");
        });
        ASSERT_EQ(services.messageBoxes.size(), std::size_t{1});
        EXPECT_EQ(services.messageBoxes[0].request.text, "生成镜像失败!");
        EXPECT_EQ(services.messageBoxes[0].request.detail, c.reason);
        EXPECT_EQ(ReadFile(image), before);
        EXPECT_EQ(FilesBelow(out_), std::vector<std::string>{"UserApp.bin"});  // no temporary file
    }
}

// The situation a case sets up. Most exist before the dialog starts; the two removals and the held
// image come after the items were added, so that adding succeeds and only generating meets the
// trouble.
enum class Failure {
    DanglingLink,
    FileRemoved,
    FileUnreadable,
    FileIsAFolder,
    FolderRemoved,
    ImageHeld,
    ImageIsAFolder,
    ImageReadOnly,
    ImageIsSource
};

struct FailureCase {
    const char* name;
    Failure situation;
    // The reason the box shows: the sentence up to the path, then the path in
    // quotes, then the rest, with the cause in the dialog's own words.
    std::string beforePath;
    // Empty where the sentence ends with the quoted path, as for an image held by another run.
    std::string afterPath;
};

class GenerateFailureTest : public GenerateTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(GenerateFailureTest, FailureIsReportedWithItsReason) {
    const FailureCase& c = GetParam();
    const fs::path image = out_ / "UserApp.bin";
    const std::string before = "the image that stood here before";
    if (c.situation == Failure::ImageIsAFolder) {
        fs::create_directories(image);
    } else {
        // Content a failing run must leave untouched. For `ImageIsSource` this same file is also
        // the item added to the list.
        WriteFile(image, before);
    }
    const fs::path readme = root_ / "src" / "readme.txt";
    const fs::path dangling = root_ / "src" / "gone.bin";
    if (c.situation == Failure::DanglingLink) {
        std::error_code error;
        fs::create_symlink(root_ / "src" / "missing-target", dangling, error);
        if (error) {
            // MinGW's C++ library makes no symbolic links on Windows.
            GTEST_SKIP() << "no symbolic link can be made here: " << error.message();
        }
    }
    if (c.situation == Failure::FileUnreadable) {
        fs::permissions(readme, fs::perms::none);
        // Tries the file itself, because some users, such as root on Linux, read it whatever its
        // permissions, and then the failure under test cannot arise. The rights are restored here
        // since `GTEST_SKIP` leaves the test at once.
        if (std::ifstream(readme).is_open()) {
            fs::permissions(readme, fs::perms::owner_all);
            GTEST_SKIP() << "this user reads a file without read permission";
        }
    }
    if (c.situation == Failure::ImageReadOnly) {
        // On Windows the read-only mark, which the program heeds whoever runs it.
        fs::permissions(image, fs::perms::owner_read);
#ifndef _WIN32
        // Opened for appending, so that the trial does not empty the image when it succeeds.
        if (std::ofstream(image, std::ios::app).is_open()) {
            fs::permissions(image, fs::perms::owner_all);
            GTEST_SKIP() << "this user writes a file without write permission";
        }
#endif
    }

    // The path that the file picker returns: the readme unless the situation needs another one.
    fs::path item = readme;
    if (c.situation == Failure::DanglingLink) item = dangling;
    if (c.situation == Failure::FileIsAFolder) item = root_ / "src" / "pkg";
    if (c.situation == Failure::ImageIsSource) item = image;
    // A folder other than the file item, whose walk would otherwise need a
    // folder where that item's entry is.
    const fs::path folder =
        c.situation == Failure::FileIsAFolder ? root_ / "src" / "pkg" / "lib" : root_ / "src" / "pkg";
    // The path the failure box must quote: the file item by default, the folder if that was
    // removed, and the image path where the trouble lies there.
    fs::path named = item;
    if (c.situation == Failure::FolderRemoved) named = folder;
    if (c.situation == Failure::ImageHeld || c.situation == Failure::ImageIsAFolder ||
        c.situation == Failure::ImageReadOnly || c.situation == Failure::ImageIsSource) {
        named = image;
    }

    ScriptedModalServices services;
    services.fileAnswers = {std::vector<std::string>{item.string()}};
    services.folderAnswers = {folder.string()};
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg&, HWND) {
        run.Click(IDC_BTN_ADD_FILE);
        run.Click(IDC_BTN_ADD_DIR);
        // Removed only now, with both items already in the list. A removed folder takes its
        // subfolder with it, hence `remove_all`.
        if (c.situation == Failure::FileRemoved) {
            fs::remove(readme);
        } else if (c.situation == Failure::FolderRemoved) {
            fs::remove_all(folder);
        }
        // Declared outside the `if`, so that it keeps hold of the image path while `Generate`
        // runs. It ends with this callback, ahead of the final check that no temporary file is
        // left.
        ImageOutput otherRun;
        if (c.situation == Failure::ImageHeld) {
            ASSERT_TRUE(otherRun.Begin(image.string()).ok());
        }
        Generate(run, image, "1.0.0.1");
        EXPECT_FALSE(test_backend::BusyCursorShown());
    });
    // Rights go back before the assertions, since a failed `ASSERT` would leave the test without
    // restoring them. On Windows a file still marked read-only could not be deleted with the
    // temporary folder.
    if (c.situation == Failure::FileUnreadable) fs::permissions(readme, fs::perms::owner_all);
    if (c.situation == Failure::ImageReadOnly) fs::permissions(image, fs::perms::owner_all);

    ASSERT_EQ(services.messageBoxes.size(), std::size_t{1});
    const MessageBoxRequest& box = services.messageBoxes[0].request;
    EXPECT_EQ(box.text, "生成镜像失败!");
    // For a removed readme this is "无法读取文件 ", the quoted path of `readme.txt`, then "：找不到该文件或文件夹".
    EXPECT_EQ(box.detail, c.beforePath + "\"" + named.string() + "\"" + c.afterPath);
    EXPECT_EQ(box.type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(box.caption, AfxGetAppName());
    EXPECT_FALSE(services.messageBoxes[0].busyCursor);
    // Unlike the empty path, which is turned away before any work, each of these situations gets
    // as far as one progress run.
    ASSERT_EQ(services.progressRuns.size(), std::size_t{1});
    EXPECT_FALSE(services.progressRuns[0].stopAnswered);
    // A folder has no content to compare, so it is enough that it still stands there.
    if (c.situation == Failure::ImageIsAFolder) {
        EXPECT_TRUE(fs::is_directory(image));
    } else {
        EXPECT_EQ(ReadFile(image), before);
    }
    EXPECT_EQ(FilesBelow(out_), std::vector<std::string>{"UserApp.bin"});  // no temporary file
}

// The last two situations read differently by system. Windows says that the path is no file and
// that the file is read-only; elsewhere both are failures to write the image, with a folder or
// missing permission as the cause.
INSTANTIATE_TEST_SUITE_P(
    Situations, GenerateFailureTest,
    testing::Values(
        FailureCase{"dangling_link", Failure::DanglingLink, "无法读取文件 ", "：找不到该文件或文件夹"},
        FailureCase{"file_removed_after_it_was_added", Failure::FileRemoved, "无法读取文件 ", "：找不到该文件或文件夹"},
        FailureCase{"file_without_read_permission", Failure::FileUnreadable, "无法打开文件 ", "：没有访问权限"},
        FailureCase{"file_item_that_is_a_folder", Failure::FileIsAFolder, "", " 不是普通文件"},
        FailureCase{"folder_removed_after_it_was_added", Failure::FolderRemoved, "无法读取文件夹 ",
                    "：找不到该文件或文件夹"},
        FailureCase{"another_run_holds_the_image_path", Failure::ImageHeld, "另一个任务正在写入镜像 ", ""},
        FailureCase{"image_path_names_a_source_file", Failure::ImageIsSource, "镜像路径指向源文件 ",
                    "，生成镜像会覆盖它"},
#ifdef _WIN32
        FailureCase{"image_path_is_a_folder", Failure::ImageIsAFolder, "镜像路径 ", " 不是文件"},
        FailureCase{"image_is_read_only", Failure::ImageReadOnly, "无法写入镜像文件 ", "：文件是只读的"}
#else
        FailureCase{"image_path_is_a_folder", Failure::ImageIsAFolder, "无法写入镜像文件 ", "：这是文件夹，不是文件"},
        FailureCase{"image_is_read_only", Failure::ImageReadOnly, "无法写入镜像文件 ", "：没有访问权限"}
#endif
        ),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace zandrel
