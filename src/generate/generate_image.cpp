#include "generate/generate_image.h"

#include <cstring>
#include <utility>

#include "base/byte_order.h"
#include "base/temporary_suffix.h"
#include "image/image_stream.h"
#include "payload/payload_archive.h"

namespace zandrel {

namespace {

// The temporary path and its terminating zero must fit ImageInfo::payloadPath.
constexpr std::size_t kMaxImagePathLength = kPayloadPathSize - 1 - kTemporarySuffix.size();
static_assert(kMaxImagePathLength == 251);

// The compressed payload passed what an image holds: said with how far it
// got, before the bytes that would pass the limit are written.
Status ImageTooLarge(const std::string& imagePath, const ImageStream& image, std::size_t pending) {
    const std::int64_t reached = image.payloadLength() + static_cast<std::int64_t>(pending);
    const std::int64_t limit = image.maxPayloadLength() + static_cast<std::int64_t>(kImageOverhead);
    return Failure::ImageTooLarge(imagePath, reached, limit);
}

// `viaLink`: the path is the file the image path links to.
Status CheckPathLength(const std::string& path, bool viaLink) {
    if (path.size() > kMaxImagePathLength) {
        return Failure::PathTooLong(path, static_cast<std::int64_t>(path.size()),
                                    static_cast<std::int64_t>(kMaxImagePathLength), viaLink);
    }
    return Status::Ok();
}

// What must hold before any file is touched.
Status CheckRequest(const GenerateRequest& request) {
    if (request.imagePath.empty()) return Failure::NoImagePath();
    if (!request.versionNumbers.empty() && request.versionNumbers.size() != kVersionCount) {
        return Failure::VersionNumberCount(static_cast<std::int64_t>(request.versionNumbers.size()));
    }
    if (Status length = CheckVersionTextLength(request.versionText); !length.ok()) return length;
    return CheckPathLength(request.imagePath, false);
}

// Replacing the image would destroy this source, so nothing is written.
Status ImageIsSource(const std::string& imagePath, const std::string& sourcePath) {
    return Failure::ImageIsSource(sourcePath, imagePath);
}

bool StopRequested(const GenerateRequest& request) {
    return request.progress != nullptr && request.progress->StopRequested();
}

Status Generate(GenerateRequest& request, ImageOutput& output, GenerateSummary& summary) {
    if (Status begun = output.Begin(request.imagePath); !begun.ok()) return begun;
    if (output.targetPath() != request.imagePath) {
        if (Status length = CheckPathLength(output.targetPath(), true); !length.ok()) {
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
        options.order = request.order;
        if (Status collected = request.collect(request.entries, options); !collected.ok()) {
            if (collected.facts().kind == FailureKind::ImageIsSource) {
                return ImageIsSource(request.imagePath, collected.facts().subject);
            }
            return collected;
        }
    }
    if (StopRequested(request)) return Status::Cancelled();

    // The header's place, filled in once the payload is known.
    const ImageStream::Header placeholder{};
    if (Status reserved = output.Append(placeholder.data(), placeholder.size()); !reserved.ok()) return reserved;
    ImageStream image(request.maxImageLength);
    summary.entryCount = request.entries.size();
    PayloadOutput payload{output.temporaryDescriptor(), tempPath, request.jobs, request.progress};
    payload.headers = request.headers;
    payload.beforeWrite = [&image, &output, &request](const std::uint8_t* data, std::size_t length) {
        // What came before these bytes is in the file by now.
        output.Written(kImageHeaderSize + static_cast<std::uint64_t>(image.payloadLength()));
        if (image.Add(data, length)) return Status::Ok();
        return ImageTooLarge(request.imagePath, image, length);
    };
    // The entry list is handed on, so it is released as soon as the payload is written.
    if (Status written = WritePayloadArchive(payload, request.versionText, std::move(request.entries)); !written.ok()) {
        return written;
    }
    const ImageStream::Trailer trailer = image.Close();
    if (Status closed = output.Append(trailer.data(), trailer.size()); !closed.ok()) return closed;

    std::int32_t version[kVersionCount] = {};
    for (std::size_t i = 0; i < request.versionNumbers.size(); ++i) version[i] = request.versionNumbers[i];
    const ImageStream::Header header = image.MakeHeader(version);

    // The last moment a stop still leaves the image path as it was.
    if (StopRequested(request)) return Status::Cancelled();
    if (Status finished = output.Finish(header.data(), header.size()); !finished.ok()) return finished;
    if (Status committed = output.Commit(); !committed.ok()) return committed;

    summary.payloadLength = image.payloadLength();
    summary.imageLength = image.imageLength();
    std::memcpy(summary.version, version, sizeof summary.version);
    summary.headerCrc = LoadBigEndian32(header.data() + kHeaderCrcOffset);
    summary.dataCrc = image.dataCrc();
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
        if (Status removed = output.Abandon(); removed.failed()) {
            // A stop that leaves its temporary file behind is no longer
            // the operator's doing alone: it is reported like any failure.
            return status.failed() ? status.FollowedBy(removed) : removed;
        }
        return status;
    }
    if (summary != nullptr) {
        *summary = produced;
    }
    return Status::Ok();
}

}  // namespace zandrel
