/*
 * Turns the command line into one call of a command's run function. Every option is bound to a
 * field of an options struct or to a local flag, parsing fills these in, and the subcommand that
 * was parsed decides which struct is handed on. Help, version and usage errors leave the parser as
 * an exception and end here, before any command runs. What depends on the surroundings, the
 * terminal and the environment, is added between parsing and the call.
 */
#include "cli/zandrel_image_tool.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "base/version.h"
#include "cli/create_command.h"
#include "cli/diff_command.h"
#include "cli/exit_codes.h"
#include "cli/extract_command.h"
#include "cli/info_command.h"
#include "cli/source_list.h"
#include "cli/text_escape.h"

namespace zandrel {

namespace {
// More threads than this only cost memory.
constexpr unsigned kMaxJobs = 256;
}  // namespace

int RunZandrelImage(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    CLI::App app("Packs files into a firmware update image and reads images back.", "zandrel-image");
    app.set_version_flag("--version", std::string("zandrel-image ") + ZANDREL_VERSION);
    // Exactly one subcommand gets past the parser, which is why the last return needs no test.
    app.require_subcommand(1);

    // The parser keeps references to these fields and writes them during parse, so the struct has
    // to stay in scope until then.
    CreateOptions create;
    CLI::App* createCommand =
        app.add_subcommand("create", "Pack folders (walked) and files, in the order given, into an image.");
    // Not marked required, because a release list may name the image; the parser lets a create
    // without it through.
    createCommand->add_option("-o,--output", create.imagePath,
                              "Path of the image file to write (required unless the --list names one)");
    createCommand->add_option("--version-text", create.versionText,
                              "Version text a.b.c.d, stored in ./user_ver and in the header (default: the --list's)");
    createCommand
        ->add_option("--list", create.releaseList,
                     "Release list (.zlist) whose sources come first, before the SOURCEs and --files-from lists, "
                     "and which gives the image path and the version text unless --output and --version-text do")
        ->type_name("LIST");
    // The range includes both ends: 1 and 256 pass, while 0 or 257 is a usage error. The check
    // runs on a given value only, so the default in CreateOptions need not lie within it.
    createCommand
        ->add_option("-j,--jobs", create.jobs,
                     "Threads that compress the payload (default: one per core; 1 compresses on the main thread)")
        ->check(CLI::Range(1u, kMaxJobs));
    bool quiet = false;
    createCommand->add_flag("-q,--quiet", quiet, "Show no progress line on a terminal");
    // type_name only sets the placeholder shown in the help; it restricts no value.
    createCommand
        ->add_option("--sort", create.sort,
                     "Order of each folder's entries: none (as the file system lists them; the default) or name "
                     "(byte order of the UTF-8 names)")
        ->type_name("ORDER");
    createCommand
        ->add_option("--mtime", create.mtime,
                     "Latest modification time the entries may carry, in seconds since 1970-01-01 UTC (default: "
                     "SOURCE_DATE_EPOCH); every entry carries 0, so the bytes stay the same")
        ->type_name("SECONDS");
    createCommand
        ->add_option("--owner", create.owner, "Numeric owner id of every entry, with no owner name (default 0)")
        ->type_name("N");
    createCommand
        ->add_option("--group", create.group, "Numeric group id of every entry, with no group name (default 0)")
        ->type_name("N");
    // For example, "--files-from a.txt dir" reads a.txt as a list and leaves dir to SOURCE.
    createCommand
        ->add_option("--files-from", create.filesFrom,
                     "Read more sources from FILE (- for standard input), one a line, after those of the command "
                     "line; may be given more than once")
        ->type_name("FILE")
        ->allow_extra_args(false);  // one list each time: what follows is a SOURCE
    createCommand->add_flag("--null", create.nullSeparated,
                            "The --files-from lists end each source with a NUL byte instead of a line end");
    // Optional for the parser, since the sources may come from lists alone.
    createCommand->add_option("SOURCE", create.sources, "Folders and files to pack");

    InfoOptions info;
    CLI::App* infoCommand = app.add_subcommand("info", "Check an image and list its payload.");
    infoCommand->add_option("IMAGE", info.imagePath, "Image file to read")->required();
    infoCommand->add_flag("--json", info.json, "Print the report as JSON");

    ExtractOptions extract;
    CLI::App* extractCommand =
        app.add_subcommand("extract", "Check an image and unpack its files and folders into a folder.");
    extractCommand->add_option("IMAGE", extract.imagePath, "Image file to read")->required();
    // Positionals are filled in the order they are declared, so IMAGE has to be added before DIR.
    extractCommand->add_option("DIR", extract.folder, "Folder to unpack into; created when missing")->required();
    extractCommand->add_flag("--force", extract.force,
                             "Unpack what can be read even when checks fail, skipping refused entries (exit code 1)");
    extractCommand->add_flag("--overwrite", extract.overwrite,
                             "Replace files that already exist in DIR (removed first, never written through)");
    bool extractQuiet = false;
    extractCommand->add_flag("-q,--quiet", extractQuiet, "Show no progress line on a terminal");

    DiffOptions diff;
    CLI::App* diffCommand = app.add_subcommand(
        "diff", "Compare the payloads of two images: their versions and every entry added, removed or changed.");
    // The order of these two declarations decides which image counts as the older.
    diffCommand->add_option("OLD", diff.oldImagePath, "The older image")->required();
    diffCommand->add_option("NEW", diff.newImagePath, "The newer image")->required();
    diffCommand->add_flag("--json", diff.json, "Print the differences as JSON");

    try {
        // --help and --version also arrive as a ParseError, so the handler below serves success as
        // well as failure.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // The parser's messages quote the arguments as given: escaped like every other line.
        std::ostringstream parserOut;
        std::ostringstream parserErr;
        // Help and version text goes to the first stream with code 0, an error to the second with
        // a nonzero code. The parser's various error codes are then folded into kExitUsage.
        const int code = app.exit(error, parserOut, parserErr);
        out << EscapeLinesForTerminal(parserOut.str());
        err << EscapeLinesForTerminal(parserErr.str());
        return code == 0 ? kExitOk : kExitUsage;
    }

    if (createCommand->parsed()) {
        // Worked out after parsing, when the flag is known: a terminal with -q gives false, and so
        // does a redirected stream without it.
        create.progressLine = errIsTerminal && !quiet;
        // Passed on beside --mtime, not merged with it, so RunCreate sees both.
        create.sourceDateEpoch = EnvironmentVariable("SOURCE_DATE_EPOCH");
        return RunCreate(create, out, err);
    }
    if (extractCommand->parsed()) {
        extract.progressLine = errIsTerminal && !extractQuiet;
        return RunExtract(extract, out, err);
    }
    if (diffCommand->parsed()) {
        return RunDiff(diff, out, err);
    }
    return RunInfo(info, out, err);
}

}  // namespace zandrel
