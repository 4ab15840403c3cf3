#include "generate/image_output.h"

using zandrel::Action;
using zandrel::FailureKind;
using zandrel::Status;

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
