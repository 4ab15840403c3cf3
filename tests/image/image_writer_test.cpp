/*
 * Tests the two ways to make an image: BuildImage, which fills a buffer that ImageBufferSize has
 * measured, and ImageStream, which takes the payload in pieces and yields the trailer and then the
 * header. Expected bytes are written out here at fixed offsets, and the streamed image is held
 * against the built one. The refusal tests check the message and what is left in the buffer. A
 * build refused before the payload is open leaves the buffer as it was; one that fails later
 * leaves a header of zeros, so that the buffer cannot pass for an image.
 */
#include "image/image_writer.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "image/crc32.h"
#include "image/image_stream.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

using ::testing::Each;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

using Bytes = std::vector<std::uint8_t>;
using Version = std::array<std::int32_t, 4>;

class ImageWriterTest : public ::testing::Test {
protected:
    // Going through u8string makes the path be read as UTF-8; a plain string would be taken in the
    // system's code page on Windows.
    void SetUp() override { dir_ = std::u8string(folder_.path().begin(), folder_.path().end()); }

    // A file of the same name is overwritten, which lets the loops below use one name for all
    // their cases. The stream is closed on return, so the writer finds the whole payload.
    std::string WritePayload(const std::string& name, const Bytes& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(out.good()) << path;
        return path;
    }

    static ImageInfo MakeInfo(const std::string& path, const Version& version = {0, 0, 0, 0}) {
        ImageInfo info{};
        std::copy(version.begin(), version.end(), info.version);
        EXPECT_LT(path.size(), sizeof info.payloadPath);
        // Copies at most one byte less than the field holds. The rest of info is zero already, so
        // the path stays terminated.
        std::strncpy(info.payloadPath, path.c_str(), sizeof info.payloadPath - 1);
        return info;
    }

    // Builds the image the way the Generate command does: measure, allocate, build.
    static Bytes BuildFromFile(const ImageInfo& info) {
        std::string error;
        const std::int32_t size = ImageBufferSize(info.payloadPath, &error);
        EXPECT_GT(size, 0) << error;
        // EXPECT_GT does not stop the helper, and a size of -1 would turn into an enormous buffer
        // when cast.
        if (size <= 0) {
            return {};
        }
        // The filler is not zero, so a reserved byte that the writer forgets to clear shows up in
        // the comparison with the expected image.
        Bytes buffer(static_cast<std::size_t>(size), 0xAB);
        const std::int32_t length = BuildImage(info, buffer.data(), buffer.size(), &error);
        EXPECT_EQ(length, size) << error;
        return buffer;
    }

    // After a failure the header holds nothing, above all no magic.
    static void ExpectNoImage(const Bytes& buffer) {
        // Keeps the slice below inside the buffer. Only the header is looked at; payload bytes may
        // already have been written behind it.
        ASSERT_GE(buffer.size(), kImageHeaderSize);
        EXPECT_THAT(Bytes(buffer.begin(), buffer.begin() + kImageHeaderSize), Each(0));
    }

    TempFolder folder_;

    std::filesystem::path dir_;
};

// Overwrites bytes in place and never grows the image: offset plus the number of bytes must lie
// within it.
void Put(Bytes& image, std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
}

// High byte first: 195 is written as 00 00 00 C3. Spelled out here rather than taken from
// base/byte_order.h, so a mistake there cannot cancel itself out.
void PutBigEndian(Bytes& image, std::size_t offset, std::uint32_t value) {
    Put(image, offset,
        {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
         static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

// The checksums are given in the order they have in the image, high byte first: {0xE5, 0x5E, 0x8E,
// 0x20} is the value 0xE55E8E20.
struct WorkedExample {
    const char* name;
    Bytes payload;
    Version version;
    std::array<std::uint8_t, 4> headerCrc;
    std::array<std::uint8_t, 4> dataCrc;
};

// The expected image written out field by field at the documented offsets,
// independent of the writer's own layout constants.
Bytes ExpectedImage(const WorkedExample& example) {
    const std::size_t n = example.payload.size();
    // A header of 188 bytes, the payload and a trailer of 4: "abc" makes 188 + 3 + 4 = 195.
    // Starting from zeros sets the reserved bytes.
    Bytes image(188 + n + 4, 0);
    Put(image, 0, {0x27, 0x05, 0x20, 0x11});
    Put(image, 4, {example.headerCrc[0], example.headerCrc[1], example.headerCrc[2], example.headerCrc[3]});
    Put(image, 8, {example.dataCrc[0], example.dataCrc[1], example.dataCrc[2], example.dataCrc[3]});
    Put(image, 12, {0x64});
    PutBigEndian(image, 20, static_cast<std::uint32_t>(n));
    // The data length counts the trailer too: for "abc" offset 20 holds 3 and this field 7.
    PutBigEndian(image, 44, static_cast<std::uint32_t>(n + 4));
    for (std::size_t i = 0; i < 4; ++i) {
        PutBigEndian(image, 48 + 4 * i, static_cast<std::uint32_t>(example.version[i]));
    }
    std::copy(example.payload.begin(), example.payload.end(), image.begin() + 188);
    Put(image, 188 + n, {0x27, 0x05, 0x20, 0x11});
    return image;
}

TEST_F(ImageWriterTest, WorkedExamplesReproduceByteForByte) {
    // The first two examples share their data CRC, as the version is in the header only and
    // changes just the header's CRC. With an empty payload the data CRC is that of the four
    // trailer bytes alone.
    const WorkedExample examples[] = {
        {"abc, version 1.2.3.4", {'a', 'b', 'c'}, {1, 2, 3, 4}, {0x23, 0x37, 0xDC, 0x0A}, {0xEF, 0x19, 0x6A, 0xDF}},
        {"abc, version zeros", {'a', 'b', 'c'}, {0, 0, 0, 0}, {0xDE, 0xCF, 0xC4, 0x5F}, {0xEF, 0x19, 0x6A, 0xDF}},
        {"empty payload", {}, {0, 0, 0, 0}, {0xCA, 0x45, 0xD7, 0x47}, {0xE5, 0x5E, 0x8E, 0x20}},
    };
    for (const WorkedExample& example : examples) {
        SCOPED_TRACE(example.name);
        const std::string path = WritePayload("payload", example.payload);
        EXPECT_EQ(ImageBufferSize(path.c_str()), static_cast<std::int32_t>(example.payload.size() + 192));
        EXPECT_THAT(BuildFromFile(MakeInfo(path, example.version)), ElementsAreArray(ExpectedImage(example)));
    }
}

TEST_F(ImageWriterTest, NegativeAndExtremeVersionsStoredInTwosComplement) {
    const std::string path = WritePayload("payload", {'a', 'b', 'c'});
    const Bytes image = BuildFromFile(MakeInfo(path, {-1, INT32_MIN, INT32_MAX, 0}));
    // The slice below needs these bytes to be there, and "abc" plus 192 gives 195.
    ASSERT_EQ(image.size(), 195u);
    EXPECT_THAT(Bytes(image.begin() + 48, image.begin() + 64),
                ElementsAreArray(
                    {0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}));
}

// Verifies a larger image the way a reader would: both CRCs recomputed from
// the bytes, the header's with its own field zeroed.
TEST_F(ImageWriterTest, ChecksumsVerifyLikeAReader) {
    std::mt19937 generator(7);
    Bytes payload(100 * 1024 + 3);
    for (auto& byte : payload) {
        byte = static_cast<std::uint8_t>(generator());
    }
    const std::string path = WritePayload("payload.tar.gz", payload);
    const Bytes image = BuildFromFile(MakeInfo(path, {1, 0, 0, 7}));
    ASSERT_EQ(image.size(), payload.size() + 192);

    Bytes header(image.begin(), image.begin() + 188);
    // Only bytes 4 to 7 are cleared. The data CRC in bytes 8 to 11 is covered by the header's, so
    // a writer has to store it before it computes the header CRC.
    std::fill(header.begin() + 4, header.begin() + 8, 0);
    EXPECT_EQ(LoadBigEndian32(&image[4]), Crc32(header.data(), 188));
    EXPECT_EQ(LoadBigEndian32(&image[8]), Crc32(&image[188], static_cast<std::uint32_t>(payload.size() + 4)));
    EXPECT_EQ(LoadBigEndian32(&image[20]), payload.size());
    EXPECT_EQ(LoadBigEndian32(&image[44]), payload.size() + 4);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), image.begin() + 188));
    // The trailer is 27 05 20 11 in the image; read low byte first, that is 0x11200527, the form
    // kImageMagic has.
    EXPECT_EQ(LoadLittleEndian32(&image[188 + payload.size()]), kImageMagic);
}

// The image a stream makes of `payload`, given in pieces of `piece` bytes.
Bytes StreamedImage(const Bytes& payload, std::size_t piece, const Version& version) {
    ImageStream stream;
    // Leaves room for the header, which can only be made last: its lengths and CRCs depend on the
    // whole payload.
    Bytes image(kImageHeaderSize, 0);
    // A piece of 0 would never advance. The last piece is cut to what is left: 10 bytes in pieces
    // of 7 go in as 7 and 3.
    for (std::size_t at = 0; at < payload.size(); at += piece) {
        const std::size_t length = std::min(piece, payload.size() - at);
        EXPECT_TRUE(stream.Add(payload.data() + at, length));
        image.insert(image.end(), payload.begin() + static_cast<std::ptrdiff_t>(at),
                     payload.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    // Close comes after the last Add and before MakeHeader, because the trailer is part of the
    // data that the header's CRC and length describe.
    const ImageStream::Trailer trailer = stream.Close();
    image.insert(image.end(), trailer.begin(), trailer.end());
    std::int32_t numbers[kVersionCount];
    std::copy(version.begin(), version.end(), numbers);
    const ImageStream::Header header = stream.MakeHeader(numbers);
    std::copy(header.begin(), header.end(), image.begin());
    EXPECT_EQ(stream.imageLength(), static_cast<std::int32_t>(image.size()));
    EXPECT_EQ(stream.dataCrc(), LoadBigEndian32(&image[kDataCrcOffset]));
    return image;
}

// Written front to back, the image is the one built whole from the same
// payload, however the payload arrives.
TEST_F(ImageWriterTest, StreamedImageEqualsTheBuiltOne) {
    std::mt19937 generator(11);
    Bytes random(3 * 1024 * 1024 + 17);
    for (auto& byte : random) byte = static_cast<std::uint8_t>(generator());
    Bytes text;
    while (text.size() < 1024 * 1024) text.insert(text.end(), {'l', 'o', 'g', ' ', '4', '2', '\n'});
    const struct {
        const char* name;
        Bytes payload;
        Version version;
    } cases[] = {
        {"empty", {}, {0, 0, 0, 0}},
        {"one byte", {0x1f}, {1, 2, 3, 4}},
        {"text", text, {-1, INT32_MIN, INT32_MAX, 0}},
        {"random", random, {7, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        const std::string path = WritePayload("payload", c.payload);
        const Bytes built = BuildFromFile(MakeInfo(path, c.version));
        // A piece one byte longer than the payload hands it over in a single call, and it is still
        // 1, not 0, for the empty payload.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{65536}, c.payload.size() + 1}) {
            // Single bytes would mean millions of calls for the large payloads; the short ones
            // cover that case.
            if (piece == 1 && c.payload.size() > 4096) continue;
            SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
            EXPECT_TRUE(StreamedImage(c.payload, piece, c.version) == built);
        }
    }
}

// A stream takes nothing that would make the image pass its bound, and the
// bound never passes what the format's signed lengths hold.
TEST_F(ImageWriterTest, StreamRefusesBytesPastItsBound) {
    const Bytes payload{'a', 'b', 'c', 'd', 'e'};
    // The bound is the length of the whole image, so this one leaves 3 bytes for the payload.
    ImageStream stream(kImageOverhead + 3);
    EXPECT_EQ(stream.maxPayloadLength(), 3);
    EXPECT_TRUE(stream.Add(payload.data(), 2));
    // With 2 bytes in, 2 more would make 4. The piece is refused whole rather than cut to the byte
    // that fits, and the stream can go on: a single byte is still taken afterwards.
    EXPECT_FALSE(stream.Add(payload.data() + 2, 2));
    EXPECT_EQ(stream.payloadLength(), 2);
    EXPECT_TRUE(stream.Add(payload.data() + 2, 1));
    EXPECT_FALSE(stream.Add(payload.data() + 3, 1));
    EXPECT_EQ(stream.payloadLength(), 3);
    // What was refused left no trace in the checksum either.
    stream.Close();
    const std::array<std::uint8_t, 7> kept{'a', 'b', 'c', 0x27, 0x05, 0x20, 0x11};
    // The three accepted bytes and the trailer, the same data as in the "abc" examples, so the
    // value is 0xEF196ADF.
    EXPECT_EQ(stream.dataCrc(), Crc32(kept.data(), kept.size()));

    EXPECT_EQ(ImageStream().maxPayloadLength(), std::int64_t{INT32_MAX} - 192);
    // A larger bound is lowered to what a signed 32-bit length allows, 2147483647 - 192 =
    // 2147483455. A bound below the overhead gives 0 instead of a negative length, and an empty
    // piece is accepted even then.
    EXPECT_EQ(ImageStream(std::int64_t{1} << 40).maxPayloadLength(), std::int64_t{INT32_MAX} - 192);
    EXPECT_EQ(ImageStream(0).maxPayloadLength(), 0);
    EXPECT_TRUE(ImageStream(0).Add(payload.data(), 0));
}

TEST_F(ImageWriterTest, MissingPayloadPrintsMessageAndLeavesBufferUntouched) {
    const std::string path = (dir_ / "no-such-payload").string();
    std::string error;

    // The message goes to standard output as well as into error, and both are checked. Each
    // capture has to be fetched before the next one starts.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ImageBufferSize(path.c_str(), &error), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "open file " + path + " failed\n");
    EXPECT_THAT(error, HasSubstr(path));

    // 512 bytes are enough for a small image, so the missing file is the only reason to refuse.
    const Bytes untouched(512, 0xAB);
    Bytes buffer = untouched;
    error.clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(BuildImage(MakeInfo(path), buffer.data(), buffer.size(), &error), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "open file " + path + " failed\n");
    EXPECT_THAT(error, HasSubstr(path));
    EXPECT_EQ(buffer, untouched);
}

TEST_F(ImageWriterTest, PayloadPathWithoutTerminatorIsRefused) {
    ImageInfo info{};
    // Fills the field to its last byte. Code that took it for a C string would read on past its
    // end, so the missing terminator has to be noticed before the path is used.
    std::memset(info.payloadPath, 'a', sizeof info.payloadPath);
    const Bytes untouched(512, 0xAB);
    Bytes buffer = untouched;
    std::string error;
    EXPECT_EQ(BuildImage(info, buffer.data(), buffer.size(), &error), -1);
    EXPECT_THAT(error, HasSubstr("longer than 255"));
    EXPECT_EQ(buffer, untouched);
}

// A sparse file stands in for a huge payload: no disk blocks, nothing read.
TEST_F(ImageWriterTest, PayloadBeyondSignedImageLengthIsRefused) {
    const std::string path = WritePayload("huge", {});
    // 2147483455 + 192 is exactly INT32_MAX, so the boundary itself is accepted and one byte more
    // is not.
    std::filesystem::resize_file(path, kMaxPayloadLength);
    EXPECT_EQ(ImageBufferSize(path.c_str()), INT32_MAX) << "the longest payload that still fits";

    std::filesystem::resize_file(path, kMaxPayloadLength + 1);
    std::string error;
    EXPECT_EQ(ImageBufferSize(path.c_str(), &error), -1);
    EXPECT_THAT(error, HasSubstr(path));
    EXPECT_THAT(error, HasSubstr("at most 2147483455 payload bytes"));

    // The buffer is far too small for this payload as well. The message asked for is the one about
    // the format's limit, so that has to be checked before the fit.
    Bytes buffer(4096, 0xAB);
    error.clear();
    EXPECT_EQ(BuildImage(MakeInfo(path), buffer.data(), buffer.size(), &error), -1);
    EXPECT_THAT(error, HasSubstr("at most 2147483455 payload bytes"));
    ExpectNoImage(buffer);
}

TEST_F(ImageWriterTest, PayloadThatOutgrewItsBufferIsRefused) {
    const std::string path = WritePayload("payload", {'a', 'b', 'c'});
    const std::int32_t measured = ImageBufferSize(path.c_str());
    ASSERT_EQ(measured, 195);
    {
        // Four more bytes make the payload 7 long and the image 199, while the buffer keeps the
        // 195 measured before.
        std::ofstream grow(path, std::ios::binary | std::ios::app);
        grow << "more";
    }
    // Sized exactly, so a write past its end shows under AddressSanitizer.
    Bytes buffer(static_cast<std::size_t>(measured), 0xAB);
    std::string error;
    EXPECT_EQ(BuildImage(MakeInfo(path), buffer.data(), buffer.size(), &error), -1);
    EXPECT_THAT(error, HasSubstr(path));
    EXPECT_THAT(error, HasSubstr("changed after it was measured"));
    ExpectNoImage(buffer);
}

TEST_F(ImageWriterTest, BufferTooSmallForAnyImageIsLeftUntouched) {
    const std::string path = WritePayload("payload", {});
    // One byte less than the smallest image, the 192 bytes that an empty payload gives.
    const Bytes untouched(191, 0xAB);
    Bytes buffer = untouched;
    std::string error;
    EXPECT_EQ(BuildImage(MakeInfo(path), buffer.data(), buffer.size(), &error), -1);
    EXPECT_THAT(error, HasSubstr("too small"));
    EXPECT_EQ(buffer, untouched);
}

// A FIFO opens like a file but has no length to seek to. Holding it open
// read-write first lets the writer's own open return at once.
TEST_F(ImageWriterTest, PayloadWithoutMeasurableLengthIsRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "no FIFOs on Windows";
#else
    const std::string path = (dir_ / "fifo").string();
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    const int keepOpen = open(path.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(keepOpen, 0) << std::strerror(errno);

    std::string error;
    EXPECT_EQ(ImageBufferSize(path.c_str(), &error), -1);
    EXPECT_THAT(error, HasSubstr(path));
    EXPECT_THAT(error, HasSubstr("cannot seek"));

    // BuildImage measures the payload itself, so it meets the same obstacle without
    // ImageBufferSize being called first. By then the FIFO is open, and the header has to be
    // cleared.
    Bytes buffer(4096, 0xAB);
    error.clear();
    EXPECT_EQ(BuildImage(MakeInfo(path), buffer.data(), buffer.size(), &error), -1);
    EXPECT_THAT(error, HasSubstr("cannot seek"));
    ExpectNoImage(buffer);
    close(keepOpen);
#endif
}

// sysfs reports every attribute as 4096 bytes long but delivers only its
// short text: an honest read that falls short of the measured length.
TEST_F(ImageWriterTest, ShortReadIsRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "no sysfs on Windows";
#endif
    const std::string path = "/sys/kernel/mm/transparent_hugepage/enabled";
    std::ifstream in(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::int32_t size = ImageBufferSize(path.c_str());
    // The measured size is the claimed length plus 192. A claim of 4096 gives 4288, and a text of
    // 23 bytes only 215, so the read must fall short. If the two agree there is nothing to test,
    // and the test is skipped.
    if (!in.is_open() || size <= 0 || content.size() + 192 >= static_cast<std::size_t>(size)) {
        GTEST_SKIP() << path << " is not available here or reads as long as it claims";
    }
    Bytes buffer(static_cast<std::size_t>(size), 0xAB);
    std::string error;
    EXPECT_EQ(BuildImage(MakeInfo(path), buffer.data(), buffer.size(), &error), -1);
    EXPECT_THAT(error, HasSubstr(path));
    EXPECT_THAT(error, HasSubstr("read "));
    // The header is zero although payload bytes may have reached the buffer before the read ended.
    ExpectNoImage(buffer);
}

// A folder opens for reading on Linux; whatever its file system reports as
// length, it never yields an image.
TEST_F(ImageWriterTest, FolderAsPayloadIsRefused) {
    const std::string path = (dir_ / "folder").string();
    ASSERT_TRUE(std::filesystem::create_directory(path));
    // A fixed size, because the length reported for a folder depends on the file system and cannot
    // be used to size the buffer.
    Bytes buffer(4096, 0xAB);
    std::string error;
    EXPECT_EQ(BuildImage(MakeInfo(path), buffer.data(), buffer.size(), &error), -1);
    EXPECT_THAT(error, HasSubstr(path));
#ifdef _WIN32
    // A folder does not even open here: the buffer stays as given, as for any file that does not open.
    EXPECT_EQ(buffer, Bytes(4096, 0xAB));
#else
    // Here the folder has been opened before the build fails, so the header is cleared rather than
    // left as given.
    ExpectNoImage(buffer);
#endif
}

}  // namespace

}  // namespace zandrel
