/*
 * Exercises the shell-style folder picker from the BROWSEINFOA request to the path of the chosen
 * folder. SHBrowseForFolderA runs the callback, which may preselect a folder, and returns an item
 * list built from the scripted answer. SHGetPathFromIDListA turns that list into a path, after
 * which the caller frees it.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "platform/folder_picker.h"
#include "native_path.h"
#include "scripted_modal_services.h"

namespace {

int SelectFromData(FolderPickerWindow* picker, UINT message, LPARAM, LPARAM data) {
    // The selection can be sent only once the picker reports that it is initialised. The 1 says
    // that data is a path string rather than an item list.
    if (message == BFFM_INITIALIZED) {
        SendMessageA(picker, BFFM_SETSELECTIONA, 1, data);
    }
    return 0;
}

// The item list belongs to the caller and has to go back to the shell's allocator, not to delete
// or free. The allocator is itself reference counted, hence the Release.
void FreeList(PIDLIST_ABSOLUTE list) {
    IMalloc* allocator = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetMalloc(&allocator)));
    allocator->Free(list);
    allocator->Release();
}

TEST(FolderPickerTest, CallbackPreselectsAndAnswerConverts) {
    ScriptedModalServices services;
    services.folderAnswers.push_back(NativePath("/srv/固件/pkg"));
    std::vector<char> buffer(MAX_PATH, '\0');
    const std::string initial = "/srv/out/UserApp.bin";
    BROWSEINFOA info;
    info.pszDisplayName = buffer.data();
    info.lpszTitle = "请选择文件夹";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = SelectFromData;
    // Only the pointer is passed, so the string must outlive the SHBrowseForFolderA call.
    info.lParam = reinterpret_cast<LPARAM>(initial.c_str());
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::string(buffer.data()), "pkg");  // the display name

    const FolderPickerRequest& request = services.folderRequests.at(0).request;
    EXPECT_EQ(request.title, "请选择文件夹");
    EXPECT_TRUE(request.fileSystemOnly);
    EXPECT_EQ(request.initialSelection, initial);

    // Reuses the buffer that held the display name, so that name has to be checked first.
    EXPECT_TRUE(SHGetPathFromIDListA(list, buffer.data()));
    EXPECT_EQ(std::string(buffer.data()), NativePath("/srv/固件/pkg"));
    FreeList(list);
}

TEST(FolderPickerTest, WithoutCallbackNothingIsPreselected) {
    ScriptedModalServices services;
    services.folderAnswers.push_back(std::nullopt);
    BROWSEINFOA info;
    EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);
    EXPECT_EQ(services.folderRequests.at(0).request.initialSelection, "");
    EXPECT_FALSE(services.folderRequests.at(0).request.fileSystemOnly);
}

TEST(FolderPickerTest, PathThatDoesNotFitFails) {
    ScriptedModalServices services;
    // This path has MAX_PATH characters, leaving no room for the terminating null. The next one is
    // a character shorter and fills the buffer exactly.
    services.folderAnswers.push_back("/" + std::string(MAX_PATH - 1, 'd'));
    services.folderAnswers.push_back("/" + std::string(MAX_PATH - 2, 'd'));
    std::vector<char> buffer(MAX_PATH, 'x');
    BROWSEINFOA info;
    info.pszDisplayName = buffer.data();

    PIDLIST_ABSOLUTE tooLong = SHBrowseForFolderA(&info);
    EXPECT_FALSE(SHGetPathFromIDListA(tooLong, buffer.data()));
    // On failure the buffer becomes an empty string, not a truncated path.
    EXPECT_EQ(buffer[0], '\0');
    FreeList(tooLong);

    PIDLIST_ABSOLUTE fits = SHBrowseForFolderA(&info);
    EXPECT_TRUE(SHGetPathFromIDListA(fits, buffer.data()));
    EXPECT_EQ(std::strlen(buffer.data()), std::size_t(MAX_PATH - 1));
    FreeList(fits);
}

}  // namespace
