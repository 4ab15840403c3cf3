/*
 * Clicks the main dialog's add, delete, clear and browse buttons and checks the source list, the
 * image path and the requests the dialog made. A test first queues answers in a
 * ScriptedModalServices, then hands it to a MainDialogRun, whose Run shows the dialog and calls
 * the given lambda. Controls are read inside that lambda, while the dialog is up; what the
 * services recorded stays readable after Run returns. Answers are used up in click order, one
 * queue for folders and one for files, so the queues must match the clicks.
 */
#include "dialog_layer/file_dialog.h"
#include "main_dialog_fixture.h"
#include "native_path.h"

namespace zandrel {

namespace {

using Answer = std::optional<std::string>;
using Items = std::vector<ListItem>;
using Paths = std::vector<std::string>;

// One picker answer, nullopt standing for a cancel, and the whole list expected after it.
struct AddDirectoryCase {
    const char* name;
    Answer answer;
    Items items;
};

class AddDirectoryTest : public testing::TestWithParam<AddDirectoryCase> {};

TEST_P(AddDirectoryTest, AddDirectory) {
    const AddDirectoryCase& c = GetParam();
    ScriptedModalServices services;
    services.folderAnswers.push_back(c.answer);
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND window) {
        // The test sets only the edit box. Finding the text in m_imagePath after the click shows
        // that the handler reads the controls, and the same text must reach the picker as its
        // initial selection.
        run.Type(IDC_EDIT_IMAGE_PATH, "/srv/out/image.bin");
        run.Click(IDC_BTN_ADD_DIR);
        EXPECT_EQ(ListItems(dialog), c.items);
        EXPECT_EQ(dialog.m_imagePath, "/srv/out/image.bin");  // read first
        ASSERT_EQ(services.folderRequests.size(), std::size_t{1});
        EXPECT_EQ(services.folderRequests[0].owner, window);
    });
    // Asserted again because a failed ASSERT inside the lambda leaves only the lambda, and at(0)
    // below would throw on an empty record.
    ASSERT_EQ(services.folderRequests.size(), std::size_t{1});
    const FolderPickerRequest& request = services.folderRequests.at(0).request;
    EXPECT_EQ(request.title, "请选择文件夹");
    EXPECT_TRUE(request.fileSystemOnly);
    EXPECT_EQ(request.initialSelection, "/srv/out/image.bin");
    EXPECT_TRUE(services.messageBoxes.empty());  // nothing is shown, also when nothing was added
}

// At most one trailing separator goes: "/srv/pkg//" is listed as "/srv/pkg/". The last case is
// longer than MAX_PATH and must add nothing, just like a cancel. Case names become part of the
// test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, AddDirectoryTest,
    testing::Values(
        AddDirectoryCase{"folder", NativePath("/srv/pkg"), {{NativePath("/srv/pkg"), kDirectory}}},
        AddDirectoryCase{
            "one_trailing_separator_removed", NativePath("/srv/pkg/"), {{NativePath("/srv/pkg"), kDirectory}}},
        AddDirectoryCase{"only_one_removed", NativePath("/srv/pkg//"), {{NativePath("/srv/pkg/"), kDirectory}}},
#ifdef _WIN32
        // A drive root is listed without its separator, as "C:".
        AddDirectoryCase{"drive_root_without_separator", NativePath("/"), {{"C:", kDirectory}}},
#else
        AddDirectoryCase{"root_stays_the_root", NativePath("/"), {{NativePath("/"), kDirectory}}},
#endif
        AddDirectoryCase{"non_ASCII", NativePath("/srv/固件 包"), {{NativePath("/srv/固件 包"), kDirectory}}},
        AddDirectoryCase{"cancelled", std::nullopt, {}},
        AddDirectoryCase{"path_does_not_fit", NativePath("/") + std::string(MAX_PATH, 'p'), {}}),
    [](const testing::TestParamInfo<AddDirectoryCase>& info) { return std::string(info.param.name); });

// A cancel is nullopt here, not an empty Paths.
struct AddFilesCase {
    const char* name;
    std::optional<Paths> answer;
    Items items;
};

class AddFilesTest : public testing::TestWithParam<AddFilesCase> {};

TEST_P(AddFilesTest, AddFiles) {
    const AddFilesCase& c = GetParam();
    ScriptedModalServices services;
    services.fileAnswers.push_back(c.answer);
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND) {
        run.Click(IDC_BTN_ADD_FILE);
        EXPECT_EQ(ListItems(dialog), c.items);
    });
    ASSERT_EQ(services.fileRequests.size(), std::size_t{1});
    const OpenFileRequest& request = services.fileRequests.at(0);
    EXPECT_TRUE(request.allowMultiSelect);
    // Stops the test before at(0) can throw on an empty filter list.
    ASSERT_FALSE(request.filters.empty());
    EXPECT_EQ(request.filters.at(0).name, "All Files (*.*)");
    EXPECT_EQ(request.filters.at(0).patterns, "*.*");
    // What the open-file dialog is asked for: these flags and a buffer of 40000 bytes.
    EXPECT_EQ(request.flags, DWORD{OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT});
    // The same flags as a number, 0x2 + 0x4 + 0x200, which ties the named constants to their
    // values.
    EXPECT_EQ(request.flags, DWORD{0x206});
    EXPECT_EQ(request.bufferSize, DWORD{40000});
    EXPECT_TRUE(services.messageBoxes.empty());
}

// The order c, a, b is kept, so a list that sorted its items would fail the second case.
INSTANTIATE_TEST_SUITE_P(
    Answers, AddFilesTest,
    testing::Values(AddFilesCase{"one_file", Paths{NativePath("/srv/a.bin")}, {{NativePath("/srv/a.bin"), kFile}}},
                    AddFilesCase{
                        "several_in_the_dialogs_order",
                        Paths{NativePath("/srv/c"), NativePath("/srv/a"), NativePath("/srv/b")},
                        {{NativePath("/srv/c"), kFile}, {NativePath("/srv/a"), kFile}, {NativePath("/srv/b"), kFile}}},
                    AddFilesCase{"cancelled", std::nullopt, {}}),
    [](const testing::TestParamInfo<AddFilesCase>& info) { return std::string(info.param.name); });

// A selection whose names alone overflow the file name buffer must still arrive complete.
TEST(MainDialogCommandsTest, SelectionLargerThanTheBufferAddsEveryFile) {
    const std::string folder = NativePath("/srv/firmware/");
    Paths chosen;
    std::size_t bytes = 0;
    // Adds files until the names pass the buffer size. Each counts its name plus one byte for a
    // separator, without the folder, so the total is a low estimate. File 0 counts 90 + 1 + 1 + 4
    // + 1 = 97 bytes; with a buffer of 40000 the loop stops after 406 files.
    for (int i = 0; bytes <= CZandrelDlg::kFileNameBufferSize; ++i) {
        chosen.push_back(folder + std::string(90, 'f') + "-" + std::to_string(i) + ".bin");
        bytes += chosen.back().size() - folder.size() + 1;
    }
    ScriptedModalServices services;
    services.fileAnswers.push_back(chosen);
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND) {
        run.Click(IDC_BTN_ADD_FILE);
        const Items items = ListItems(dialog);
        // Must hold before front() and back() are used, which are undefined on an empty vector.
        ASSERT_EQ(items.size(), chosen.size());
        EXPECT_EQ(items.front().path, chosen.front());
        EXPECT_EQ(items.back().path, chosen.back());
    });
}

// The same path may be listed several times, as a directory and as a file, and nothing is merged
// or regrouped by kind.
TEST(MainDialogCommandsTest, RepeatedItemsKeepInsertionOrder) {
    ScriptedModalServices services;
    services.folderAnswers = {NativePath("/srv/a"), NativePath("/srv/a")};
    // The first file click takes one path and the second takes two, so four clicks give 1 + 1 + 1
    // + 2 = 5 items.
    services.fileAnswers = {Paths{NativePath("/srv/a")}, Paths{NativePath("/srv/x"), NativePath("/srv/a")}};
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND) {
        run.Click(IDC_BTN_ADD_DIR);
        run.Click(IDC_BTN_ADD_FILE);
        run.Click(IDC_BTN_ADD_DIR);
        run.Click(IDC_BTN_ADD_FILE);
        EXPECT_EQ(ListItems(dialog), (Items{{NativePath("/srv/a"), kDirectory},
                                            {NativePath("/srv/a"), kFile},
                                            {NativePath("/srv/a"), kDirectory},
                                            {NativePath("/srv/x"), kFile},
                                            {NativePath("/srv/a"), kFile}}));
    });
}

TEST(MainDialogCommandsTest, DeleteRemovesTheSelectedItemOnly) {
    ScriptedModalServices services;
    services.fileAnswers = {Paths{NativePath("/srv/a"), NativePath("/srv/b"), NativePath("/srv/c")}};
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND) {
        run.Click(IDC_BTN_ADD_FILE);
        // Adding files selects nothing, so both clicks must warn and leave the three items alone.
        run.Click(IDC_BTN_DELETE);
        run.Click(IDC_BTN_DELETE);
        EXPECT_EQ(services.MessageTexts(), (std::vector<std::string>{"请选择删除项!", "请选择删除项!"}));
        EXPECT_EQ(ListItems(dialog).size(), std::size_t{3});

        // Indexes start at 0, so this picks "/srv/b" and the delete must leave a and c in their
        // order.
        run.Select(1);
        EXPECT_EQ(dialog.m_sourceList.GetCurSel(), 1);
        run.Click(IDC_BTN_DELETE);
        EXPECT_EQ(ListItems(dialog), (Items{{NativePath("/srv/a"), kFile}, {NativePath("/srv/c"), kFile}}));
        // The selection must not move on to the neighbour, or a second click would delete an item
        // the operator never picked.
        EXPECT_EQ(dialog.m_sourceList.GetCurSel(), LB_ERR);
        run.Click(IDC_BTN_DELETE);  // nothing selected after a delete
        // Two warnings from before the selection and one from now; the delete that worked added
        // none.
        EXPECT_EQ(services.messageBoxes.size(), std::size_t{3});
        EXPECT_EQ(ListItems(dialog).size(), std::size_t{2});
    });
    // The application box: warning icon, caption the application's name.
    for (const auto& shown : services.messageBoxes) {
        EXPECT_EQ(shown.request.type, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(shown.request.caption, AfxGetAppName());
    }
}

TEST(MainDialogCommandsTest, ClearEmptiesTheList) {
    ScriptedModalServices services;
    services.folderAnswers = {"/srv/a"};
    services.fileAnswers = {Paths{"/srv/b"}};
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND) {
        run.Click(IDC_BTN_CLEAR);  // on an empty list too
        EXPECT_EQ(dialog.m_sourceList.GetCount(), 0);
        run.Click(IDC_BTN_ADD_DIR);
        run.Click(IDC_BTN_ADD_FILE);
        run.Click(IDC_BTN_CLEAR);
        EXPECT_EQ(dialog.m_sourceList.GetCount(), 0);
        // With the list cleared there is nothing to select, so this click must warn.
        run.Click(IDC_BTN_DELETE);
    });
    // Exactly one message in the whole run means that neither clear, on the empty or on the filled
    // list, showed a box.
    EXPECT_EQ(services.MessageTexts(), std::vector<std::string>{"请选择删除项!"});
}

// The answer, path and warning belong to the second browse; the first one is the same in every
// case.
struct BrowseCase {
    const char* name;
    Answer answer;
    std::string imagePath;
    bool warned;
};

class BrowseTest : public testing::TestWithParam<BrowseCase> {};

TEST_P(BrowseTest, BrowseSetsTheImagePath) {
    const BrowseCase& c = GetParam();
    ScriptedModalServices services;
    // The first answer puts a known path in the box, so a refused second answer can be seen to
    // keep the old text.
    services.folderAnswers = {NativePath("/before"), c.answer};
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND) {
        run.Click(IDC_BTN_BROWSE);
        EXPECT_EQ(run.EditText(IDC_EDIT_IMAGE_PATH), NativePath("/before/UserApp.bin"));
        run.Click(IDC_BTN_BROWSE);
        EXPECT_EQ(run.EditText(IDC_EDIT_IMAGE_PATH), c.imagePath);
        // The member must follow the edit box, also when the answer was refused.
        EXPECT_EQ(dialog.m_imagePath, c.imagePath);
    });
    ASSERT_EQ(services.folderRequests.size(), std::size_t{2});
    // Looks at the second request: its initial selection is empty although a path is already set,
    // unlike the add-directory picker, which starts from the typed path.
    const FolderPickerRequest& request = services.folderRequests.at(1).request;
    EXPECT_EQ(request.title, "请选择包的目录：");
    EXPECT_FALSE(request.fileSystemOnly);
    EXPECT_EQ(request.initialSelection, "");
    // Covers both browses, so the first must not have warned at all.
    EXPECT_EQ(services.MessageTexts(),
              c.warned ? std::vector<std::string>{"无效的目录，请重新选择"} : std::vector<std::string>{});
}

// A separator and "UserApp.bin" are appended to the folder as it stands, which is why the root
// gives a double separator. A cancel and a path that does not fit end alike: the old path stays
// and one warning appears.
INSTANTIATE_TEST_SUITE_P(Answers, BrowseTest,
                         testing::Values(BrowseCase{"folder", NativePath("/srv/out"),
                                                    NativePath("/srv/out/UserApp.bin"), false},
                                         // No trailing separator is removed here.
                                         BrowseCase{"root", NativePath("/"), NativePath("//UserApp.bin"), false},
                                         BrowseCase{"cancelled", std::nullopt, NativePath("/before/UserApp.bin"), true},
                                         BrowseCase{"path_does_not_fit", NativePath("/") + std::string(MAX_PATH, 'p'),
                                                    NativePath("/before/UserApp.bin"), true}),
                         [](const testing::TestParamInfo<BrowseCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace zandrel
