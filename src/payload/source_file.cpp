#include "payload/source_file.h"

#include "base/text.h"

using zandrel::Status;

Status SourceFile::CheckUnchanged() const {
    State now;
    if (Status read = ReadState(now); !read.ok()) return read;
    // Any of them tells: a write keeps the size, the modification time can be
    // set back, and the change time is the one a program cannot set.
    const char* what = now.size != opened_.size             ? "size"
                       : now.modified != opened_.modified ? "modification time"
                       : now.changed != opened_.changed   ? "change time"
                                                          : nullptr;
    if (what == nullptr) return Status::Ok();
    return Status::Failure(zandrel::Quoted(path_) + " changed while it was being packed: its " + what +
                               " is not what it was when reading began, so what was read may mix old and new bytes",
                           {zandrel::FailureKind::FileChanged, path_});
}
