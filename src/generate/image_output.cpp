#include "generate/image_output.h"

#include "generate/image_output_system.h"

namespace zandrel {

// No one is left to tell here: a run that fails abandons its file itself
// and reports what that left behind (GenerateImage).
ImageOutput::~ImageOutput() {
    static_cast<void>(Abandon());
}

std::optional<FileId> ImageOutput::temporaryId() const {
    return file_.valid() ? FileIdOfDescriptor(file_.get()) : std::nullopt;
}

Status ImageOutput::Begin(const std::string& imagePath) {
    if (Status followed = FollowImageLinks(imagePath, targetPath_); !followed.ok()) return followed;
    temporaryPath_ = targetPath_ + std::string(kTemporarySuffix);
    if (Status taken = TakeTemporaryFile(imagePath, temporaryPath_, file_); !taken.ok()) {
        // Nothing is held after a failed take; should a file be, its removal is told too.
        if (Status removed = Abandon(); removed.failed()) return taken.FollowedBy(removed);
        return taken;
    }
    if (observer_ != nullptr) observer_->Owned(temporaryPath_);
    return ExamineTarget();
}

Status ImageOutput::Append(const void* data, std::size_t size) {
    return file_.WriteAll(data, size, FailureKind::WriteImage, Action::WriteImageInto);
}

Status ImageOutput::Finish(const std::uint8_t* header, std::size_t size) {
    if (Status rewound = file_.SeekTo(0, FailureKind::WriteImage, Action::Rewind); !rewound.ok()) return rewound;
    if (Status written = file_.WriteAll(header, size, FailureKind::WriteImage, Action::WriteImageHeaderInto);
        !written.ok()) {
        return written;
    }
    return Seal();
}

}  // namespace zandrel
