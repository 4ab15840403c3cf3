// The main dialog in code page 936: a Chinese image path typed into the
// system's edit box names the image file exactly.
#include <filesystem>
#include <string>
#include <vector>

#include "main_dialog_fixture.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::u8string(folder.begin(), folder.end()))) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    return names;
}

TEST(SystemCodePageDialogTest, TypedImagePathNamesTheImageFile) {
    TempFolder temp;
    const std::string folder = temp.MakeFolder("固件-对话框");
    const std::string image = folder + "\\固件.bin";
    ScriptedModalServices services;
    MainDialogRun run(services);
    run.Run([&](CZandrelDlg&, HWND) {
        run.Type(IDC_EDIT_IMAGE_PATH, image);
        run.Type(IDC_EDIT_VERSION, "1.2.3.4");
        run.Click(IDC_BTN_GENERATE);
    });
    EXPECT_EQ(services.MessageTexts(), std::vector<std::string>{"生成镜像成功！"});
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"固件.bin"});
}

}  // namespace

}  // namespace zandrel
