/*
 * Drives the main dialog with scripted pickers and menu picks to check how release lists are
 * saved, opened, refused and cancelled. The tests queue answers in a ScriptedModalServices, which
 * also records the requests and message boxes to compare once the run is over. MainDialogRun calls
 * a test's lambda while the dialog is up; the start-up test goes through theApp instead. The
 * fixture's paths are entered by FillIn and stated again by Filled, so these two must change
 * together.
 */
#include <string>
#include <vector>

#include "main_dialog_fixture.h"
#include "release_list/release_list.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

class ReleaseListDialogTest : public testing::Test {
protected:
    // The folder and the readme are made on disk, whereas image_ is just a path at which no file
    // is created.
    void SetUp() override {
        pkg_ = temp_.MakeFolder("src/pkg");
        readme_ = temp_.WriteFile("src/固件 说明.txt", "readme\n");
        image_ = temp_.Path("out/UserApp.bin");
    }

    // The operator's values: a folder and a file from the pickers, a typed
    // image path and version text.
    void FillIn(ScriptedModalServices& services, MainDialogRun& run) {
        // Both answers have to be in the queues before the clicks, because a click opens its
        // picker and the picker takes its answer from there.
        services.folderAnswers.push_back(pkg_);
        services.fileAnswers.push_back(std::vector<std::string>{readme_});
        run.Click(IDC_BTN_ADD_DIR);
        run.Click(IDC_BTN_ADD_FILE);
        run.Type(IDC_EDIT_IMAGE_PATH, image_);
        // The spaces at both ends are part of the value: a version text trimmed on the way to the
        // list or back would no longer equal Filled().
        run.Type(IDC_EDIT_VERSION, " 1.2.3.4 ");
    }

    // The folder comes before the file because FillIn clicks the buttons in that order.
    DialogValues Filled() const { return {{{pkg_, kDirectory}, {readme_, kFile}}, image_, " 1.2.3.4 "}; }

    TempFolder temp_;
    std::string pkg_;
    std::string readme_;
    std::string image_;
};

TEST_F(ReleaseListDialogTest, WindowMenuHoldsOpenAndSaveBesideAbout) {
    ScriptedModalServices services;
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND) {
        const std::vector<MenuItem>& items = dialog.GetSystemMenu(false)->Items();
        // Six is the separator, the four added entries and at least one entry that was there
        // before. Positions are counted from the end, so the number of earlier entries does not
        // matter.
        ASSERT_GE(items.size(), std::size_t{6});
        const std::size_t last = items.size() - 1;
        EXPECT_EQ(items[last - 4].flags, MF_SEPARATOR);
        EXPECT_EQ(items[last - 3].id, UINT{IDM_OPENLIST});
        EXPECT_EQ(items[last - 3].text, "打开列表…");
        EXPECT_EQ(items[last - 2].id, UINT{IDM_SAVELIST});
        EXPECT_EQ(items[last - 2].text, "保存列表…");
        EXPECT_EQ(items[last - 1].id, UINT{IDM_CHECKIMAGE});
        EXPECT_EQ(items[last].id, UINT{IDM_ABOUTBOX});
    });
}

// What "保存列表…" writes, "打开列表…" brings back whole into another dialog:
// the items with their kinds, the image path and the version text as typed.
TEST_F(ReleaseListDialogTest, SavedListOpensIntoAnotherDialog) {
    const std::string listPath = temp_.Path("发布.zlist");
    {
        // The inner scope destroys the first dialog run and its services before the second dialog
        // is made, so the values can reach it through the file alone.
        ScriptedModalServices services;
        services.menuAnswers.push_back(IDM_SAVELIST);
        services.saveFileAnswers.push_back(listPath);
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg&, HWND window) {
            FillIn(services, run);
            test_backend::OpenWindowMenu(window);
        });
        ASSERT_EQ(services.saveFileRequests.size(), std::size_t{1});
        EXPECT_EQ(services.saveFileRequests[0].defaultExtension, "zlist");
        ASSERT_FALSE(services.saveFileRequests[0].filters.empty());
        EXPECT_EQ(services.saveFileRequests[0].filters[0].patterns, "*.zlist");
        EXPECT_TRUE(services.messageBoxes.empty());
    }
    ReleaseList expected;
    expected.imagePath = image_;
    expected.versionText = " 1.2.3.4 ";
    expected.items = {{pkg_, SourceKind::Directory}, {readme_, SourceKind::File}};
    // The expected bytes come from FormatReleaseList, so this checks which values the dialog hands
    // over, not the format itself.
    EXPECT_EQ(ReadBytes(listPath), FormatReleaseList(expected));

    ScriptedModalServices services;
    services.menuAnswers.push_back(IDM_OPENLIST);
    services.fileAnswers.push_back(std::vector<std::string>{listPath});
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg&, HWND window) {
        // What was there before goes: the list replaces it.
        services.fileAnswers.push_front(std::vector<std::string>{temp_.WriteFile("old.txt", "x")});
        // This click takes old.txt, which was pushed in front, and leaves the list path queued
        // before the run for the menu's open command.
        run.Click(IDC_BTN_ADD_FILE);
        run.Type(IDC_EDIT_VERSION, "9");
        test_backend::OpenWindowMenu(window);
        EXPECT_EQ(ValuesOf(run), Filled());
    });
    ASSERT_EQ(services.fileRequests.size(), std::size_t{2});
    // Request 0 belongs to the click that added old.txt; request 1 is the picker for the list.
    EXPECT_FALSE(services.fileRequests[1].allowMultiSelect);
    EXPECT_EQ(services.fileRequests[1].filters[0].patterns, "*.zlist");
    EXPECT_TRUE(services.messageBoxes.empty());
}

// A list that cannot be read says why in Chinese and leaves every value as it was.
TEST_F(ReleaseListDialogTest, ListThatCannotBeReadChangesNothing) {
    const struct {
        const char* name;
        std::string path;
        std::string reason;
    } cases[] = {
        {"missing", temp_.Path("none.zlist"),
         "无法打开文件 \"" + temp_.Path("none.zlist") + "\"：找不到该文件或文件夹"},
        {"second image", temp_.WriteFile("two.zlist", "zandrel-list 1\nimage /a\nfolder /b\nimage /c\n"),
         "发布列表 \"" + temp_.Path("two.zlist") + "\" 第 4 行是第二个 \"image\" 行"},
        {"not a list", temp_.WriteFile("notes.zlist", "image /a\n"),
         "\"" + temp_.Path("notes.zlist") + "\" 不是发布列表：第一行应当是 \"zandrel-list 1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedModalServices services;
        MainDialogRun run(services);
        HWND mainWindow = nullptr;
        run.Run([&](CZandrelDlg&, HWND window) {
            mainWindow = window;
            FillIn(services, run);
            // Queued after FillIn, since adding a file and opening a list draw on the same
            // fileAnswers: a list path queued earlier would be taken by the add button.
            services.menuAnswers.push_back(IDM_OPENLIST);
            services.fileAnswers.push_back(std::vector<std::string>{c.path});
            test_backend::OpenWindowMenu(window);
            EXPECT_EQ(ValuesOf(run), Filled());
        });
        ASSERT_EQ(services.messageBoxes.size(), std::size_t{1});
        EXPECT_EQ(services.messageBoxes[0].request.text, "打开列表失败!");
        EXPECT_EQ(services.messageBoxes[0].request.detail, c.reason);
        EXPECT_EQ(services.messageBoxes[0].owner, mainWindow);
    }
}

// Cancelled pickers change nothing and write nothing; a list that cannot be
// saved says why, and leaves no temporary file.
TEST_F(ReleaseListDialogTest, CancelledAndFailedSaves) {
    ScriptedModalServices services;
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg&, HWND window) {
        FillIn(services, run);
        // Three picks in turn: an open that is cancelled, a save that is cancelled and a save into
        // a folder that does not exist. A nullopt answer stands for a cancelled picker.
        services.menuAnswers = {IDM_OPENLIST, IDM_SAVELIST, IDM_SAVELIST};
        services.fileAnswers.push_back(std::nullopt);
        services.saveFileAnswers = {std::nullopt, temp_.Path("missing/l.zlist")};
        // One window menu is opened for each queued pick, so the count must match menuAnswers.
        for (int i = 0; i < 3; ++i) test_backend::OpenWindowMenu(window);
        EXPECT_EQ(ValuesOf(run), Filled());
    });
    // One box for three commands: the two cancelled pickers stay silent.
    ASSERT_EQ(services.messageBoxes.size(), std::size_t{1});
    EXPECT_EQ(services.messageBoxes[0].request.text, "保存列表失败!");
    EXPECT_EQ(services.messageBoxes[0].request.detail,
              "无法创建临时文件 \"" + temp_.Path("missing/l.zlist") + "tmp~\"：找不到该文件或文件夹");
    EXPECT_FALSE(PathExists(temp_.Path("missing")));
}

// `Zandrel LIST` opens LIST as "打开列表…" would, once the dialog is up.
TEST_F(ReleaseListDialogTest, ListNamedAtStartUp) {
    ReleaseList list;
    list.imagePath = image_;
    list.versionText = " 1.2.3.4 ";
    list.items = {{pkg_, SourceKind::Directory}, {readme_, SourceKind::File}};
    const std::string good = temp_.Path("start.zlist");
    ASSERT_TRUE(WriteReleaseList(good, list).ok());
    // The folder line carries no path, which makes the list unreadable although its header is
    // right.
    const std::string bad = temp_.WriteFile("bad.zlist", "zandrel-list 1\nfolder\n");

    const struct {
        std::string argument;
        DialogValues values;
        std::vector<std::string> boxes;
    } cases[] = {
        {good, Filled(), {}},
        {bad, {}, {"打开列表失败!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        ScriptedModalServices services;
        DialogValues shown;
        // The script must be queued before InitInstance, which runs the dialog and returns after
        // the script's Esc has ended it. The values are copied out while the controls still exist.
        services.dialogScripts.push_back([&](HWND window) {
            auto* dialog = dynamic_cast<CZandrelDlg*>(AfxGetMainWnd());
            ASSERT_NE(dialog, nullptr);
            shown = {ListItems(*dialog), dialog->GetDlgItemText(IDC_EDIT_IMAGE_PATH),
                     dialog->GetDlgItemText(IDC_EDIT_VERSION)};
            test_backend::PressKey(window, VK_ESCAPE);
        });
        theApp.m_arguments = {c.argument};
        EXPECT_FALSE(theApp.InitInstance());
        // theApp is shared by the whole test program, so a leftover argument would reach a later
        // start.
        theApp.m_arguments.clear();
        // A bad list does not keep the dialog from opening: it comes up with empty values and one
        // message box.
        EXPECT_EQ(shown, c.values);
        EXPECT_EQ(services.MessageTexts(), c.boxes);
    }
}

}  // namespace

}  // namespace zandrel
