#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_layer/file_dialog.h"
#include "native_path.h"
#include "scripted_modal_services.h"

namespace zandrel {

namespace {

using Paths = std::vector<std::string>;
using namespace std::string_literals;

// Stands in the buffer's first place, where the folder goes, when the
// files come from several folders.
const char* const kSeveralFolders = "<several folders>";

struct ChoiceCase {
    const char* name;
    Paths chosen;  // written with "/", chosen in the system's form
    Paths packed;  // the strings of the buffer's form of the choice
    int spare;     // capacity beyond what the choice takes; negative: too small
};

// The buffer's bytes: each string and its NUL, then one more NUL.
std::string PackedBytes(const Paths& packed) {
    std::string bytes;
    for (const std::string& piece : packed) {
        if (piece == kSeveralFolders) {
            bytes += std::string(1, NativePath("/").back());
        } else {
            bytes += piece.front() == '/' ? NativePath(piece) : piece;
        }
        bytes.push_back('\0');
    }
    bytes.push_back('\0');
    return bytes;
}

class FileDialogChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(FileDialogChoiceTest, ReportsEveryChosenFileInOrder) {
    const ChoiceCase& c = GetParam();
    Paths chosen;
    for (const std::string& path : c.chosen) {
        chosen.push_back(NativePath(path));
    }
    const std::string packed = PackedBytes(c.packed);
    const int capacity = static_cast<int>(packed.size()) + c.spare;
    // A choice larger than the buffer still reports every file; the
    // caller's buffer stays as it was.
    const std::string buffer = c.spare >= 0 ? packed : "\0"s;

    ScriptedModalServices services;
    services.fileAnswers.push_back(chosen);
    std::vector<char> result(capacity + 8, 'x');
    CFileDialog dialog(true, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT,
                       "All Files (*.*)|*.*||");
    dialog.m_ofn.lpstrFile = result.data();
    dialog.m_ofn.nMaxFile = capacity;
    result[0] = '\0';
    ASSERT_EQ(dialog.DoModal(), INT_PTR{IDOK});

    Paths reported;
    for (POSITION position = dialog.GetStartPosition(); position != nullptr;) {
        reported.push_back(dialog.GetNextPathName(position));
    }
    EXPECT_EQ(reported, chosen);
    EXPECT_EQ(std::string(result.data(), buffer.size()), buffer);
    EXPECT_EQ(result[capacity], 'x');  // nothing written past the capacity

    ASSERT_EQ(services.fileRequests.size(), std::size_t{1});
    const OpenFileRequest& request = services.fileRequests.front();
    EXPECT_TRUE(request.allowMultiSelect);
    EXPECT_EQ(request.flags, DWORD{0x206});  // the caller's flags as given
    EXPECT_EQ(request.bufferSize, static_cast<DWORD>(capacity));
    ASSERT_EQ(request.filters.size(), std::size_t{1});
    EXPECT_EQ(request.filters[0].name, "All Files (*.*)");
    EXPECT_EQ(request.filters[0].patterns, "*.*");
}

INSTANTIATE_TEST_SUITE_P(
    Choices, FileDialogChoiceTest,
    testing::Values(ChoiceCase{"one_file", {"/srv/a.bin"}, {"/srv/a.bin"}, 90},
                    ChoiceCase{
                        "several_files_dialog_order", {"/srv/c", "/srv/a", "/srv/b"}, {"/srv", "c", "a", "b"}, 88},
                    ChoiceCase{"files_in_the_root", {"/a", "/b"}, {"/", "a", "b"}, 93},
                    ChoiceCase{"files_from_two_folders", {"/x/a", "/y/b"}, {kSeveralFolders, "/x/a", "/y/b"}, 87},
                    ChoiceCase{"exactly_fits", {"/srv/a", "/srv/b"}, {"/srv", "a", "b"}, 0},
                    ChoiceCase{"does_not_fit", {"/srv/a", "/srv/b"}, {"/srv", "a", "b"}, -1}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(FileDialogTest, CancelReportsNothing) {
    ScriptedModalServices services;
    services.fileAnswers.push_back(std::nullopt);
    char buffer[16] = "";
    CFileDialog dialog(true);
    dialog.m_ofn.lpstrFile = buffer;
    dialog.m_ofn.nMaxFile = sizeof(buffer);
    EXPECT_EQ(dialog.DoModal(), INT_PTR{IDCANCEL});
    EXPECT_EQ(dialog.GetStartPosition(), nullptr);
    EXPECT_FALSE(services.fileRequests.front().allowMultiSelect);
}

// The save-file dialog asks the services for one path, with the filter, the
// extension and the proposed name the caller gave; a cancel is IDCANCEL.
TEST(FileDialogSaveTest, AsksForOnePath) {
    ScriptedModalServices services;
    services.saveFileAnswers = {NativePath("/out/发布.zlist"), std::nullopt};
    CFileDialog dialog(false, "zlist", "发布", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "发布列表 (*.zlist)|*.zlist|所有文件 (*.*)|*.*||");
    EXPECT_EQ(dialog.GetPathName(), "");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), NativePath("/out/发布.zlist"));
    ASSERT_EQ(services.saveFileRequests.size(), std::size_t{1});
    const SaveFileRequest& request = services.saveFileRequests[0];
    ASSERT_EQ(request.filters.size(), std::size_t{2});
    EXPECT_EQ(request.filters[0].name, "发布列表 (*.zlist)");
    EXPECT_EQ(request.filters[0].patterns, "*.zlist");
    EXPECT_EQ(request.defaultExtension, "zlist");
    EXPECT_EQ(request.fileName, "发布");
    EXPECT_TRUE(services.fileRequests.empty());  // never the open-file dialog

    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetPathName(), "");
}

}  // namespace

}  // namespace zandrel
