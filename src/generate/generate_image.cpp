#include "generate/generate_image.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "generate/output_file.h"
#include "image/byte_order.h"
#include "image/image_writer.h"
#include "payload/payload_archive.h"

namespace {

// The payload, and then the finished image, stand beside the image under
// this suffix until the image is renamed into place.
constexpr char kTemporarySuffix[] = "tmp~";
constexpr std::size_t kTemporarySuffixLength = sizeof kTemporarySuffix - 1;
// The temporary path and its terminating zero must fit ImageInfo::payloadPath.
constexpr std::size_t kMaxImagePathLength = kPayloadPathSize - 1 - kTemporarySuffixLength;
static_assert(kMaxImagePathLength == 251);

constexpr char kTemporaryWhat[] = "temporary file";

Status Fail(const std::string& reason, const std::string& error) {
    return Status::Failure(error.empty() ? reason : error);
}

// Steps that use the temporary file; the caller removes it after a failure.
Status GenerateThroughTemporary(GenerateRequest& request, const std::string& tempPath,
                                GenerateSummary& summary) {
    ImageTarget target;
    if (Status checked = CheckImageTarget(request.imagePath, target); !checked.ok()) {
        return checked;
    }
    // A leftover from an earlier run, whatever it is, must not be written through.
    if (Status removed = RemoveFileIfPresent(tempPath, kTemporaryWhat); !removed.ok()) {
        return removed;
    }
    // The list is released as soon as the payload is written, before the image buffer is taken.
    summary.entryCount = request.entries.size();
    if (Status written = WritePayloadArchive(tempPath.c_str(), request.versionText, std::move(request.entries));
        !written.ok()) {
        return written;
    }

    std::string error;
    const std::int32_t imageSize = ImageBufferSize(tempPath.c_str(), &error);
    if (imageSize < 0) {
        return Fail("cannot measure the payload archive \"" + tempPath + "\"", error);
    }
    // Default-initialised: BuildImage fills every byte, and a payload of up
    // to 2 GiB should not be touched twice.
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(imageSize)]);
    if (!buffer) {
        return Status::Failure("cannot allocate " + std::to_string(imageSize) + " bytes for the image");
    }

    ImageInfo info;
    std::memset(&info, 0, sizeof info);
    for (std::size_t i = 0; i < request.versionNumbers.size(); ++i) {
        info.version[i] = request.versionNumbers[i];
    }
    std::memcpy(info.payloadPath, tempPath.data(), tempPath.size());

    const std::int32_t imageLength =
        BuildImage(info, buffer.get(), static_cast<std::size_t>(imageSize), &error);
    if (imageLength < 0) {
        return Fail("cannot build the image from \"" + tempPath + "\"", error);
    }

    const auto length = static_cast<std::size_t>(imageLength);
    if (Status written = WriteWholeFile(tempPath, buffer.get(), length, target); !written.ok()) {
        return written;
    }
    if (Status replaced = ReplaceFile(tempPath, request.imagePath); !replaced.ok()) {
        return replaced;
    }

    summary.payloadLength = static_cast<std::int64_t>(length - kImageOverhead);
    summary.imageLength = imageLength;
    std::memcpy(summary.version, info.version, sizeof summary.version);
    summary.headerCrc = LoadBigEndian32(buffer.get() + kHeaderCrcOffset);
    summary.dataCrc = LoadBigEndian32(buffer.get() + kDataCrcOffset);
    return Status::Ok();
}

}  // namespace

Status GenerateImage(const GenerateRequest& request, GenerateSummary* summary) {
    return GenerateImage(GenerateRequest(request), summary);
}

Status GenerateImage(GenerateRequest&& request, GenerateSummary* summary) {
    if (request.imagePath.empty()) {
        return Status::Failure("no image path given");
    }
    if (!request.versionNumbers.empty() && request.versionNumbers.size() != kVersionCount) {
        return Status::Failure("expected four version numbers or none, got " +
                               std::to_string(request.versionNumbers.size()));
    }
    if (request.imagePath.size() > kMaxImagePathLength) {
        return Status::Failure("the image path \"" + request.imagePath + "\" is " +
                               std::to_string(request.imagePath.size()) + " bytes long; at most " +
                               std::to_string(kMaxImagePathLength) +
                               " bytes are possible, as the temporary path adds \"" + kTemporarySuffix + "\"");
    }

    const std::string tempPath = request.imagePath + kTemporarySuffix;
    GenerateSummary produced;
    Status status = GenerateThroughTemporary(request, tempPath, produced);
    if (!status.ok()) {
        if (Status removed = RemoveFileIfPresent(tempPath, kTemporaryWhat); !removed.ok()) {
            return Status::Failure(status.message() + "; " + removed.message());
        }
        return status;
    }
    if (summary != nullptr) {
        *summary = produced;
    }
    return Status::Ok();
}
