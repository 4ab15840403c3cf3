/*
 * Runs the folder picker against scripted answers, queued before the call, and checks both the
 * request it makes and the path it gives back. An answer of nullopt, an empty one and one that is
 * too long all give nullopt.
 */
#include <gtest/gtest.h>

#include "dialog_layer/folder_picker.h"
#include "native_path.h"
#include "scripted_modal_services.h"

namespace zandrel {

namespace {

TEST(FolderPickerTest, RequestCarriesTitleFlagsAndInitialFolder) {
    ScriptedModalServices services;
    services.folderAnswers.push_back(NativePath("/srv/固件/pkg"));
    // Expected back unchanged: it names a file and keeps its forward slashes, so the request
    // neither trims nor converts it.
    const std::string initial = "/srv/out/UserApp.bin";
    EXPECT_EQ(BrowseForFolderPath(nullptr, "请选择文件夹", BIF_RETURNONLYFSDIRS, initial), NativePath("/srv/固件/pkg"));

    const FolderPickerRequest& request = services.folderRequests.at(0).request;
    EXPECT_EQ(request.title, "请选择文件夹");
    EXPECT_TRUE(request.fileSystemOnly);
    EXPECT_EQ(request.initialSelection, initial);
}

TEST(FolderPickerTest, WithoutInitialFolderNothingIsPreselected) {
    ScriptedModalServices services;
    services.folderAnswers.push_back(std::nullopt);
    EXPECT_EQ(BrowseForFolderPath(nullptr, "请选择包的目录：", 0), std::nullopt);
    EXPECT_EQ(services.folderRequests.at(0).request.initialSelection, "");
    EXPECT_FALSE(services.folderRequests.at(0).request.fileSystemOnly);
}

TEST(FolderPickerTest, PathThatDoesNotFitFails) {
    ScriptedModalServices services;
    // With its slash this path has MAX_PATH characters, leaving no room for the closing NUL; the
    // next one is a character shorter and just fits.
    const std::string tooLong = "/" + std::string(MAX_PATH - 1, 'd');
    const std::string fits = "/" + std::string(MAX_PATH - 2, 'd');
    services.folderAnswers = {tooLong, fits, std::string()};
    EXPECT_EQ(BrowseForFolderPath(nullptr, "", 0), std::nullopt);
    EXPECT_EQ(BrowseForFolderPath(nullptr, "", 0), fits);
    // An answer that names no folder is none.
    EXPECT_EQ(BrowseForFolderPath(nullptr, "", 0), std::nullopt);
}

}  // namespace

}  // namespace zandrel
