#include "cli/extract_command.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include "base/path_separator.h"
#include "base/utf8_path.h"
#include "cli/exit_codes.h"
#include "cli/info_report.h"
#include "cli/progress_line.h"
#include "cli/signal_cleanup.h"
#include "cli/text_escape.h"
#include "reader/image_reader.h"

#ifdef _WIN32
#include "base/windows_text.h"
#endif

namespace zandrel {

namespace {

namespace fs = std::filesystem;

// Refusals named one by one; past this many a count stands for the rest.
constexpr std::size_t kNamedRefusals = 20;

// Names Windows cannot hold are refused only where Windows is the system: on
// Linux they are ordinary names, and the files they come from were made there.
#ifdef _WIN32
constexpr bool kRefuseWindowsNames = true;
#else
constexpr bool kRefuseWindowsNames = false;
#endif

bool IsSeparator(char c) {
    // libarchive on Windows reads a backslash in a name as a separator.
    return c == '/' || (kRefuseWindowsNames && c == '\\');
}

// The components of an entry name, "." and empty ones left out.
std::vector<std::string> Components(std::string_view name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        const std::string_view part = name.substr(start, end - start);
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = end + 1;
    }
    return parts;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

struct Refusal {
    std::string name;
    std::string reason;
};

// What the checks before writing found out about one entry.
struct PlannedEntry {
    PayloadEntry entry;
    bool refused = false;
};

// Walks the names once, from the image's bytes, without writing anything.
Status PlanEntries(const LoadedImage& image, std::vector<PlannedEntry>& plan) {
    return ReadImageEntries(image, [&plan](const PayloadEntry& entry, PayloadEntryData&) {
        plan.push_back(PlannedEntry{entry, false});
        return Status::Ok();
    });
}

std::string TypeReason(const PayloadEntry& entry) {
    if (entry.type == PayloadEntryType::File || entry.type == PayloadEntryType::Directory) return std::string();
    std::string reason = "is a " + (entry.otherType.empty() ? std::string("special file") : entry.otherType);
    if (!entry.linkTarget.empty()) reason += " to " + Quoted(entry.linkTarget);
    return reason + "; only regular files and folders are extracted";
}

// Why the entry cannot be written into `folder` as it stands now: a folder of
// its path that is a link or a file, a file already there.
std::string DiskReason(const PayloadEntry& entry, const fs::path& folder, bool overwrite) {
    const std::vector<std::string> parts = Components(entry.name);
    fs::path path = folder;
    std::string shown;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        path /= PathOfText(parts[i]);
        shown += (shown.empty() ? "" : "/") + parts[i];
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (status.type() == fs::file_type::not_found) return std::string();
        if (error) return "cannot be checked: " + Quoted(shown) + ": " + error.message();
        const bool last = i + 1 == parts.size();
        if (!last) {
            if (status.type() == fs::file_type::directory) continue;
            return "would pass through " + Quoted(shown) + ", which is " +
                   (status.type() == fs::file_type::symlink ? "a symbolic link" : "not a folder");
        }
        if (entry.type == PayloadEntryType::Directory) {
            if (status.type() == fs::file_type::directory) return std::string();
            return "is a folder where the folder to extract into holds something else";
        }
        if (status.type() == fs::file_type::directory)
            return "is a file where the folder to extract into holds a folder";
        if (!overwrite) return "already exists in the folder to extract into (--overwrite replaces it)";
        if (status.type() != fs::file_type::regular && status.type() != fs::file_type::symlink) {
            return "would replace something that is neither a file nor a symbolic link";
        }
    }
    return std::string();
}

std::string JoinedName(std::string_view name) {
    std::string joined;
    for (const std::string& part : Components(name)) joined += (joined.empty() ? "" : "/") + part;
    return joined;
}

// Why the image itself keeps the entry from its place: an earlier entry of
// the same name, or a file where its path needs a folder.
std::string ClashReason(std::string_view name, const std::map<std::string, bool>& taken, std::set<std::string>& seen) {
    const std::string joined = JoinedName(name);
    if (!seen.insert(joined).second) return "has the name of an earlier entry";
    for (std::size_t slash = joined.find('/'); slash != std::string::npos; slash = joined.find('/', slash + 1)) {
        const auto found = taken.find(joined.substr(0, slash));
        if (found != taken.end() && found->second) {
            return "needs a folder " + Quoted(found->first) + ", which the image gives as a file";
        }
    }
    return std::string();
}

void PrintRefusals(const std::vector<Refusal>& refusals, bool force, std::ostream& err) {
    const std::string verb = force ? "skipped " : "cannot extract ";
    for (std::size_t i = 0; i < refusals.size() && i < kNamedRefusals; ++i) {
        PrintMessage(err, verb + Quoted(refusals[i].name) + ": it " + refusals[i].reason);
    }
    if (refusals.size() > kNamedRefusals) {
        PrintMessage(err, "and " + std::to_string(refusals.size() - kNamedRefusals) + " more entries refused");
    }
}

// While alive, the process works in `folder`, so that the disk writer, which
// refuses absolute names, writes below it; the previous one comes back after.
class WorkingFolder {
public:
    WorkingFolder(const fs::path& folder, std::error_code& error) {
        previous_ = fs::current_path(error);
        if (error) return;
        fs::current_path(folder, error);
        entered_ = !error;
    }
    ~WorkingFolder() {
        std::error_code ignored;
        if (entered_) fs::current_path(previous_, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path previous_;
    bool entered_ = false;
};

struct ArchiveCloser {
    void operator()(archive* disk) const { archive_write_free(disk); }
};
struct EntryFreer {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

std::string DiskError(archive* disk) {
    const char* text = archive_error_string(disk);
    return text != nullptr ? text : "unknown error of the archive library";
}

void SetDiskPath(archive_entry* entry, const std::string& name) {
#ifdef _WIN32
    // The Windows disk writer creates files by their wide names.
    archive_entry_copy_pathname_w(entry, WideFromUtf8(name).c_str());
#else
    archive_entry_copy_pathname(entry, name.c_str());
#endif
}

// The path of an entry below `folder`, as the system names it.
std::string PathBelow(const fs::path& folder, const std::string& name) {
    std::string path = TextOfPath(folder);
    for (const std::string& part : Components(name)) {
        if (path.empty() || path.back() != kPathSeparator) path += kPathSeparator;
        path += part;
    }
    return path;
}

struct ExtractTotals {
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
    std::uint64_t bytes = 0;
    bool problem = false;
};

// Writes the entries not refused through libarchive's disk writer, its secure
// checks on as a second line of defence.
Status WriteEntries(const LoadedImage& image, const std::vector<PlannedEntry>& plan, const ExtractOptions& options,
                    const fs::path& folder, ExtractTotals& totals, ProgressLine* progress, std::ostream& err) {
    std::unique_ptr<archive, ArchiveCloser> disk(archive_write_disk_new());
    if (!disk) {
        PrintMessage(err, "cannot start writing files: out of memory");
        totals.problem = true;
        return Status::Ok();
    }
    int flags = ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS;
    flags |= options.overwrite ? ARCHIVE_EXTRACT_UNLINK : ARCHIVE_EXTRACT_NO_OVERWRITE;
    archive_write_disk_set_options(disk.get(), flags);

    SignalCleanup signalCleanup;
    std::size_t index = 0;
    const Status read = ReadImageEntries(image, [&](const PayloadEntry& entry, PayloadEntryData& data) -> Status {
        const std::size_t at = index++;
        // The same bytes give the same entries; anything else is skipped.
        if (at >= plan.size() || plan[at].refused || plan[at].entry.name != entry.name ||
            plan[at].entry.type != entry.type) {
            return Status::Ok();
        }
        std::unique_ptr<archive_entry, EntryFreer> diskEntry(archive_entry_new());
        SetDiskPath(diskEntry.get(), entry.name);
        const bool isFile = entry.type == PayloadEntryType::File;
        archive_entry_set_filetype(diskEntry.get(), isFile ? AE_IFREG : AE_IFDIR);
        // Only the nine rwx bits: never set-user-ID, set-group-ID or sticky.
        archive_entry_set_perm(diskEntry.get(), entry.permissions & 0777);
        if ((entry.permissions & 07000) != 0) {
            PrintMessage(err, "extracted " + Quoted(entry.name) + " without its set-ID and sticky bits");
        }
        archive_entry_set_mtime(diskEntry.get(), entry.modificationTime, 0);
        if (isFile) archive_entry_set_size(diskEntry.get(), entry.size);

        const std::string path = PathBelow(folder, entry.name);
        // The checks before writing found nothing there; a file that has
        // come since is someone else's and stays as it is.
        std::error_code ignored;
        if (isFile && !options.overwrite &&
            fs::symlink_status(PathOfText(path), ignored).type() != fs::file_type::not_found) {
            PrintMessage(err, "cannot extract " + Quoted(entry.name) + ": it appeared in the folder since the check");
            totals.problem = true;
            return Status::Ok();
        }
        // Named before it exists: a run cut short removes the file it was writing.
        if (isFile) signalCleanup.Owned(path);
        int result = archive_write_header(disk.get(), diskEntry.get());
        if (result < ARCHIVE_WARN) {
            signalCleanup.Released();
            PrintMessage(err, "cannot extract " + Quoted(entry.name) + ": " + DiskError(disk.get()));
            totals.problem = true;
            return Status::Ok();
        }
        if (result == ARCHIVE_WARN) {
            PrintMessage(err, "warning: " + Quoted(entry.name) + ": " + DiskError(disk.get()));
        }
        bool written = true;
        bool ours = true;  // false when the disk writer found the name taken and created nothing
        if (isFile) {
            std::uint64_t entryBytes = 0;
            const Status copied = data.Read([&](const std::uint8_t* bytes, std::size_t length) -> Status {
                while (length > 0) {
                    const la_ssize_t put = archive_write_data(disk.get(), bytes, length);
                    if (put <= 0) {
                        ours = !(put == ARCHIVE_WARN && entryBytes == 0);
                        PrintMessage(err, "cannot write " + Quoted(entry.name) + ": " + DiskError(disk.get()));
                        written = false;
                        return Status::Cancelled();
                    }
                    bytes += put;
                    entryBytes += static_cast<std::uint64_t>(put);
                    length -= static_cast<std::size_t>(put);
                    totals.bytes += static_cast<std::uint64_t>(put);
                    if (progress != nullptr) progress->Packed(totals.bytes);
                }
                return Status::Ok();
            });
            if (!copied.ok() && !copied.cancelled()) {
                PrintMessage(err, copied.message());
                written = false;
            }
        }
        result = archive_write_finish_entry(disk.get());
        if (result < ARCHIVE_WARN) {
            PrintMessage(err, "cannot finish " + Quoted(entry.name) + ": " + DiskError(disk.get()));
            written = false;
        }
        if (!written && isFile && ours) {
            // Not left half-written under its final name; one that stays is told.
            std::error_code removeError;
            if (!fs::remove(PathOfText(path), removeError) && removeError) {
                PrintMessage(err, "cannot remove the half-written " + Quoted(path) + ": " + removeError.message());
            }
        }
        signalCleanup.Released();
        if (!written) {
            totals.problem = true;
            return Status::Ok();
        }
        ++(isFile ? totals.files : totals.folders);
        return Status::Ok();
    });
    // Folders get their times once what they hold is written.
    if (archive_write_close(disk.get()) < ARCHIVE_WARN) {
        PrintMessage(err, "cannot finish the folders: " + DiskError(disk.get()));
        totals.problem = true;
    }
    return read;
}

}  // namespace

std::string UnsafeEntryNameReason(std::string_view name) {
    if (name.empty()) return "has an empty name";
    if (IsSeparator(name.front())) return "is absolute";
    if (name.size() >= 2 && name[1] == ':' && kRefuseWindowsNames) return "is absolute";
    const std::vector<std::string> parts = Components(name);
    if (parts.empty()) return "names the folder to extract into itself";
    for (const std::string& part : parts) {
        if (part == "..") return "has a \"..\" component";
    }
    return std::string();
}

std::string WindowsEntryNameReason(std::string_view name) {
    static constexpr std::string_view kDevices[] = {
        "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",   "COM8",
        "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9", "CONIN$", "CONOUT$"};
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return "holds a control character, which Windows does not allow in names";
        if (std::string_view("<>:\"|?*").find(c) != std::string_view::npos) {
            return "holds the character " + std::string(1, c) + ", which Windows does not allow in names";
        }
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == "." || part == "..") continue;
        if (part.back() == '.' || part.back() == ' ') {
            return "has a name ending in a dot or a space, which Windows drops";
        }
        // A device name stays one with any extension and blanks before it.
        std::string_view stem = part.substr(0, part.find('.'));
        while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
        std::string upper(stem);
        for (char& c : upper) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        for (std::string_view device : kDevices) {
            if (upper == device) return "is the name of a device on Windows (" + std::string(device) + ")";
        }
    }
    return std::string();
}

int RunExtract(const ExtractOptions& options, std::ostream& out, std::ostream& err) {
    if (options.folder.empty()) {
        PrintMessage(err, "the folder DIR is empty");
        return kExitUsage;
    }
    LoadedImage image;
    if (Status loaded = LoadImageFile(options.imagePath, image); !loaded.ok()) {
        PrintMessage(err, loaded.message());
        return kExitUsage;
    }

    // DIR: an existing folder, or one to make in an existing folder.
    const fs::path folder = PathOfText(options.folder);
    std::error_code error;
    const fs::file_status folderStatus = fs::status(folder, error);
    bool makeFolder = false;
    if (folderStatus.type() == fs::file_type::not_found) {
        fs::path parent = folder.parent_path();
        if (parent.empty()) parent = ".";
        if (!fs::is_directory(parent, error)) {
            PrintMessage(err, "cannot extract into " + Quoted(options.folder) + ": its parent folder does not exist");
            return kExitUsage;
        }
        makeFolder = true;
    } else if (error) {
        PrintMessage(err, "cannot extract into " + Quoted(options.folder) + ": " + error.message());
        return kExitUsage;
    } else if (folderStatus.type() != fs::file_type::directory) {
        PrintMessage(err, "cannot extract into " + Quoted(options.folder) + ": it is not a folder");
        return kExitUsage;
    }

    // A report on an image that is not sound names the checks, then every
    // entry that would be refused as well, so one run says all that is wrong.
    bool problem = false;
    if (!image.report.sound()) {
        PrintMessage(err,
                     options.imagePath + " is not a sound image; checks not passed: " + UnpassedChecks(image.report));
        problem = true;
    }

    // Every name is checked before anything is written.
    std::vector<PlannedEntry> plan;
    const Status planned = PlanEntries(image, plan);
    if (!planned.ok()) {
        PrintMessage(err, planned.message());
        problem = true;
    }
    const fs::path absoluteFolder = fs::absolute(folder, error);
    std::vector<Refusal> refusals;
    std::uint64_t totalBytes = 0;
    // Names as the disk sees them ("./a//b" is "a/b"), each with whether a file takes it.
    std::map<std::string, bool> taken;
    for (const PlannedEntry& item : plan) {
        if (item.entry.type == PayloadEntryType::File || item.entry.type == PayloadEntryType::Directory) {
            taken.emplace(JoinedName(item.entry.name), item.entry.type == PayloadEntryType::File);
        }
    }
    std::set<std::string> seen;
    for (PlannedEntry& item : plan) {
        std::string reason = TypeReason(item.entry);
        if (reason.empty()) reason = UnsafeEntryNameReason(item.entry.name);
        if (reason.empty() && kRefuseWindowsNames) reason = WindowsEntryNameReason(item.entry.name);
        if (reason.empty()) reason = ClashReason(item.entry.name, taken, seen);
        if (reason.empty() && !makeFolder) reason = DiskReason(item.entry, folder, options.overwrite);
        if (!reason.empty()) {
            item.refused = true;
            refusals.push_back(Refusal{item.entry.name, reason});
        } else if (item.entry.type == PayloadEntryType::File && item.entry.size > 0) {
            totalBytes += static_cast<std::uint64_t>(item.entry.size);
        }
    }
    PrintRefusals(refusals, options.force, err);
    if (!refusals.empty()) problem = true;
    if (problem && !options.force) {
        if (refusals.empty()) {
            PrintMessage(err, "nothing extracted (--force extracts what can be read)");
        } else {
            PrintMessage(err, "nothing extracted: " + std::to_string(refusals.size()) +
                                  (refusals.size() == 1 ? " entry" : " entries") +
                                  " refused (--force extracts what can be read)");
        }
        return kExitFailure;
    }

    if (makeFolder && !fs::create_directory(folder, error) && error) {
        PrintMessage(err, "cannot create the folder " + Quoted(options.folder) + ": " + error.message());
        return kExitFailure;
    }
    ExtractTotals totals;
    {
        WorkingFolder inFolder(folder, error);
        if (error) {
            PrintMessage(err, "cannot enter the folder " + Quoted(options.folder) + ": " + error.message());
            return kExitFailure;
        }
        ProgressLine progressLine(err);
        if (options.progressLine) progressLine.Started(totalBytes);
        const Status written = WriteEntries(image, plan, options, absoluteFolder, totals,
                                            options.progressLine ? &progressLine : nullptr, err);
        progressLine.Finish();
        if (!written.ok() && planned.ok()) PrintMessage(err, written.message());
        if (!written.ok() || totals.problem) problem = true;
    }
    out << "Extracted " << totals.files << (totals.files == 1 ? " file" : " files") << " (" << totals.bytes
        << (totals.bytes == 1 ? " byte" : " bytes") << ")";
    if (totals.folders > 0) out << " and " << totals.folders << (totals.folders == 1 ? " folder" : " folders");
    out << " into " << EscapeForTerminal(options.folder) << '\n';
    return problem ? kExitFailure : kExitOk;
}

}  // namespace zandrel
