/*
 * Checks how CFileDialog hands back chosen files, with the choice supplied by
 * ScriptedModalServices instead of a user. Results come out by two routes: the position walk,
 * which yields full paths, and the caller's buffer, which packs them as null-separated text. The
 * parameterised test compares both for one choice and also checks the request that the dialog
 * passed on. The answer must be queued before DoModal.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_dialog.h"
#include "scripted_modal_services.h"

namespace {

using Paths = std::vector<std::string>;
using namespace std::string_literals;

struct ChoiceCase {
    const char* name;
    Paths chosen;
    int capacity;
    std::string buffer;  // what the caller's buffer holds afterwards
};

class FileDialogChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(FileDialogChoiceTest, ReportsEveryChosenFileInOrder) {
    const ChoiceCase& c = GetParam();
    ScriptedModalServices services;
    services.fileAnswers.push_back(c.chosen);
    // Eight spare bytes beyond the stated capacity, filled with 'x', make a write past the end
    // visible without leaving the vector.
    std::vector<char> result(c.capacity + 8, 'x');
    CFileDialog dialog(true, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT,
                       "All Files (*.*)|*.*||");
    dialog.m_ofn.lpstrFile = result.data();
    dialog.m_ofn.nMaxFile = c.capacity;
    // An empty string in the buffer means no file name is proposed, and it is also the content
    // expected when the choice does not fit.
    result[0] = '\0';
    ASSERT_EQ(dialog.DoModal(), INT_PTR{IDOK});

    Paths reported;
    // GetNextPathName advances the position itself and sets it to null after the last file, so the
    // loop header has no step.
    for (POSITION position = dialog.GetStartPosition(); position != nullptr;) {
        reported.push_back(dialog.GetNextPathName(position));
    }
    EXPECT_EQ(reported, c.chosen);
    // The length is given explicitly because the expected text contains nulls, at which a plain C
    // string comparison would stop.
    EXPECT_EQ(std::string(result.data(), c.buffer.size()), c.buffer);
    EXPECT_EQ(result[c.capacity], 'x');  // nothing written past the capacity

    ASSERT_EQ(services.fileRequests.size(), std::size_t{1});
    const OpenFileRequest& request = services.fileRequests.front();
    EXPECT_TRUE(request.allowMultiSelect);
    ASSERT_EQ(request.filters.size(), std::size_t{1});
    EXPECT_EQ(request.filters[0].name, "All Files (*.*)");
    EXPECT_EQ(request.filters[0].patterns, "*.*");
}

// Several files are stored as the folder, then the names, a null after each, and one more null to
// close. For /srv/a and /srv/b that is 5 + 2 + 2 + 1 = 10 bytes, so capacities 10 and 9 sit on
// either side of the limit. Files from different folders keep their whole paths behind the folder
// "/".
INSTANTIATE_TEST_SUITE_P(
    Choices, FileDialogChoiceTest,
    testing::Values(ChoiceCase{"one_file", {"/srv/a.bin"}, 100, "/srv/a.bin\0\0"s},
                    ChoiceCase{"several_files_dialog_order", {"/srv/c", "/srv/a", "/srv/b"}, 100,
                               "/srv\0c\0a\0b\0\0"s},
                    ChoiceCase{"files_in_the_root", {"/a", "/b"}, 100, "/\0a\0b\0\0"s},
                    ChoiceCase{"files_from_two_folders", {"/x/a", "/y/b"}, 100, "/\0/x/a\0/y/b\0\0"s},
                    ChoiceCase{"exactly_fits", {"/srv/a", "/srv/b"}, 10, "/srv\0a\0b\0\0"s},
                    // A choice larger than the buffer still reports every
                    // file; the caller's buffer stays as it was.
                    ChoiceCase{"does_not_fit", {"/srv/a", "/srv/b"}, 9, "\0"s}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(FileDialogTest, CancelReportsNothing) {
    ScriptedModalServices services;
    services.fileAnswers.push_back(std::nullopt);
    char buffer[16] = "";
    CFileDialog dialog(true);
    dialog.m_ofn.lpstrFile = buffer;
    dialog.m_ofn.nMaxFile = sizeof(buffer);
    EXPECT_EQ(dialog.DoModal(), INT_PTR{IDCANCEL});
    // A null start position means that a caller's walk over the files ends before its first step.
    EXPECT_EQ(dialog.GetStartPosition(), nullptr);
    EXPECT_FALSE(services.fileRequests.front().allowMultiSelect);
}

}  // namespace
