#include "payload/entry_path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zandrel {

namespace {

using Kind = EntryPathIndex::ClashKind;

TEST(EntryPathTest, NamesGiveThePathTheyUnpackTo) {
    struct Case {
        std::string name;
        std::string path;
    };
    const Case cases[] = {
        {"a", "a"},
        {"./a", "a"},
        {".//a", "a"},
        {"./x/../a", "a"},
        {"/a", "a"},
        {"//a/", "a"},
        {"a/b/./c/", "a/b/c"},
        {"./user_ver", "user_ver"},
        {"user_ver", "user_ver"},
        {".", ""},
        {"./", ""},
        {"", ""},
        {"/", ""},
        {"a/..", ""},
        {"../a", "../a"},
        {"a/../../b", "../b"},
        {"..x/.a", "..x/.a"},
        // Bytes as they are: case and anything not "/" stay.
        {"A", "A"},
        {"a\\b", "a\\b"},
        {"固件/数据.bin", "固件/数据.bin"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(UnpackedPath(test.name), test.path);
        // The shortcut never says yes wrongly; for ".." it leaves the answer to UnpackedPath.
        EXPECT_EQ(IsUnpackedPath(test.name), test.name == test.path && test.name != "../a");
    }
}

struct Added {
    std::string name;
    bool folder = false;
};

// Adds the names in order; the clashes found, as "later:earlier:kind:path".
std::vector<std::string> Clashes(const std::vector<Added>& names) {
    EntryPathIndex index;
    std::vector<std::string> found;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (const auto clash = index.Add(names[i].name, names[i].folder, i)) {
            const char* kind = clash->kind == Kind::SamePath            ? "same"
                               : clash->kind == Kind::LaterBelowEarlier ? "below-earlier"
                                                                        : "below-later";
            found.push_back(std::to_string(i) + ":" + std::to_string(clash->earlier) + ":" + kind + ":" + clash->path);
        }
    }
    return found;
}

TEST(EntryPathIndexTest, FindsEntriesThatUnpackOntoOneAnother) {
    using ::testing::ElementsAre;
    using ::testing::IsEmpty;
    EXPECT_THAT(Clashes({{"./user_ver"}, {"user_ver"}}), ElementsAre("1:0:same:user_ver"));
    EXPECT_THAT(Clashes({{"./user_ver"}, {"./user_ver"}}), ElementsAre("1:0:same:user_ver"));
    EXPECT_THAT(Clashes({{"./user_ver"}, {"/user_ver"}}), ElementsAre("1:0:same:user_ver"));
    EXPECT_THAT(Clashes({{"./user_ver"}, {"x/../user_ver"}}), ElementsAre("1:0:same:user_ver"));
    EXPECT_THAT(Clashes({{"./user_ver"}, {"user_ver/a"}}), ElementsAre("1:0:below-earlier:user_ver"));
    EXPECT_THAT(Clashes({{"./user_ver"}, {"user_ver", true}}), ElementsAre("1:0:same:user_ver"));
    EXPECT_THAT(Clashes({{"a"}, {"b"}, {".//a"}}), ElementsAre("2:0:same:a"));
    EXPECT_THAT(Clashes({{"d/x/a"}, {"d/x/a/b/c"}}), ElementsAre("1:0:below-earlier:d/x/a"));
    EXPECT_THAT(Clashes({{"d/x/a/b/c"}, {"d/x/e"}, {"d/x/a"}}), ElementsAre("2:0:below-later:d/x/a"));
    EXPECT_THAT(Clashes({{"pkg", true}, {"pkg"}}), ElementsAre("1:0:same:pkg"));
    EXPECT_THAT(Clashes({{"pkg"}, {"pkg/", true}}), ElementsAre("1:0:same:pkg"));
    // Only the first clash of an entry is told.
    EXPECT_THAT(Clashes({{"a"}, {"a/b"}, {"a/b"}}), ElementsAre("1:0:below-earlier:a", "2:1:same:a/b"));

    // A folder may be needed or named any number of times.
    EXPECT_THAT(Clashes({{"pkg", true}, {"pkg/a"}, {"./pkg/", true}, {"pkg/b"}, {"pkg/sub/c"}}), IsEmpty());
    // Exact bytes: the device tells case apart.
    EXPECT_THAT(Clashes({{"./user_ver"}, {"USER_VER"}, {"user_ver.txt"}, {"a"}, {"A"}, {"a.b"}, {"a..b"}}), IsEmpty());
    // Names that land on the folder itself clash with nothing here.
    EXPECT_THAT(Clashes({{"."}, {""}, {"./"}, {"a"}}), IsEmpty());
}

// A tree of a million files is checked in one pass; each name is looked up a
// few times, never compared with the others one by one.
TEST(EntryPathIndexTest, AMillionEntriesInOnePass) {
    std::vector<std::string> names;
    names.reserve(1'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
        names.push_back("firmware/" + std::to_string(i % 1000) + "/part-" + std::to_string(i) + ".bin");
    }
    EntryPathIndex index;
    index.Reserve(names.size() + 1);
    EXPECT_FALSE(index.Add("./user_ver", false, 0));
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_FALSE(index.Add(names[i], false, i + 1)) << names[i];
    }
    const auto clash = index.Add("./firmware/999/part-999999.bin", false, names.size() + 1);
    ASSERT_TRUE(clash);
    EXPECT_EQ(clash->earlier, names.size());
}

}  // namespace

}  // namespace zandrel
