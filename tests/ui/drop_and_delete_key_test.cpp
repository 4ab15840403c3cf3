#include <string>
#include <vector>

#include "base/path_separator.h"
#include "main_dialog_fixture.h"
#include "native_path.h"
#include "release_list/release_list.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

using Items = std::vector<ListItem>;
using Paths = std::vector<std::string>;

// Files and folders dropped from the file manager onto the main dialog, with
// names in Chinese and with spaces; one item is in the list before each drop.
class DropTest : public testing::Test {
protected:
    void SetUp() override {
        before_ = temp_.WriteFile("已有.bin", "x");
        folder_ = temp_.MakeFolder("固件 包");
        file_ = temp_.WriteFile("说明 文件.txt", "readme\n");
        other_ = temp_.WriteFile("b.bin", "b");
    }

    // The dialog with `before_` added through "添加文件", the image path and
    // the version typed.
    void Start(ScriptedModalServices& services, MainDialogRun& run) {
        services.fileAnswers.push_back(Paths{before_});
        run.Click(IDC_BTN_ADD_FILE);
        run.Type(IDC_EDIT_IMAGE_PATH, "out.bin");
        run.Type(IDC_EDIT_VERSION, "1.2.3.4");
    }

    DialogValues Started() const { return {{{before_, kFile}}, "out.bin", "1.2.3.4"}; }

    TempFolder temp_;
    std::string before_;
    std::string folder_;
    std::string file_;
    std::string other_;
};

// Folders come as "添加目录" adds them, files as "添加文件" does, in the
// drop's order after what the list held; a folder named like a release list
// is a folder all the same.
TEST_F(DropTest, FoldersAndFilesJoinTheListInDropOrder) {
    const std::string listLikeFolder = temp_.MakeFolder("旧 版本.zlist");
    ScriptedModalServices services;
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg&, HWND window) {
        Start(services, run);
        ASSERT_TRUE(test_backend::DropFiles(window, {file_, folder_, other_, listLikeFolder + kPathSeparator}));
        DialogValues expected = Started();
        expected.items.insert(expected.items.end(),
                              {{file_, kFile}, {folder_, kDirectory}, {other_, kFile}, {listLikeFolder, kDirectory}});
        EXPECT_EQ(ValuesOf(run), expected);
        // A second drop goes after the first.
        ASSERT_TRUE(test_backend::DropFiles(window, {folder_}));
        EXPECT_EQ(ListItems(run.dialog()).back(), (ListItem{folder_, kDirectory}));
    });
    for (const auto& shown : services.messageBoxes) ADD_FAILURE() << shown.request.text << " " << shown.request.detail;
}

// The root folder's text is what "添加目录" makes of it: "C:" for a drive
// root on Windows, "/" elsewhere.
TEST_F(DropTest, RootFolderAsAddDirectoryListsIt) {
    ScriptedModalServices services;
    services.folderAnswers.push_back(NativePath("/"));
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND window) {
        run.Click(IDC_BTN_ADD_DIR);
        ASSERT_TRUE(test_backend::DropFiles(window, {NativePath("/")}));
        const Items items = ListItems(dialog);
        ASSERT_EQ(items.size(), std::size_t{2});
        EXPECT_EQ(items[1], items[0]);
#ifdef _WIN32
        EXPECT_EQ(items[1], (ListItem{"C:", kDirectory}));
#else
        EXPECT_EQ(items[1], (ListItem{"/", kDirectory}));
#endif
    });
    EXPECT_TRUE(services.messageBoxes.empty());
}

// A release list dropped alone opens as "打开列表…" opens it, whatever the
// case of its extension; one that cannot be read says why and changes nothing.
TEST_F(DropTest, ReleaseListDroppedAloneOpens) {
    ReleaseList list;
    list.imagePath = NativePath("/srv/镜像 输出/UserApp.bin");
    list.versionText = "5.6.7.8";
    list.items = {{folder_, SourceKind::Directory}, {file_, SourceKind::File}};
    const std::string good = temp_.Path("发布 列表.zlist");
    ASSERT_TRUE(WriteReleaseList(good, list).ok());
    const std::string upper = temp_.Path("UPPER.ZLIST");
    ASSERT_TRUE(WriteReleaseList(upper, list).ok());
    const std::string broken = temp_.WriteFile("坏 列表.zlist", "zandrel-list 1\nfolder\n");
    const DialogValues opened{{{folder_, kDirectory}, {file_, kFile}}, list.imagePath, list.versionText};

    for (const std::string& path : {good, upper}) {
        SCOPED_TRACE(path);
        ScriptedModalServices services;
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg&, HWND window) {
            Start(services, run);
            ASSERT_TRUE(test_backend::DropFiles(window, {path}));
            EXPECT_EQ(ValuesOf(run), opened);
        });
        EXPECT_TRUE(services.messageBoxes.empty());
    }

    ScriptedModalServices services;
    MainDialogRun run(services);
    HWND mainWindow = nullptr;
    run.Run([&](CZandrelDlg&, HWND window) {
        mainWindow = window;
        Start(services, run);
        ASSERT_TRUE(test_backend::DropFiles(window, {broken}));
        EXPECT_EQ(ValuesOf(run), Started());
    });
    ASSERT_EQ(services.messageBoxes.size(), std::size_t{1});
    EXPECT_EQ(services.messageBoxes[0].request.text, "打开列表失败!");
    EXPECT_EQ(services.messageBoxes[0].request.detail, "发布列表 \"" + broken + "\" 第 2 行的 \"folder\" 没有给出路径");
    EXPECT_EQ(services.messageBoxes[0].owner, mainWindow);
}

// A list with other items, or with a second list, is refused whole: the
// box says so, and nothing of the drop is added.
TEST_F(DropTest, ListWithOtherItemsAddsNothing) {
    const std::string first = temp_.Path("一.zlist");
    const std::string second = temp_.Path("二.zlist");
    ReleaseList list;
    list.items = {{other_, SourceKind::File}};
    ASSERT_TRUE(WriteReleaseList(first, list).ok());
    ASSERT_TRUE(WriteReleaseList(second, list).ok());
    const struct {
        const char* name;
        Paths drop;
    } cases[] = {
        {"list then file", {first, file_}},
        {"folder then list", {folder_, first}},
        {"two lists", {first, second}},
        {"list and a missing path", {first, temp_.Path("没有 这个")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedModalServices services;
        MainDialogRun run(services);
        run.Run([&](CZandrelDlg&, HWND window) {
            Start(services, run);
            ASSERT_TRUE(test_backend::DropFiles(window, c.drop));
            EXPECT_EQ(ValuesOf(run), Started());
        });
        ASSERT_EQ(services.messageBoxes.size(), std::size_t{1});
        EXPECT_EQ(services.messageBoxes[0].request.text, "发布列表请单独拖入!");
        EXPECT_EQ(services.messageBoxes[0].request.detail, "拖入的项目都没有添加。");
    }
}

// A path that is neither file nor folder by now is left out, and a box says
// which and why; the rest of the drop is added.
TEST_F(DropTest, PathThatIsNoFileNorFolderIsNamed) {
    const std::string missing = temp_.Path("已删除 的.bin");
    Paths drop{file_, missing, folder_};
    std::string detail = "无法读取文件 \"" + missing + "\"：找不到该文件或文件夹";
    if (SupportsPosixSpecialFiles()) {
        const std::string fifo = temp_.MakeFifo("管道 p");
        drop.push_back(fifo);
        detail += "\n\"" + fifo + "\" 不是普通文件";
    }
    ScriptedModalServices services;
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg&, HWND window) {
        Start(services, run);
        ASSERT_TRUE(test_backend::DropFiles(window, drop));
        DialogValues expected = Started();
        expected.items.insert(expected.items.end(), {{file_, kFile}, {folder_, kDirectory}});
        EXPECT_EQ(ValuesOf(run), expected);
    });
    ASSERT_EQ(services.messageBoxes.size(), std::size_t{1});
    EXPECT_EQ(services.messageBoxes[0].request.text, "以下项目没有添加!");
    EXPECT_EQ(services.messageBoxes[0].request.detail, detail);
    EXPECT_EQ(services.messageBoxes[0].request.type, MB_OK | MB_ICONEXCLAMATION);
}

// The Delete key in the source list is "删除": the selected item goes and
// nothing is selected afterwards; with nothing selected, 删除's box.
TEST(DeleteKeyTest, DeleteInTheListIsTheDeleteButton) {
    ScriptedModalServices services;
    services.fileAnswers = {Paths{NativePath("/srv/a"), NativePath("/srv/b"), NativePath("/srv/c")}};
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND) {
        run.Click(IDC_BTN_ADD_FILE);
        run.PressKey(IDC_LIST_SOURCES, VK_DELETE);
        EXPECT_EQ(services.MessageTexts(), std::vector<std::string>{"请选择删除项!"});
        EXPECT_EQ(ListItems(dialog).size(), std::size_t{3});

        // As "删除", the edit boxes show the values read first.
        run.Type(IDC_EDIT_VERSION, "1.0.0.1");
        run.Select(1);
        run.PressKey(IDC_LIST_SOURCES, VK_DELETE);
        EXPECT_EQ(ListItems(dialog), (Items{{NativePath("/srv/a"), kFile}, {NativePath("/srv/c"), kFile}}));
        EXPECT_EQ(dialog.m_sourceList.GetCurSel(), LB_ERR);
        EXPECT_EQ(dialog.m_version, "1.0.0.1");
        run.PressKey(IDC_LIST_SOURCES, VK_DELETE);
        EXPECT_EQ(ListItems(dialog).size(), std::size_t{2});
    });
    EXPECT_EQ(services.MessageTexts(), (std::vector<std::string>{"请选择删除项!", "请选择删除项!"}));
    for (const auto& shown : services.messageBoxes) {
        EXPECT_EQ(shown.request.type, MB_OK | MB_ICONEXCLAMATION);
    }
}

// Delete in an edit box edits its text and leaves the list alone.
TEST(DeleteKeyTest, DeleteInAnEditBoxEditsText) {
    ScriptedModalServices services;
    services.fileAnswers = {Paths{NativePath("/srv/a"), NativePath("/srv/b")}};
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND) {
        run.Click(IDC_BTN_ADD_FILE);
        run.Select(0);
        for (const int edit : {IDC_EDIT_IMAGE_PATH, IDC_EDIT_VERSION}) {
            SCOPED_TRACE(edit);
            run.Type(edit, "abc");
            run.PressKey(edit, VK_HOME);
            run.PressKey(edit, VK_DELETE);
            EXPECT_EQ(run.EditText(edit), "bc");
        }
        EXPECT_EQ(ListItems(dialog).size(), std::size_t{2});
        EXPECT_EQ(dialog.m_sourceList.GetCurSel(), 0);
    });
    EXPECT_TRUE(services.messageBoxes.empty());
}

}  // namespace

}  // namespace zandrel
