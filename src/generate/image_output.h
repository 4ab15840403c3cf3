#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_handle.h"
#include "base/status.h"
#include "base/temporary_suffix.h"
#include "payload/file_id.h"

namespace zandrel {

// Told when a run starts and stops owning its temporary file, so that a
// program stopped by a signal can remove it.
class TemporaryFileObserver {
public:
    virtual ~TemporaryFileObserver() = default;
    // From now on the file at `temporaryPath` is this run's alone.
    virtual void Owned(const std::string& temporaryPath) = 0;
    // No longer: it is about to be renamed into place or removed.
    virtual void Released() = 0;
};

// The file side of one Generate run. The image path is only ever replaced
// whole, by renaming a finished file over it, so a failed run leaves it as
// it was. The temporary file beside it is held open and locked from Begin
// to the rename, so two runs on one image path cannot mix their files: the
// second one fails at once.
class ImageOutput {
public:
    explicit ImageOutput(TemporaryFileObserver* observer = nullptr) : observer_(observer) {}
    // Removes the temporary file unless it was renamed into place.
    ~ImageOutput();
    ImageOutput(const ImageOutput&) = delete;
    ImageOutput& operator=(const ImageOutput&) = delete;

    // Takes `imagePath` for this run: follows its links to the file they
    // name (a dangling link names the file to create), checks that an
    // existing file there is a regular file that opens for writing, and
    // creates the temporary file (target path + kTemporarySuffix) anew, exclusively.
    // What an earlier run left there is removed first, never written: it may
    // be a link to the image or to any other file. Fails with "another run
    // is writing ..." while another run holds it, and naming the leftover
    // when it cannot be removed (another user's, in a sticky folder).
    Status Begin(const std::string& imagePath);

    // Where the image goes, links resolved, and its temporary file.
    const std::string& targetPath() const { return targetPath_; }
    const std::string& temporaryPath() const { return temporaryPath_; }
    int temporaryDescriptor() const { return file_.get(); }
    std::optional<FileId> temporaryId() const;
    // The image this run replaces, as Begin found it; none when there is none yet.
    const std::optional<FileId>& imageId() const { return imageId_; }

    // Writes `size` bytes of the image at the temporary file's current
    // position, which starts at 0 and is where the descriptor leaves it.
    Status Append(const void* data, std::size_t size);

    // Says that the file's first `length` bytes are written: the system may
    // start moving them to the disk, so that Finish's sync waits only for
    // the last of them. A hint; it cannot fail.
    void Written(std::uint64_t length);

    // Writes the image's `size` first bytes (its header) over what stands at
    // offset 0, gives the file the permissions, and where allowed the owner
    // and group, of the image it replaces, and syncs it. A short write, a
    // full disk or a failed sync are failures.
    Status Finish(const std::uint8_t* header, std::size_t size);

    // Renames the temporary file over the target and syncs their folder.
    Status Commit();

    // Removes the temporary file now, reporting a failure to do so.
    Status Abandon();

    // A rival run may rename the file away between our open and our lock; so
    // many tries are far more than any real contention needs.
    static constexpr int kMaxTakeAttempts = 16;

private:
    // Checks what stands at targetPath_ and notes what the new image keeps of it.
    Status ExamineTarget();
    // Gives the file the image's permissions and owner, and syncs it.
    Status Seal();

    TemporaryFileObserver* observer_;
    std::string targetPath_;
    std::string temporaryPath_;
    FileHandle file_;
    bool existed_ = false;
    std::optional<FileId> imageId_;
    unsigned int permissions_ = 0;
    std::uint32_t owner_ = 0;
    std::uint32_t group_ = 0;
    std::uint64_t writebackStarted_ = 0;  // bytes handed to Written's writeback
};

}  // namespace zandrel
