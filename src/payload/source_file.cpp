#include "payload/source_file.h"

namespace zandrel {

Status SourceFile::Opened() {
    // Also when the file was swapped for something else after its size was taken.
    if (Status examined = file_.Examine(opened_, zandrel::Action::ReadSize); !examined.ok()) return examined;
    if (!opened_.regularFile) return zandrel::Failure::NotRegularFile(path_, opened_.type);
    id_ = FileIdOfDescriptor(file_.get());
    return Status::Ok();
}

Status SourceFile::Read(char* buffer, std::size_t capacity, std::size_t& count) {
    return file_.Read(buffer, capacity, count);
}

Status SourceFile::CheckUnchanged() const {
    zandrel::FileHandle::Facts now;
    if (Status examined = file_.Examine(now, zandrel::Action::ReadSize); !examined.ok()) return examined;
    // Any of them tells: a write keeps the size, the modification time can be
    // set back, and the change time is the one a program cannot set.
    if (now.size != opened_.size) return zandrel::Failure::FileChanged(path_, zandrel::ChangedMark::Size);
    if (now.modified != opened_.modified) {
        return zandrel::Failure::FileChanged(path_, zandrel::ChangedMark::ModificationTime);
    }
    if (now.changed != opened_.changed) return zandrel::Failure::FileChanged(path_, zandrel::ChangedMark::ChangeTime);
    return Status::Ok();
}

}  // namespace zandrel
