/*
 * Checks which commands of the main dialog read the edit controls into the members, which write
 * the members back, and what becomes of typed text in between. Each test queues the pickers'
 * answers first, since the clicks take them in order, then types and clicks inside the `Run`
 * callback. What the pickers were asked is looked at after `Run` returns, in the requests that the
 * scripted services recorded.
 */
#include "main_dialog_fixture.h"
#include "native_path.h"

namespace zandrel {

namespace {

using Paths = std::vector<std::string>;

struct ResetCase {
    const char* name;
    int command;
    // When true, a cancelled Add directory runs first, so that the members hold a version before
    // the command under test.
    bool readFirst;
    // The member's value, which the command puts back into the edit: empty until a read has filled
    // it.
    std::string versionAfter;
};

class TypedVersionResetTest : public testing::TestWithParam<ResetCase> {};

// Clear and "..." write the members back without reading first: what was
// typed since the last read is replaced.
TEST_P(TypedVersionResetTest, TypedVersionResetByClearAndBrowse) {
    const ResetCase& c = GetParam();
    ScriptedModalServices services;
    services.folderAnswers = {std::nullopt, "/srv/out"};
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND) {
        if (c.readFirst) {
            run.Type(IDC_EDIT_VERSION, "1.0.0.1");
            run.Click(IDC_BTN_ADD_DIR);  // reads the controls; the picker is cancelled
            EXPECT_EQ(dialog.m_version, "1.0.0.1");
        } else {
            // Without the read nothing takes the cancel answer, so it is dropped here; otherwise
            // Browse would get it and be cancelled.
            services.folderAnswers.pop_front();
        }
        run.Type(IDC_EDIT_VERSION, "9.9.9.9");
        run.Click(c.command);
        EXPECT_EQ(run.EditText(IDC_EDIT_VERSION), c.versionAfter);
    });
}

INSTANTIATE_TEST_SUITE_P(Commands, TypedVersionResetTest,
                         testing::Values(ResetCase{"clear_after_start", IDC_BTN_CLEAR, false, ""},
                                         ResetCase{"browse_after_start", IDC_BTN_BROWSE, false, ""},
                                         ResetCase{"clear_after_a_read", IDC_BTN_CLEAR, true, "1.0.0.1"},
                                         ResetCase{"browse_after_a_read", IDC_BTN_BROWSE, true, "1.0.0.1"}),
                         [](const testing::TestParamInfo<ResetCase>& info) { return std::string(info.param.name); });

TEST(ExchangeTest, TypedImagePathKeptByAddFile) {
    ScriptedModalServices services;
    services.fileAnswers = {Paths{"/srv/a"}};
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND) {
        run.Type(IDC_EDIT_IMAGE_PATH, "/srv/typed.bin");
        run.Type(IDC_EDIT_VERSION, "2.0");
        run.Click(IDC_BTN_ADD_FILE);
        EXPECT_EQ(run.EditText(IDC_EDIT_IMAGE_PATH), "/srv/typed.bin");
        EXPECT_EQ(run.EditText(IDC_EDIT_VERSION), "2.0");
        EXPECT_EQ(dialog.m_imagePath, "");  // Add file exchanges nothing
    });
}

TEST(ExchangeTest, DeleteReadsBeforeItWrites) {
    ScriptedModalServices services;
    services.fileAnswers = {Paths{"/srv/a"}};
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND) {
        run.Click(IDC_BTN_ADD_FILE);
        run.Select(0);
        // Typed when no read has happened yet: if Delete wrote first, the edit would fall back to
        // the empty member.
        run.Type(IDC_EDIT_VERSION, "3.3.3.3");
        run.Click(IDC_BTN_DELETE);
        EXPECT_EQ(run.EditText(IDC_EDIT_VERSION), "3.3.3.3");
        EXPECT_EQ(dialog.m_version, "3.3.3.3");
    });
}

class EnterInEditTest : public testing::TestWithParam<int> {};

TEST_P(EnterInEditTest, EnterInEitherEditOpensTheFolderPicker) {
    const int edit = GetParam();
    ScriptedModalServices services;
    services.folderAnswers = {"/srv/pkg"};
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg& dialog, HWND) {
        run.Type(IDC_EDIT_IMAGE_PATH, "/srv/out/x.bin");
        // For the image path edit this types the same path again, so both instances expect the
        // picker to open on it.
        run.Type(edit, edit == IDC_EDIT_VERSION ? "1.2.3.4" : "/srv/out/x.bin");
        run.PressKey(edit, VK_RETURN);
        EXPECT_EQ(ListItems(dialog), (std::vector<ListItem>{{"/srv/pkg", kDirectory}}));
    });
    ASSERT_EQ(services.folderRequests.size(), std::size_t{1});
    EXPECT_EQ(services.folderRequests[0].request.initialSelection, "/srv/out/x.bin");
}

INSTANTIATE_TEST_SUITE_P(Edits, EnterInEditTest, testing::Values(IDC_EDIT_IMAGE_PATH, IDC_EDIT_VERSION),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == IDC_EDIT_VERSION ? "version" : "image_path");
                         });

TEST(ExchangeTest, AddDirectoryOpensOnTheBrowsedImagePath) {
    ScriptedModalServices services;
    services.folderAnswers = {NativePath("/srv/out"), std::nullopt};
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg&, HWND) {
        run.Click(IDC_BTN_BROWSE);
        run.Click(IDC_BTN_ADD_DIR);
    });
    ASSERT_EQ(services.folderRequests.size(), std::size_t{2});
    // Request 0 is Browse's, request 1 Add directory's. Browse made a file path of the chosen
    // folder by adding `UserApp.bin`, and Add directory starts from that path.
    EXPECT_EQ(services.folderRequests.at(1).request.initialSelection, NativePath("/srv/out/UserApp.bin"));
}

}  // namespace

}  // namespace zandrel
