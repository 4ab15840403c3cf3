/*
 * Drives the check window through a scripted backend. Menu answers, picker answers and window
 * scripts are queued in ScriptedModalServices before MainDialogRun runs the main dialog, which
 * meets them in turn. The fixture prepares source files in a temporary folder, from which a sound
 * image can be generated; other cases damage its bytes or seal a payload built by hand. The
 * window's lines are copied out while it is open, and the tests then compare them with the
 * recorded dialogs, message boxes and picker requests. The last test examines the dialog template
 * alone, without a run.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dialog_layer/backend.h"
#include "dialog_layer/window_styles.h"
#include "generate/generate_image.h"
#include "main_dialog_fixture.h"
#include "reader/image_bytes.h"
#include "res/zandrel_resources.h"
#include "support/files.h"
#include "support/temp_folder.h"
#include "ui/failure_reasons.h"

namespace zandrel {

namespace {

// The lines the check window shows, read from its list.
std::vector<std::string> ShownLines(HWND window) {
    // The rows are copied by index from the top, so a position in the result is a row of the list.
    // Call it from a dialog script, while the window still exists.
    const HWND list = backend::DialogItem(window, IDC_LIST_CHECK);
    std::vector<std::string> lines;
    for (int i = 0; i < backend::ListBoxCount(list); ++i) {
        std::string line;
        backend::ListBoxText(list, i, line);
        lines.push_back(line);
    }
    return lines;
}

// Compares whole lines, indentation included; Starting is the one to use when part of a line is
// not known.
bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The lines that start with `prefix`.
std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        // rfind with position 0 can match nowhere but at the start, so the prefix appearing later
        // in a line does not count.
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
}

// Feeds SCOPED_TRACE, so that a failed expectation prints what the window showed.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class CheckImageDialogTest : public testing::Test {
protected:
    // The sizes come back in the expected entry lines: "readme\n" is 7 bytes and the other file
    // 10000. Changing either content means changing those lines too.
    void SetUp() override {
        readme_ = temp_.WriteFile("src/readme.txt", "readme\n");
        config_ = temp_.WriteFile("src/app.cfg", std::string(10000, 'z'));
        image_ = temp_.Path("out/UserApp.bin");
        temp_.MakeFolder("out");
    }

    // A sound image made as "生成镜像" makes it.
    void MakeSoundImage() {
        GenerateRequest request;
        request.imagePath = image_;
        request.versionText = "1.2.3.4";
        // The text and the numbers have to name the same version, because the reader has a check
        // that compares the two.
        request.versionNumbers = {1, 2, 3, 4};
        // The second field is the name inside the archive, so src/app.cfg is stored as
        // pkg/app.cfg. Two entries are requested but the image holds three, since generating it
        // adds ./user_ver.
        request.entries = {{readme_, "readme.txt", SourceKind::File}, {config_, "pkg/app.cfg", SourceKind::File}};
        request.jobs = 1;
        ASSERT_TRUE(GenerateImage(request).ok());
    }

    // Picks `path` through "检查镜像…" in the window menu and returns the
    // check window's lines, empty when it did not open; Esc closes it.
    std::vector<std::string> CheckThroughMenu(ScriptedModalServices& services, const std::string& path) {
        // Everything the run will ask for is queued first: the menu command, then the picked file,
        // then the script that acts on the check window. The main dialog gets its own callback
        // through Run and takes no script from the queue.
        services.menuAnswers.push_back(IDM_CHECKIMAGE);
        services.fileAnswers.push_back(std::vector<std::string>{path});
        std::vector<std::string> lines;
        services.dialogScripts.push_back([&](HWND window) {
            EXPECT_EQ(WindowText(window), "检查镜像");
            lines = ShownLines(window);
            test_backend::PressKey(window, VK_ESCAPE);
            EXPECT_FALSE(IsWindowVisible(window));
        });
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg&, HWND window) {
            mainWindow_ = window;
            test_backend::OpenWindowMenu(window);
            EXPECT_TRUE(IsWindowVisible(window));  // the main dialog goes on
        });
        // The main dialog is the first one recorded, so fewer than two means the check window
        // never opened and its script is still queued. That script refers to locals of this
        // function and must not outlive the call.
        if (services.dialogsRun.size() < 2) services.dialogScripts.clear();
        return lines;
    }

    TempFolder temp_;
    std::string readme_;
    std::string config_;
    std::string image_;
    HWND mainWindow_ = nullptr;
};

TEST_F(CheckImageDialogTest, SoundImageShowsEveryCheckPassedTheVersionAndTheEntries) {
    MakeSoundImage();
    const std::string before = ReadBytes(image_);
    ScriptedModalServices services;
    const std::vector<std::string> lines = CheckThroughMenu(services, image_);
    SCOPED_TRACE(Joined(lines));

    // Index 0 is the main dialog and index 1 the check window. The assertion stops the test before
    // a missing second element is read.
    ASSERT_EQ(services.dialogsRun.size(), std::size_t{2});
    EXPECT_EQ(services.dialogsRun[1].owner, mainWindow_);
    EXPECT_EQ(services.dialogsRun[1].texts.back(), "关闭");
    EXPECT_TRUE(services.messageBoxes.empty());

    ASSERT_GE(lines.size(), std::size_t{8});
    EXPECT_EQ(lines[0], "镜像：" + image_);
    EXPECT_EQ(lines[1], "长度：" + std::to_string(before.size()) + " 字节");
    EXPECT_EQ(lines[2], "版本号：1.2.3.4");
    EXPECT_EQ(lines[3], "版本文本：\"1.2.3.4\"");
    EXPECT_EQ(lines[4], "结论：镜像完好");

    // Every check of the reader, each passed, under its Chinese name.
    const ImageReport report = InspectBytes(before);
    const std::vector<std::string> checks = Starting(lines, "  通过  ");
    // The expected number comes from the reader's own report on the same bytes, so a check left
    // out of the window shows up here even when it is not among the names below.
    EXPECT_EQ(checks.size(), report.checks.size());
    EXPECT_TRUE(Holds(lines, "检查：" + std::to_string(report.checks.size()) + " 项"));
    for (const char* name : {"文件长度", "魔数", "头部 CRC", "数据 CRC", "载荷压缩", "载荷格式", "版本条目", "条目名称",
                             "版本号一致", "归档结尾"}) {
        // The colon closes the name, so a longer name that begins the same way is not counted.
        // Exactly one match also rules out a check listed twice.
        EXPECT_EQ(Starting(lines, std::string("  通过  ") + name + "：").size(), std::size_t{1}) << name;
    }
    EXPECT_TRUE(Starting(lines, "  失败").empty());

    // The entries with their sizes, the version entry first.
    EXPECT_TRUE(Holds(lines, "条目：3 个"));
    const std::vector<std::string> entries = Starting(lines, "  文件  ");
    EXPECT_EQ(entries, (std::vector<std::string>{"  文件  7 字节  ./user_ver", "  文件  7 字节  readme.txt",
                                                 "  文件  10000 字节  pkg/app.cfg"}));

    // The picker offered one file, starting on the image path typed before.
    ASSERT_EQ(services.fileRequests.size(), std::size_t{1});
    EXPECT_FALSE(services.fileRequests[0].allowMultiSelect);
    EXPECT_EQ(ReadBytes(image_), before);  // reading changes nothing
}

TEST_F(CheckImageDialogTest, PickerStartsOnTheImagePathOfTheDialog) {
    ScriptedModalServices services;
    services.menuAnswers = {IDM_CHECKIMAGE, IDM_CHECKIMAGE};
    // An empty optional stands for a cancelled picker, one for each time the menu is opened.
    services.fileAnswers = {std::nullopt, std::nullopt};
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg&, HWND window) {
        test_backend::OpenWindowMenu(window);
        // Typing between the two menu openings is what sets the requests apart: the first is made
        // before a path is entered, the second must carry the typed one.
        run.Type(IDC_EDIT_IMAGE_PATH, image_);
        test_backend::OpenWindowMenu(window);
    });
    ASSERT_EQ(services.fileRequests.size(), std::size_t{2});
    EXPECT_EQ(services.fileRequests[0].fileName, "");
    EXPECT_EQ(services.fileRequests[1].fileName, image_);
    ASSERT_FALSE(services.fileRequests[1].filters.empty());
    EXPECT_EQ(services.fileRequests[1].filters[0].patterns, "*.bin");
    // Cancelled: neither box nor window.
    EXPECT_TRUE(services.messageBoxes.empty());
    EXPECT_EQ(services.dialogsRun.size(), std::size_t{1});
}

// A damaged image is no failure: the window opens and names what failed.
TEST_F(CheckImageDialogTest, DamagedImageShowsTheFailedChecks) {
    MakeSoundImage();
    const std::string sound = ReadBytes(image_);
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> failed;  // Chinese names of checks that must fail
    } cases[] = {
        {"flipped payload byte",
         [&] {
             std::string bytes = sound;
             // Flipping one bit after sealing leaves the CRC stored in the header as it was, so
             // the data no longer matches it. The lambda works on a copy, which keeps `sound`
             // intact for the next cases.
             bytes[kImageHeaderSize + 20] = static_cast<char>(bytes[kImageHeaderSize + 20] ^ 0x01);
             return bytes;
         }(),
         {"数据 CRC"}},
        {"truncated", sound.substr(0, sound.size() - 100), {"载荷长度", "尾标", "数据 CRC", "载荷条目"}},
        {"header only", sound.substr(0, 100), {"文件长度"}},
    };
    // `failed` names checks that must fail, and others may fail too. Cutting 100 bytes removes the
    // 4-byte trailer and the last 96 bytes of the payload. Keeping 100 bytes leaves less than the
    // 192 of header plus trailer, so the length itself fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp_.WriteFile(std::string("damaged/") + c.name + ".bin", c.bytes);
        ScriptedModalServices services;
        const std::vector<std::string> lines = CheckThroughMenu(services, path);
        SCOPED_TRACE(Joined(lines));
        EXPECT_TRUE(services.messageBoxes.empty());
        ASSERT_EQ(services.dialogsRun.size(), std::size_t{2});
        const std::vector<std::string> verdicts = Starting(lines, "结论：");
        ASSERT_EQ(verdicts.size(), std::size_t{1});
        // The outcome counts what did not pass; the lines of the checks name it.
        const std::size_t unpassed = Starting(lines, "  失败  ").size() + Starting(lines, "  未检查  ").size();
        // Failed and unchecked lines are added together, so a check that could not be made counts
        // against the image just like one that failed.
        EXPECT_EQ(verdicts[0], "结论：镜像有误，" + std::to_string(unpassed) + " 项检查未通过");
        for (const std::string& name : c.failed) {
            EXPECT_EQ(Starting(lines, "  失败  " + name + "：").size(), std::size_t{1}) << name;
        }
        EXPECT_EQ(ReadBytes(path), c.bytes);
    }
}

// A file that cannot be read at all gives the failure box with the Chinese
// reason, and no window.
TEST_F(CheckImageDialogTest, FileThatCannotBeReadGivesTheFailureBox) {
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing", temp_.Path("out/none.bin")},
        {"folder", temp_.MakeFolder("out/folder.bin")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageReport ignored;
        // Reading the same path directly gives the status whose reason the box must show, so the
        // test does not repeat the wording.
        const Status expected = InspectImageFile(c.path, ignored);
        ASSERT_FALSE(expected.ok());
        ScriptedModalServices services;
        // The returned lines are of no use here, since no window opens; the script queued for it
        // is dropped by the helper.
        CheckThroughMenu(services, c.path);
        EXPECT_EQ(services.dialogsRun.size(), std::size_t{1});
        ASSERT_EQ(services.messageBoxes.size(), std::size_t{1});
        const ScriptedModalServices::MessageBoxShown& box = services.messageBoxes[0];
        EXPECT_EQ(box.owner, mainWindow_);
        EXPECT_EQ(box.request.text, "检查镜像失败!");
        EXPECT_EQ(box.request.detail, FailureReason(expected));
        EXPECT_FALSE(box.busyCursor);  // the busy cursor ends before the box
    }
}

// Names read from the image are shown escaped: a line never breaks, and
// control characters and bytes that are not UTF-8 show as \xHH.
TEST_F(CheckImageDialogTest, HostileEntryNameIsShownEscaped) {
    const std::int32_t version[kVersionCount] = {1, 0, 0, 1};
    // The last literal is split because "e" is a hex digit: joined up, \xae would swallow the
    // start of "exe". The bytes E2 80 AE are valid UTF-8 for U+202E, which reverses the display
    // order of text, so being valid UTF-8 is not enough for a name to be shown raw.
    const std::string payload = MakePayload("1.0.0.1", {{"./a\x1b[31m\nb\xff", "x"},
                                                        {"./\xe2\x80\xae"
                                                         "exe.txt",
                                                         "yy"}});
    const std::string path = temp_.WriteFile("hostile.bin", SealImage(payload, version));
    ScriptedModalServices services;
    const std::vector<std::string> lines = CheckThroughMenu(services, path);
    SCOPED_TRACE(Joined(lines));
    ASSERT_EQ(services.dialogsRun.size(), std::size_t{2});
    EXPECT_TRUE(Holds(lines, "  文件  1 字节  ./a\\x1B[31m\\x0Ab\\xFF"));
    EXPECT_TRUE(Holds(lines, "  文件  2 字节  ./\\xE2\\x80\\xAEexe.txt"));
    for (const std::string& line : lines) {
        // Runs over all lines, not just the entries, so a raw byte that slipped in anywhere in the
        // window would be caught.
        EXPECT_EQ(line.find_first_of(std::string("\n\r\x1b\xff", 4)), std::string::npos) << line;
    }
}

// "关闭", Esc and the close box each end the window; the main dialog goes on.
TEST_F(CheckImageDialogTest, CloseButtonEscAndCloseBoxEndTheWindow) {
    MakeSoundImage();
    for (const char* way : {"关闭", "Esc", "close box"}) {
        SCOPED_TRACE(way);
        ScriptedModalServices services;
        services.dialogScripts.push_back([&](HWND window) {
            // Walks the real child windows: the first child must be the list, its next sibling the
            // button, and nothing after that.
            const HWND list = GetWindow(window, GW_CHILD);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list, backend::DialogItem(window, IDC_LIST_CHECK));
            const HWND close = GetWindow(list, GW_HWNDNEXT);
            ASSERT_NE(close, nullptr);
            EXPECT_EQ(WindowText(close), "关闭");
            EXPECT_EQ(GetWindow(close, GW_HWNDNEXT), nullptr);  // nothing else in it
            // `way` is a char pointer, so it is turned into a string to compare the text and not
            // the address.
            if (std::string(way) == "关闭") {
                test_backend::Click(close);
            } else if (std::string(way) == "Esc") {
                test_backend::PressKey(window, VK_ESCAPE);
            } else {
                test_backend::CloseBox(window);
            }
            EXPECT_FALSE(IsWindowVisible(window));
        });
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg& dialog, HWND window) {
            // Calls the dialog directly, so no menu or picker answer is queued. The result must be
            // true whichever way the window was closed.
            EXPECT_TRUE(dialog.CheckImage(image_));
            EXPECT_TRUE(IsWindowVisible(window));
        });
        EXPECT_EQ(services.dialogsRun.size(), std::size_t{2});
    }
}

TEST(CheckImageTemplateTest, FixedFrameWithTheListAndClose) {
    const DialogTemplate check = CheckImageTemplate();
    EXPECT_EQ(check.id, UINT{IDD_CHECKIMAGE});
    EXPECT_EQ(check.caption, "检查镜像");
    // Masking with the style bit and comparing with zero shows it is absent; the lines that
    // compare with the bit itself show it is present.
    EXPECT_EQ(check.style & WS_THICKFRAME, DWORD{0});  // fixed size
    EXPECT_EQ(check.style & DS_MODALFRAME, DWORD{DS_MODALFRAME});
    ASSERT_EQ(check.controls.size(), std::size_t{2});
    EXPECT_EQ(check.controls[0].id, IDC_LIST_CHECK);
    EXPECT_EQ(check.controls[0].controlClass, ControlClass::ListBox);
    EXPECT_EQ(check.controls[0].style & WS_VSCROLL, DWORD{WS_VSCROLL});
    EXPECT_EQ(check.controls[0].style & WS_HSCROLL, DWORD{WS_HSCROLL});  // long lines scroll, never cut off
    EXPECT_EQ(check.controls[1].id, IDOK);
    EXPECT_EQ(check.controls[1].text, "关闭");
}

}  // namespace

}  // namespace zandrel
