#include "payload/source_file.h"

namespace zandrel {

Status SourceFile::Opened() {
    // Also when the file was swapped for something else after its size was taken.
    if (Status examined = file_.Examine(opened_, Action::ReadSize); !examined.ok()) return examined;
    if (!opened_.regularFile) return Failure::NotRegularFile(path_, opened_.type);
    id_ = FileIdOfDescriptor(file_.get());
    return Status::Ok();
}

Status SourceFile::Read(char* buffer, std::size_t capacity, std::size_t& count) {
    return file_.Read(buffer, capacity, count);
}

Status SourceFile::CheckUnchanged() const {
    FileHandle::Facts now;
    if (Status examined = file_.Examine(now, Action::ReadSize); !examined.ok()) return examined;
    // Any of them tells: a write keeps the size, the modification time can be
    // set back, and the change time is the one a program cannot set.
    if (now.size != opened_.size) return Failure::FileChanged(path_, ChangedMark::Size);
    if (now.modified != opened_.modified) {
        return Failure::FileChanged(path_, ChangedMark::ModificationTime);
    }
    if (now.changed != opened_.changed) return Failure::FileChanged(path_, ChangedMark::ChangeTime);
    return Status::Ok();
}

}  // namespace zandrel
