/*
 * Keeps the ownership rules of a descriptor that hold on every platform. A value of -1 means
 * nothing is owned, and Release sets it before handing the number over, so two owners never close
 * the same descriptor.
 */
#include "base/file_handle.h"

#include <cerrno>

namespace zandrel {

FileHandle::~FileHandle() {
    if (descriptor_ >= 0) CloseDescriptor(descriptor_);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    // Without this check, assigning a handle to itself would close its own file.
    if (this != &other) {
        if (descriptor_ >= 0) CloseDescriptor(descriptor_);
        descriptor_ = other.Release();
        path_ = std::move(other.path_);
    }
    return *this;
}

int FileHandle::Release() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
}

Status FileHandle::Failed(FailureKind kind, Action action, int error) const {
    return Failure::System(kind, action, path_, ErrnoError(error));
}

Status FileHandle::WriteAll(const void* data, std::size_t size, FailureKind kind, Action action) {
    return WriteAllTo(descriptor_, path_, data, size, kind, action);
}

Status FileHandle::Close(const std::string& path) {
    // An empty handle has nothing to close, so a second Close succeeds.
    if (descriptor_ < 0) return Status::Ok();
    // The descriptor is gone after a close whatever it returns; never retry.
    if (CloseDescriptor(Release()) != 0) {
        return Failure::System(FailureKind::CloseFile, Action::Close, path, ErrnoError(errno));
    }
    return Status::Ok();
}

}  // namespace zandrel
