/*
 * Starts and ends the one global application object inside the test process and checks what it
 * leaves behind. InitInstance runs the main dialog modally, so each test first sets up
 * ScriptedModalServices, whose script acts on the dialog while that call is still under way.
 * Results are then read from the services, the main window pointer and the settings. The remaining
 * tests cover a missing dialog resource and the version block.
 */
#include <cstdlib>
#include <filesystem>

#include "base/version.h"
#include "dialog_layer/end_request.h"
#include "dialog_layer/resources.h"
#include "main_dialog_fixture.h"
#include "res/zandrel_resources.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

namespace fs = std::filesystem;

// Returns 0 on success on both systems, replacing a value that is already set.
int SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
    return _putenv_s(name, value.c_str());
#else
    return setenv(name, value.c_str(), 1);
#endif
}

TEST(AppStartupTest, OneGlobalApplicationObject) {
    EXPECT_EQ(AfxGetApp(), static_cast<CWinApp*>(&theApp));
    EXPECT_EQ(theApp.m_dwRestartManagerSupportFlags, DWORD{AFX_RESTART_MANAGER_SUPPORT_RESTART});
    // Named after the executable, as any copy of the program is.
    EXPECT_EQ(AfxGetAppName(), test_backend::ExecutableName());
}

// The order matters: EndWayName uses these values as indexes.
enum class EndWay { Escape, CloseBox, WindowMenuClose, EndRequest };

class AppEndTest : public testing::TestWithParam<EndWay> {};

TEST_P(AppEndTest, RunsTheMainDialogAndEnds) {
    TempFolder home;
    // Both folders lie in a fresh, empty home and are not created here, so anything the
    // application stored there would show in the final is_empty check.
    ASSERT_EQ(SetEnvironment("XDG_CONFIG_HOME", home.Path("config")), 0);
    ASSERT_EQ(SetEnvironment("XDG_DATA_HOME", home.Path("data")), 0);
    const std::vector<std::string> settingsBefore = test_backend::SettingsFiles();

    ScriptedModalServices services;
    // Queued for every way of ending, though only WindowMenuClose opens the window menu.
    services.menuAnswers.push_back(SC_CLOSE);
    bool mainDialogIsMainWindow = false;
    services.dialogScripts.push_back([&](HWND window) {
        // Noted here and checked later, because the main window pointer is expected to be null
        // again once InitInstance has returned.
        mainDialogIsMainWindow = dynamic_cast<CZandrelDlg*>(AfxGetMainWnd()) != nullptr;
        switch (GetParam()) {
            case EndWay::Escape:
                test_backend::PressKey(window, VK_ESCAPE);
                break;
            case EndWay::CloseBox:
                test_backend::CloseBox(window);
                break;
            case EndWay::WindowMenuClose:
                test_backend::OpenWindowMenu(window);
                break;
            case EndWay::EndRequest: {
                // No run is going: the application ends as closing ends it.
                const EndRequestWatch watch;
                EXPECT_TRUE(test_backend::RequestEnd(window));
                EXPECT_EQ(test_backend::DialogResult(window), IDCANCEL);
                break;
            }
        }
    });
    // The script runs within this call. False is the expected result even after a normal run: in
    // MFC it tells the framework not to enter the message loop, as the dialog has already ended.
    EXPECT_FALSE(theApp.InitInstance());

    ASSERT_EQ(services.dialogsRun.size(), std::size_t{1});  // no other window
    EXPECT_EQ(services.dialogsRun[0].caption, "镜像工具");
    EXPECT_TRUE(mainDialogIsMainWindow);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_EQ(theApp.RegistryKey(), "应用程序向导生成的本地应用程序");
    // Compared with the list taken before the start, so settings files that already existed do not
    // fail the test.
    EXPECT_EQ(test_backend::SettingsFiles(), settingsBefore);
    EXPECT_TRUE(fs::is_empty(home.path()));
}

// Gives each case a readable suffix: CloseBox has value 1 and so becomes "close_box". A new EndWay
// needs its name at the same position, and gtest accepts only letters, digits and underscores.
std::string EndWayName(const testing::TestParamInfo<EndWay>& info) {
    static const char* const names[] = {"escape", "close_box", "window_menu_close", "end_request"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, AppEndTest,
                         testing::Values(EndWay::Escape, EndWay::CloseBox, EndWay::WindowMenuClose, EndWay::EndRequest),
                         EndWayName);

TEST(AppStartupTest, EndsAlsoWhenTheDialogCannotBeBuilt) {
    // A copy is emptied, so the real table stays intact. It has to outlive InitInstance, because
    // the application is handed its address.
    ResourceTable withoutDialogs = ZandrelResources();
    withoutDialogs.dialogs.clear();
    AfxSetResourceTable(&withoutDialogs);
    ScriptedModalServices services;
    const bool result = theApp.InitInstance();
    // Put back before the checks, so that later tests find the real resources and no pointer to
    // the local table remains.
    AfxSetResourceTable(&ZandrelResources());
    EXPECT_FALSE(result);
    EXPECT_TRUE(services.dialogsRun.empty());
    EXPECT_TRUE(services.messageBoxes.empty());
}

TEST(AppStartupTest, VersionInformation) {
    const VersionInfo& version = ZandrelResources().version;
    const std::vector<int> expected{ZANDREL_VERSION_MAJOR, ZANDREL_VERSION_MINOR, ZANDREL_VERSION_PATCH,
                                    ZANDREL_VERSION_TWEAK};
    // The four numbers are compared as vectors, so a failure prints both whole versions.
    EXPECT_EQ((std::vector<int>(version.fileVersion, version.fileVersion + 4)), expected);
    EXPECT_EQ((std::vector<int>(version.productVersion, version.productVersion + 4)), expected);
    EXPECT_EQ(version.strings.at("FileVersion"), ZANDREL_VERSION);
    EXPECT_EQ(version.strings.at("ProductVersion"), ZANDREL_VERSION);
    EXPECT_EQ(version.strings.at("FileDescription"), "Zandrel");
    EXPECT_EQ(version.language, UINT{0x0804});
    EXPECT_EQ(version.codePage, UINT{1200});
}

}  // namespace

}  // namespace zandrel
