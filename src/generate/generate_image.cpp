#include "generate/generate_image.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "base/text.h"
#include "image/byte_order.h"
#include "image/image_writer.h"
#include "payload/payload_archive.h"

using zandrel::FailureKind;
using zandrel::Quoted;
using zandrel::Status;

namespace {

constexpr std::size_t kTemporarySuffixLength = 4;  // "tmp~"
// The temporary path and its terminating zero must fit ImageInfo::payloadPath.
constexpr std::size_t kMaxImagePathLength = kPayloadPathSize - 1 - kTemporarySuffixLength;
static_assert(kMaxImagePathLength == 251);

// The image writer's own reason, when it gave one, is what the operator reads.
Status BuildFailure(const std::string& reason, const std::string& tempPath, const std::string& error) {
    return Status::Failure(error.empty() ? reason : error, {FailureKind::BuildImage, tempPath, error});
}

Status CheckPathLength(const std::string& path, const std::string& what) {
    if (path.size() > kMaxImagePathLength) {
        return Status::Failure(
            what + " \"" + path + "\" is " + std::to_string(path.size()) + " bytes long; at most " +
                std::to_string(kMaxImagePathLength) + " bytes are possible, as the temporary path adds \"tmp~\"",
            {FailureKind::PathTooLong,
             path,
             {},
             {static_cast<std::int64_t>(path.size()), static_cast<std::int64_t>(kMaxImagePathLength)}});
    }
    return Status::Ok();
}

// What must hold before any file is touched.
Status CheckRequest(const GenerateRequest& request) {
    if (request.imagePath.empty()) return Status::Failure("no image path given", {FailureKind::NoImagePath});
    if (!request.versionNumbers.empty() && request.versionNumbers.size() != kVersionCount) {
        return Status::Failure("expected four version numbers or none, got " +
                               std::to_string(request.versionNumbers.size()));
    }
    if (Status length = CheckVersionTextLength(request.versionText); !length.ok()) return length;
    return CheckPathLength(request.imagePath, "the image path");
}

// Replacing the image would destroy this source, so nothing is written.
Status ImageIsSource(const std::string& imagePath, const std::string& sourcePath) {
    return Status::Failure("the image path " + Quoted(imagePath) + " names the source file " + Quoted(sourcePath) +
                               ": the image would replace it",
                           {FailureKind::ImageIsSource, sourcePath});
}

bool StopRequested(const GenerateRequest& request) {
    return request.progress != nullptr && request.progress->StopRequested();
}

Status Generate(GenerateRequest& request, ImageOutput& output, GenerateSummary& summary) {
    if (Status begun = output.Begin(request.imagePath); !begun.ok()) return begun;
    if (output.targetPath() != request.imagePath) {
        if (Status length = CheckPathLength(output.targetPath(), "the file the image path links to"); !length.ok()) {
            return length;
        }
    }
    const std::string& tempPath = output.temporaryPath();

    // Entries listed up front may name the image; those the walk adds are
    // checked as it adds them.
    if (output.imageId()) {
        for (const SourceEntry& entry : request.entries) {
            if (entry.kind != SourceKind::Directory && FileIdOfPath(entry.sourcePath) == output.imageId()) {
                return ImageIsSource(request.imagePath, entry.sourcePath);
            }
        }
    }
    if (request.collect) {
        WalkOptions options;
        options.excludedFile = output.temporaryId();
        options.imageFile = output.imageId();
        if (Status collected = request.collect(request.entries, options); !collected.ok()) {
            if (collected.facts().kind == FailureKind::ImageIsSource) {
                return ImageIsSource(request.imagePath, collected.facts().subject);
            }
            return collected;
        }
    }
    if (StopRequested(request)) return Status::Cancelled();
    // The list is released as soon as the payload is written, before the image buffer is taken.
    summary.entryCount = request.entries.size();
    const PayloadOutput payload{output.temporaryDescriptor(), tempPath, request.jobs, request.progress};
    if (Status written = WritePayloadArchive(payload, request.versionText, std::move(request.entries));
        !written.ok()) {
        return written;
    }

    std::string error;
    const std::int32_t imageSize = ImageBufferSize(tempPath.c_str(), &error);
    if (imageSize < 0) {
        return BuildFailure("cannot measure the payload archive \"" + tempPath + "\"", tempPath, error);
    }
    // Default-initialised: BuildImage fills every byte, and a payload of up
    // to 2 GiB should not be touched twice.
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(imageSize)]);
    if (!buffer) {
        return Status::Failure("cannot allocate " + std::to_string(imageSize) + " bytes for the image",
                               {FailureKind::OutOfMemory, {}, {}, {imageSize, 0}});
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
        return BuildFailure("cannot build the image from \"" + tempPath + "\"", tempPath, error);
    }

    // The last moment a stop still leaves the image path as it was.
    if (StopRequested(request)) return Status::Cancelled();
    const auto length = static_cast<std::size_t>(imageLength);
    if (Status written = output.WriteImage(buffer.get(), length); !written.ok()) return written;
    if (Status committed = output.Commit(); !committed.ok()) return committed;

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
    if (Status checked = CheckRequest(request); !checked.ok()) return checked;

    ImageOutput output(request.observer);
    GenerateSummary produced;
    Status status = Generate(request, output, produced);
    if (!status.ok()) {
        if (Status removed = output.Abandon(); !removed.ok()) {
            // A stop that leaves its temporary file behind is no longer
            // the operator's doing alone: it is reported like any failure.
            if (status.cancelled()) return removed;
            return status.FollowedBy(removed);
        }
        return status;
    }
    if (summary != nullptr) {
        *summary = produced;
    }
    return Status::Ok();
}
