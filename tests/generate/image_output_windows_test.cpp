// The image path on Windows: what another program's hold on the image, a
// read-only image and a second run do to a Generate run.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "generate/generate_image.h"
#include "generate/image_output.h"
#include "reader/image_bytes.h"
#include "reader/image_reader.h"

using zandrel::Status;

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct Handle {
    HANDLE handle;
    ~Handle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

class ImageOutputWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("zandrel-output-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "src");
        Write(folder_ / "src" / "a.txt", "alpha\r\nbeta\n");
    }
    void TearDown() override {
        SetFileAttributesA(Image().c_str(), FILE_ATTRIBUTE_NORMAL);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    static void Write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string Image() const { return (folder_ / "UserApp.bin").string(); }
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
    ImageOutput first;
    ASSERT_TRUE(first.Begin(Image()).ok());
    const Status status = GenerateImage(Request());
    ASSERT_FALSE(status.ok());
    EXPECT_THAT(status.message(), HasSubstr("another run is writing the image"));
    EXPECT_TRUE(PathExists(Temporary())) << "the first run's file stays";
    EXPECT_EQ(ReadBytes(Image()), "the older image");
    ASSERT_TRUE(first.Abandon().ok());

    // A leftover that nobody holds is taken over.
    Write(Temporary(), "left over by a run that crashed");
    const Status next = GenerateImage(Request());
    ASSERT_TRUE(next.ok()) << next.message();
    EXPECT_TRUE(InspectBytes(ReadBytes(Image())).sound());
    EXPECT_FALSE(PathExists(Temporary()));
}

}  // namespace
