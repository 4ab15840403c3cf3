#include "cli/create_command.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "base/path_separator.h"
#include "base/text.h"
#include "base/utf8_path.h"
#include "cli/exit_codes.h"
#include "cli/progress_line.h"
#include "cli/signal_cleanup.h"
#include "cli/source_list.h"
#include "cli/text_escape.h"
#include "generate/generate_image.h"
#include "image/version_text.h"
#include "payload/payload_archive.h"
#include "payload/source_file.h"
#include "payload/source_walk.h"
#include "reader/image_reader.h"
#include "release_list/release_list.h"

namespace zandrel {

namespace {

namespace fs = std::filesystem;

// The path the dialog's pickers would deliver: absolute, lexically normal,
// no trailing separator. A relative path would give an empty archive name.
bool PickerPath(const std::string& argument, std::string& path, std::ostream& err) {
    std::error_code error;
    fs::path absolute;
    try {
        absolute = fs::absolute(PathOfText(argument), error);
    } catch (const std::system_error& invalid) {  // not UTF-8 where names are Unicode
        error = invalid.code();
    }
    if (error) {
        PrintMessage(err, "cannot make \"" + argument + "\" absolute: " + error.message());
        return false;
    }
    path = TextOfPath(absolute.lexically_normal());
    while (path.size() > 1 && path.back() == kPathSeparator) {
        path.pop_back();
    }
    return true;
}

// Each source is what it is on disk: a folder is walked, anything else is a
// file, which the payload writer checks when it packs it. Asked the way the
// walk reads, so that a drive such as "X:" and paths past MAX_PATH count
// as the folders they are.
SourceKind KindOnDisk(const std::string& path) {
    return CheckFolder(path).ok() ? SourceKind::Directory : SourceKind::File;
}

// A whole number from 0 to `max` in decimal digits alone (no sign, no
// blank), as the reproducible-builds convention writes SOURCE_DATE_EPOCH.
std::optional<std::int64_t> DecimalNumber(const std::string& text, std::int64_t max) {
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > max) return std::nullopt;  // before it could overflow
    }
    return value;
}

// `text` as a number from 0 to `max`; else says so, naming `what` it came from.
bool NumberOption(const std::string& what, const std::string& text, std::int64_t max, const std::string& unit,
                  std::int64_t& value, std::ostream& err) {
    const std::optional<std::int64_t> number = DecimalNumber(text, max);
    if (!number) {
        PrintMessage(err, what + " " + Quoted(text) + " is not a whole number" + unit + " from 0 to " +
                              std::to_string(max) + " in decimal digits");
        return false;
    }
    value = *number;
    return true;
}

// What the entries' headers carry, from the options and the environment.
bool HeaderFieldsOfOptions(const CreateOptions& options, EntryHeaderFields& fields, std::ostream& err) {
    // Every entry carries the time 0, which no latest time changes, so the
    // bytes stay those of a run without one. It is still checked: a
    // malformed one is a mistake in the pipeline. The option wins over the
    // variable, which is not even read then; an empty variable counts as unset.
    const bool fromOption = options.mtime.has_value();
    const std::optional<std::string>& latest = fromOption ? options.mtime : options.sourceDateEpoch;
    if (latest && (fromOption || !latest->empty())) {
        std::int64_t time = 0;
        if (!NumberOption(fromOption ? "--mtime" : "SOURCE_DATE_EPOCH", *latest, kMaxEntryTime, " of seconds", time,
                          err)) {
            return false;
        }
    }
    if (options.owner && !NumberOption("--owner", *options.owner, kMaxEntryId, "", fields.ownerId, err)) return false;
    if (options.group && !NumberOption("--group", *options.group, kMaxEntryId, "", fields.groupId, err)) return false;
    return true;
}

// Appends the sources of every --files-from list, in order.
bool SourcesOfLists(const CreateOptions& options, std::vector<std::string>& sources, std::ostream& err) {
    for (const std::string& list : options.filesFrom) {
        const std::string named =
            list == "-" ? "the list of sources on standard input" : "the list of sources " + Quoted(list);
        std::string bytes;
        std::string reason;
        if (!ReadListFile(list, bytes, reason)) {
            PrintMessage(err, "cannot read " + named + ": " + reason);
            return false;
        }
        std::size_t badItem = 0;
        if (!SplitSourceList(bytes, options.nullSeparated, sources, badItem)) {
            PrintMessage(err, std::string(options.nullSeparated ? "name " : "line ") + std::to_string(badItem) +
                                  " of " + named + " is not UTF-8");
            return false;
        }
    }
    return true;
}

void PrintSummary(const std::string& imagePath, const GenerateSummary& summary, std::ostream& out) {
    out << "Wrote " << EscapeForTerminal(imagePath) << '\n'
        << "  files:      " << summary.entryCount << " (after ./user_ver)\n"
        << "  payload:    " << summary.payloadLength << " bytes\n"
        << "  image:      " << summary.imageLength << " bytes\n"
        << "  version:    " << VersionNumbersText(summary.version) << '\n'
        << "  header CRC: " << Hex32(summary.headerCrc) << '\n'
        << "  data CRC:   " << Hex32(summary.dataCrc) << '\n';
}

}  // namespace

int RunCreate(const CreateOptions& options, std::ostream& out, std::ostream& err) {
    if (options.imagePath && options.imagePath->empty()) {
        PrintMessage(err, "the image path given with --output is empty");
        return kExitUsage;
    }
    // The list's items keep their kinds and paths as the dialog would take
    // them; the command line adds to them and overrides the rest.
    ReleaseList list;
    if (options.releaseList) {
        if (Status read = ReadReleaseList(*options.releaseList, list); !read.ok()) {
            PrintMessage(err, read.message());
            return kExitUsage;
        }
    }
    const std::string imagePath = options.imagePath.value_or(list.imagePath);
    const std::string versionText = options.versionText.value_or(list.versionText);
    if (imagePath.empty()) {
        PrintMessage(err, options.releaseList ? "the release list " + Quoted(*options.releaseList) +
                                                    " names no image path; give one with --output"
                                              : "no image path given: --output is required without --list");
        return kExitUsage;
    }
    EntryOrder order = EntryOrder::Listing;
    if (options.sort == "name") {
        order = EntryOrder::Name;
    } else if (options.sort != "none") {
        PrintMessage(err, "--sort " + Quoted(options.sort) + " is neither \"none\" nor \"name\"");
        return kExitUsage;
    }
    EntryHeaderFields headers;
    if (!HeaderFieldsOfOptions(options, headers, err)) return kExitUsage;
    std::vector<std::string> sources = options.sources;
    if (!SourcesOfLists(options, sources, err)) return kExitUsage;

    std::vector<SourceItem> items = std::move(list.items);
    for (const std::string& source : sources) {
        if (source.empty()) {
            PrintMessage(err, "a SOURCE is empty");
            return kExitUsage;
        }
        std::string path;
        if (!PickerPath(source, path, err)) {
            return kExitUsage;
        }
        const SourceKind kind = KindOnDisk(path);
        items.push_back(SourceItem{std::move(path), kind});
    }

    // Refused before any warning, which would repeat the whole text.
    if (Status length = CheckVersionTextLength(versionText); !length.ok()) {
        PrintMessage(err, length.message());
        return kExitUsage;
    }

    GenerateRequest request;
    request.imagePath = imagePath;
    request.versionText = versionText;
    request.jobs = options.jobs;
    request.order = order;
    request.headers = headers;
    // A text without four parts leaves the numbers empty, so the header
    // carries zeros; that is among the problems said here.
    ParseVersionText(versionText, request.versionNumbers);
    for (const std::string& problem : VersionTextProblems(versionText)) {
        PrintMessage(err, "warning: " + problem);
    }
    // Walked once the run owns its temporary file, so the walk never records it.
    request.collect = [&items](std::vector<SourceEntry>& entries, const WalkOptions& walkOptions) {
        return AppendSourceEntries(items, entries, walkOptions);
    };
    SignalCleanup signalCleanup;
    request.observer = &signalCleanup;

    ProgressLine progressLine(err);
    if (options.progressLine) request.progress = &progressLine;

    GenerateSummary summary;
    const Status generated = GenerateImage(std::move(request), &summary);
    progressLine.Finish();
    if (!generated.ok()) {
        PrintMessage(err, generated.message());
        return kExitFailure;
    }
    PrintSummary(imagePath, summary, out);
    return kExitOk;
}

}  // namespace zandrel
