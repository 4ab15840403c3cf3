#include "generate/image_output.h"

#include <cerrno>

using zandrel::Status;

namespace {

Status WriteFailure(const std::string& doing, const std::string& path, int error) {
    return zandrel::PathFailure(zandrel::FailureKind::WriteImage, doing, path, zandrel::ErrnoError(error));
}

}  // namespace

ImageOutput::~ImageOutput() {
    static_cast<void>(Abandon());
}

std::optional<FileId> ImageOutput::temporaryId() const {
    return file_.valid() ? FileIdOfDescriptor(file_.get()) : std::nullopt;
}

Status ImageOutput::Begin(const std::string& imagePath) {
    if (Status followed = FollowImageLinks(imagePath); !followed.ok()) return followed;
    temporaryPath_ = targetPath_ + std::string(kTemporarySuffix);
    if (Status taken = TakeTemporaryFile(imagePath); !taken.ok()) {
        static_cast<void>(Abandon());
        return taken;
    }
    if (observer_ != nullptr) observer_->Owned(temporaryPath_);
    return ExamineTarget();
}

Status ImageOutput::Append(const void* data, std::size_t size) {
    if (const int error = file_.WriteAll(data, size); error != 0) {
        return WriteFailure("write the image into", temporaryPath_, error);
    }
    return Status::Ok();
}

Status ImageOutput::Finish(const std::uint8_t* header, std::size_t size) {
    if (!file_.SeekTo(0)) return WriteFailure("rewind", temporaryPath_, errno);
    if (const int error = file_.WriteAll(header, size); error != 0) {
        return WriteFailure("write the image header into", temporaryPath_, error);
    }
    return Seal();
}
