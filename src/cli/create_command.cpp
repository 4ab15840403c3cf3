#include "cli/create_command.h"
#include "base/text.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/path_separator.h"
#include "cli/exit_codes.h"
#include "cli/progress_line.h"
#include "cli/signal_cleanup.h"
#include "cli/text_escape.h"
#include "generate/generate_image.h"
#include "image/version_text.h"
#include "payload/payload_archive.h"
#include "payload/source_file.h"
#include "payload/source_walk.h"
#include "reader/image_reader.h"

namespace zandrel {

namespace {

namespace fs = std::filesystem;

// Paths are UTF-8 text on every system. Through char8_t std::filesystem
// takes them as such; from plain char it would read them in the C locale's
// encoding on Windows, byte by byte.
fs::path PathOfText(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string TextOfPath(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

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
    if (options.imagePath.empty()) {
        PrintMessage(err, "the image path given with --output is empty");
        return kExitUsage;
    }
    std::vector<SourceItem> items;
    for (const std::string& source : options.sources) {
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
    if (Status length = CheckVersionTextLength(options.versionText); !length.ok()) {
        PrintMessage(err, length.message());
        return kExitUsage;
    }

    GenerateRequest request;
    request.imagePath = options.imagePath;
    request.versionText = options.versionText;
    request.jobs = options.jobs;
    // A text without four parts leaves the numbers empty, so the header
    // carries zeros; that is among the problems said here.
    ParseVersionText(options.versionText, request.versionNumbers);
    for (const std::string& problem : VersionTextProblems(options.versionText)) {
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
    PrintSummary(options.imagePath, summary, out);
    return kExitOk;
}

}  // namespace zandrel
