// The image path on Windows: what another program's hold on the image, a
// read-only image and a second run do to a Generate run, and the target of
// a symbolic link read from its reparse data. Links themselves are made by
// image_links_windows.sh: Wine makes none.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "generate/generate_image.h"
#include "generate/image_output.h"
#include "generate/symbolic_link_windows.h"
#include "reader/image_bytes.h"
#include "reader/image_reader.h"

namespace zandrel {

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Closes the handle at the end of the scope, also when a failed ASSERT leaves the test early. It
// must not be copied: both copies would close the same handle.
struct Handle {
    HANDLE handle;
    ~Handle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

class ImageOutputWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time apart. remove_all then
        // clears what an earlier process with the same id may have left.
        folder_ = fs::temp_directory_path() / ("zandrel-output-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "src");
        // Twelve bytes, 5 + 2 + 4 + 1, with both kinds of line end: translating them on the way
        // into the image would change the length the first test looks at.
        Write(folder_ / "src" / "a.txt", "alpha\r\nbeta\n");
    }
    void TearDown() override {
        // Windows does not delete a read-only file, so the attribute goes first. The result is not
        // looked at, since a test may end without an image.
        SetFileAttributesA(Image().c_str(), FILE_ATTRIBUTE_NORMAL);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    static void Write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string Image() const { return (folder_ / "UserApp.bin").string(); }
    // UserApp.bin becomes UserApp.bintmp~, without a dot between. Tests plant a leftover here or
    // look for its absence, so this has to be the name GenerateImage uses.
    std::string Temporary() const { return Image() + "tmp~"; }

    GenerateRequest Request() const {
        GenerateRequest request;
        request.imagePath = Image();
        request.versionText = "1.2.3.4";
        request.versionNumbers = {1, 2, 3, 4};
        request.entries = {{(folder_ / "src" / "a.txt").string(), "a.txt", SourceKind::File}};
        return request;
    }

    // After a failure the older image is there, whole, and no temporary file.
    void ExpectRefused(const std::string& reason) {
        // Needs "the older image" in place beforehand. An ASSERT that fails here returns from this
        // helper only; the calling test goes on.
        const Status status = GenerateImage(Request());
        ASSERT_FALSE(status.ok());
        EXPECT_THAT(status.message(), HasSubstr(reason));
        EXPECT_EQ(ReadBytes(Image()), "the older image");
        EXPECT_FALSE(PathExists(Temporary()));
    }

    fs::path folder_;
};

TEST_F(ImageOutputWindowsTest, ImageIsWrittenInBinaryModeAndReplacesTheOlderOne) {
    Write(Image(), "the older image");
    const Status status = GenerateImage(Request());
    ASSERT_TRUE(status.ok()) << status.message();
    const ImageReport report = InspectBytes(ReadBytes(Image()));
    EXPECT_TRUE(report.sound()) << ::testing::PrintToString(UnpassedCheckNames(report));
    ASSERT_EQ(report.payload.entries.size(), 2u);
    EXPECT_EQ(report.payload.entries[1].size, 12);  // line ends untouched
    EXPECT_FALSE(PathExists(Temporary()));
}

TEST_F(ImageOutputWindowsTest, ImageHeldOpenWithoutSharingFailsWithTheSystemsReason) {
    Write(Image(), "the older image");
    // Share mode 0 makes any other open of the image fail until the handle is closed. That holds
    // for the test's own reads too, so ExpectRefused, which reads the image back, cannot be used
    // here.
    const Handle held{CreateFileA(Image().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)};
    ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
    const Status status = GenerateImage(Request());
    ASSERT_FALSE(status.ok());
    EXPECT_THAT(status.message(), HasSubstr("\"" + Image() + "\""));
    EXPECT_FALSE(PathExists(Temporary()));
}

TEST_F(ImageOutputWindowsTest, ReadOnlyImageFailsWithTheSystemsReason) {
    Write(Image(), "the older image");
    ASSERT_TRUE(SetFileAttributesA(Image().c_str(), FILE_ATTRIBUTE_READONLY));
    ExpectRefused("cannot open the image file \"" + Image() + "\" for writing: ");
}

TEST_F(ImageOutputWindowsTest, SecondRunFailsWhileTheFirstHoldsTheImagePath) {
    Write(Image(), "the older image");
    // Begin alone takes hold of the path: the temporary file exists from then on, while the image
    // keeps its old bytes until the output is finished.
    ImageOutput first;
    ASSERT_TRUE(first.Begin(Image()).ok());
    const Status status = GenerateImage(Request());
    ASSERT_FALSE(status.ok());
    EXPECT_THAT(status.message(), HasSubstr("another run is writing the image"));
    EXPECT_TRUE(PathExists(Temporary())) << "the first run's file stays";
    EXPECT_EQ(ReadBytes(Image()), "the older image");
    ASSERT_TRUE(first.Abandon().ok());

    // A leftover that nobody holds is removed and the run writes a file of its own.
    Write(Temporary(), "left over by a run that crashed");
    const Status next = GenerateImage(Request());
    ASSERT_TRUE(next.ok()) << next.message();
    EXPECT_TRUE(InspectBytes(ReadBytes(Image())).sound());
    EXPECT_FALSE(PathExists(Temporary()));
}

// A leftover the run cannot remove, as another program's or a read-only
// one, fails the run, naming it; neither it nor the image is touched.
TEST_F(ImageOutputWindowsTest, LeftoverThatCannotBeRemovedFailsTheRunNamingIt) {
    Write(Image(), "the older image");
    Write(Temporary(), "someone else's");
    {
        // Sharing for reading only keeps others from opening the file to write or delete, so the
        // run already fails at opening the leftover. The inner scope closes the handle before the
        // read-only half begins.
        const Handle held{
            CreateFileA(Temporary().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)};
        ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
        const Status status = GenerateImage(Request());
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.facts().kind, FailureKind::LeftoverTemporary);
        EXPECT_THAT(status.message(), HasSubstr("cannot open the leftover temporary file \"" + Temporary() + "\": "));
    }
    // Nobody holds the file now, and the failure moves one step on: the leftover opens, but the
    // attribute keeps it from being removed. Hence another message with the same kind.
    ASSERT_TRUE(SetFileAttributesA(Temporary().c_str(), FILE_ATTRIBUTE_READONLY));
    const Status status = GenerateImage(Request());
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.facts().kind, FailureKind::LeftoverTemporary);
    EXPECT_THAT(status.message(), HasSubstr("cannot remove the leftover temporary file \"" + Temporary() + "\": "));
    // TearDown resets the attribute of the image alone, so this file has to be made deletable
    // here.
    SetFileAttributesA(Temporary().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadBytes(Temporary()), "someone else's");
    EXPECT_EQ(ReadBytes(Image()), "the older image");
}

// A symbolic link's reparse data as FSCTL_GET_REPARSE_POINT gives it:
// tag, data length, reserved, the substitute and print names' offsets and
// lengths in bytes, flags, then both names, all little-endian.
std::vector<unsigned char> LinkData(const std::wstring& substitute, const std::wstring& print, std::uint32_t flags,
                                    std::uint32_t tag = IO_REPARSE_TAG_SYMLINK) {
    std::vector<unsigned char> data;
    const auto put = [&data](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) data.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    const auto substituteBytes = static_cast<std::uint32_t>(substitute.size() * 2);
    const auto printBytes = static_cast<std::uint32_t>(print.size() * 2);
    put(tag, 4);
    put(12 + substituteBytes + printBytes, 2);
    put(0, 2);
    put(0, 2);
    put(substituteBytes, 2);
    // Offsets count from the start of the name area, so the print name begins where the substitute
    // name ends.
    put(substituteBytes, 2);
    put(printBytes, 2);
    put(flags, 4);
    for (const wchar_t unit : substitute + print) put(static_cast<std::uint32_t>(unit), 2);
    return data;
}

constexpr std::uint32_t kRelative = 1;  // SYMLINK_FLAG_RELATIVE

// An empty target means that the data names no file. The name becomes part of the test's name, so
// it must be unique and hold only letters, digits and underscores.
struct LinkCase {
    const char* name;
    std::vector<unsigned char> data;
    std::optional<std::wstring> target;
};

class SymbolicLinkTargetTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SymbolicLinkTargetTest, NamesTheFileTheLinkLeadsTo) {
    // The second argument is the link's own path. A relative target is joined to its folder, here
    // C:\out, and a .. stays in the result unresolved.
    EXPECT_EQ(SymbolicLinkTarget(GetParam().data, L"C:\\out\\UserApp.bin"), GetParam().target);
}

// Drops the last UTF-16 unit while the length fields still count it: 44 bytes become 42. The data
// must hold at least two bytes.
std::vector<unsigned char> CutShort(std::vector<unsigned char> data) {
    data.resize(data.size() - 2);
    return data;
}

INSTANTIATE_TEST_SUITE_P(
    Links, SymbolicLinkTargetTest,
    ::testing::Values(
        LinkCase{"relative_beside_the_link", LinkData(L"UserApp-1.bin", L"UserApp-1.bin", kRelative),
                 L"C:\\out\\UserApp-1.bin"},
        LinkCase{"relative_into_another_folder", LinkData(L"..\\images\\a.bin", L"..\\images\\a.bin", kRelative),
                 L"C:\\out\\..\\images\\a.bin"},
        LinkCase{"absolute", LinkData(L"\\??\\D:\\images\\a.bin", L"D:\\images\\a.bin", 0), L"D:\\images\\a.bin"},
        LinkCase{"absolute_on_a_share", LinkData(L"\\??\\UNC\\server\\share\\a.bin", L"\\\\server\\share\\a.bin", 0),
                 L"\\\\server\\share\\a.bin"},
        LinkCase{"junction_names_no_file", LinkData(L"\\??\\D:\\images", L"D:\\images", 0, IO_REPARSE_TAG_MOUNT_POINT),
                 std::nullopt},
        LinkCase{"cut_short", CutShort(LinkData(L"\\??\\D:\\a.bin", L"", 0)), std::nullopt},
        LinkCase{"no_name", LinkData(L"", L"", kRelative), std::nullopt}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace zandrel
