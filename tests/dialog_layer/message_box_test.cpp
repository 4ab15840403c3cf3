/*
 * Checks how a caption is derived from the executable's path, and what the application-wide and
 * the dialog's own message boxes ask of the services. The scripted services record each request,
 * so the tests read back caption, text, type, detail and owner.
 */
#include <gtest/gtest.h>

#include "dialog_layer/message_box.h"
#include "dialog_layer/win_app.h"
#include "probe_dialog.h"
#include "scripted_modal_services.h"
#include "test_backend.h"

namespace zandrel {

namespace {

struct NameCase {
    const char* name;
    std::string path;
    std::string applicationName;
};

class ApplicationNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ApplicationNameTest, ApplicationNameFromExecutable) {
    EXPECT_EQ(ApplicationNameFromPath(GetParam().path), GetParam().applicationName);
}

// The folder and only the last extension are dropped: /opt/zandrel.tar.gz gives zandrel.tar. A dot
// before the last slash starts no extension, so /opt/x.y/tool gives tool.
INSTANTIATE_TEST_SUITE_P(Paths, ApplicationNameTest,
                         testing::Values(NameCase{"installed", "/usr/bin/Zandrel", "Zandrel"},
                                         NameCase{"with_extension", "C:/tools/Zandrel.exe", "Zandrel"},
                                         NameCase{"renamed_copy", "./镜像工具-v2.bin", "镜像工具-v2"},
                                         NameCase{"last_extension_only", "/opt/zandrel.tar.gz", "zandrel.tar"},
                                         NameCase{"dot_in_the_folder", "/opt/x.y/tool", "tool"},
                                         NameCase{"bare_name", "Zandrel", "Zandrel"}),
                         [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(MessageBoxTest, ApplicationBoxCarriesTheExecutablesName) {
    ScriptedModalServices services;
    // With only a text given, the type falls back to MB_OK | MB_ICONEXCLAMATION and the detail is
    // empty; the second call sets both.
    AfxMessageBox("请选择删除项!");
    AfxMessageBox("失败", MB_OK | MB_ICONHAND, 0, "原因");
    ASSERT_EQ(services.messageBoxes.size(), std::size_t{2});
    const MessageBoxRequest& plain = services.messageBoxes[0].request;
    // This test program runs as the application: its name is the caption.
    EXPECT_EQ(plain.caption, test_backend::ExecutableName());
    EXPECT_EQ(plain.text, "请选择删除项!");
    EXPECT_EQ(plain.type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(plain.detail, "");
    const MessageBoxRequest& withReason = services.messageBoxes[1].request;
    EXPECT_EQ(withReason.type, MB_OK | MB_ICONHAND);
    EXPECT_EQ(withReason.detail, "原因");
}

TEST(MessageBoxTest, DialogsOwnBoxKeepsItsCaptionAndType) {
    ScriptedModalServices services;
    ProbeDialog dialog;
    // The box is opened from the dialog's script because its owner is to be the dialog's window,
    // which exists only while DoModal runs.
    services.dialogScripts.push_back([&](HWND window) {
        dialog.MessageBox("镜像生成路径不能为空!", "Zandrel", MB_OK);
        ASSERT_EQ(services.messageBoxes.size(), std::size_t{1});
        EXPECT_EQ(services.messageBoxes.at(0).owner, window);
    });
    dialog.DoModal();
    ASSERT_EQ(services.messageBoxes.size(), std::size_t{1});
    const MessageBoxRequest& request = services.messageBoxes.at(0).request;
    EXPECT_EQ(request.caption, "Zandrel");
    EXPECT_EQ(request.type, MB_OK);
}

}  // namespace

}  // namespace zandrel
