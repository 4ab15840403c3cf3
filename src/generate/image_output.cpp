#include "generate/image_output.h"

#include <cerrno>

using zandrel::Status;

namespace {

Status WriteFailure(const std::string& doing, const std::string& path, int error) {
    return zandrel::PathFailure(zandrel::FailureKind::WriteImage, doing, path, zandrel::ErrnoError(error));
}

}  // namespace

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
