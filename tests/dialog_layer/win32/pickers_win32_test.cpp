// The system's own pickers behind the Win32 backend's services, driven as
// the operator drives them (native_pickers.cpp): names outside any legacy
// code page both ways, and a choice of files longer than the caller's buffer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "dialog_layer/modal_services.h"
#include "native_pickers.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

using native_pickers::FileChoice;

// What "添加文件" asks for: several files, flags 0x206, a buffer of 40000.
OpenFileRequest AddFileRequest() {
    OpenFileRequest request;
    request.filters = {FileFilter{"All Files (*.*)", "*.*"}};
    request.allowMultiSelect = true;
    request.flags = 0x206;
    request.bufferSize = 40000;
    return request;
}

struct ChoiceCase {
    const char* name;
    FileChoice choice;
    int files;
};

class OpenFileDialogWin32Test : public testing::TestWithParam<ChoiceCase> {};

TEST_P(OpenFileDialogWin32Test, EveryChosenFileComesBackWithItsName) {
    const ChoiceCase& c = GetParam();
    TempFolder temp;
    const std::string folder = temp.MakeFolder("固件-选择");
    std::vector<std::string> names;
    std::vector<std::string> expected;
    std::size_t resultLength = folder.size() + 1;
    for (int i = 0; i < c.files; ++i) {
        std::string number = std::to_string(i);
        number.insert(0, 4 - number.size(), '0');
        const std::string name = "固件-" + number + "-" + std::string(110, 'a' + i % 26) + ".bin";
        temp.WriteFile("固件-选择/" + name, number);
        names.push_back(name);
        expected.push_back(folder + "\\" + name);
        resultLength += name.size() + 1;
    }
    if (c.files > 1) {
        ASSERT_GT(resultLength, std::size_t{AddFileRequest().bufferSize})
            << "the choice must not fit the caller's buffer";
    }

    std::optional<std::vector<std::string>> chosen;
    const native_pickers::PickerSeen seen = native_pickers::WhileOpenFileDialogShown(
        [&] { chosen = BackendModalServices().PickOpenFiles(nullptr, AddFileRequest()); }, folder, names, c.choice);
    ASSERT_EQ(seen.failure, "");
    ASSERT_TRUE(chosen.has_value()) << "the dialog reported no choice";
    std::sort(chosen->begin(), chosen->end());
    EXPECT_EQ(chosen->size(), expected.size());
    EXPECT_EQ(*chosen, expected);
}

INSTANTIATE_TEST_SUITE_P(Choices, OpenFileDialogWin32Test,
                         testing::Values(ChoiceCase{"one_typed_name", FileChoice::TypeNames, 1},
                                         ChoiceCase{"selection_longer_than_the_buffer", FileChoice::SelectAll, 340},
                                         ChoiceCase{"typed_names_longer_than_the_buffer", FileChoice::TypeNames, 340}),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// A name typed without the extension comes back with it, in its own
// characters; a list saved there then opens on Windows.
TEST(SaveFileDialogWin32Test, TypedNameComesBackWithTheExtension) {
    TempFolder temp;
    const std::string folder = temp.MakeFolder("固件-保存");
    const SaveFileRequest request{{FileFilter{"发布列表 (*.zlist)", "*.zlist"}}, "zlist", {}};
    std::optional<std::string> chosen;
    const native_pickers::PickerSeen seen = native_pickers::WhileSaveFileDialogShown(
        [&] { chosen = BackendModalServices().PickSaveFile(nullptr, request); }, folder + "\\发布-😀");
    ASSERT_EQ(seen.failure, "");
    EXPECT_EQ(chosen, std::optional<std::string>(folder + "\\发布-😀.zlist"));
}

// An existing file is chosen only once the operator agreed to replace it:
// "No" keeps the dialog open, "Yes" chooses the file.
TEST(SaveFileDialogWin32Test, AsksBeforeReplacingAFile) {
    TempFolder temp;
    const std::string existing = temp.WriteFile("固件-保存\\发布.zlist", "zandrel-list 1\n");
    const SaveFileRequest request{{FileFilter{"发布列表 (*.zlist)", "*.zlist"}}, "zlist", {}};
    std::optional<std::string> chosen;
    const native_pickers::PickerSeen seen = native_pickers::WhileSaveFileDialogShown(
        [&] { chosen = BackendModalServices().PickSaveFile(nullptr, request); }, existing, {false, true});
    ASSERT_EQ(seen.failure, "");
    EXPECT_EQ(chosen, std::optional<std::string>(existing));
    // Its words are the system's, in the system's language.
    ASSERT_EQ(seen.questions.size(), 2u);
    EXPECT_NE(seen.questions[0], "");
}

// Wine now and then fails to open the picker on a folder it is asked to
// while the picker starts; whether it did is not asserted here.
TEST(FolderPickerWin32Test, ShowsTheTitleAndGivesTheChosenFoldersPathBack) {
    TempFolder temp;
    const std::string folder = temp.MakeFolder("固件-目录");
    std::optional<std::string> chosen;
    const native_pickers::PickerSeen seen = native_pickers::WhileFolderPickerShown(
        [&] {
            chosen = BackendModalServices().PickFolder(nullptr, FolderPickerRequest{"请选择文件夹", true, folder});
        },
        folder);
    ASSERT_EQ(seen.failure, "");
    EXPECT_EQ(chosen, std::optional<std::string>(folder));
    EXPECT_THAT(seen.labels, testing::Contains("请选择文件夹"));
}

// The open-file dialog starts in the folder of the file it is given, that
// file's name proposed; or in the folder it is given.
TEST(OpenFileDialogWin32Test, StartsOnTheGivenPath) {
    TempFolder temp;
    const std::string folder = temp.MakeFolder("镜像-检查");
    const std::string image = temp.WriteFile("镜像-检查/镜像.bin", "x");
    const struct {
        const char* name;
        std::string fileName;
        std::string proposed;
    } cases[] = {
        {"file", image, "镜像.bin"},
        {"folder", folder, ""},
        {"file not there yet", folder + "\\UserApp.bin", "UserApp.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFileRequest request;
        request.filters = {FileFilter{"镜像文件 (*.bin)", "*.bin"}};
        request.fileName = c.fileName;
        std::optional<std::vector<std::string>> chosen;
        const native_pickers::PickerSeen seen = native_pickers::WhileOpenFileDialogStarts(
            [&] { chosen = BackendModalServices().PickOpenFiles(nullptr, request); });
        ASSERT_EQ(seen.failure, "");
        EXPECT_EQ(chosen, std::nullopt);
        EXPECT_EQ(seen.folderShown, folder);
        EXPECT_EQ(seen.nameShown, c.proposed);
    }
}

}  // namespace

}  // namespace zandrel
