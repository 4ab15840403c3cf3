#include "cli/info_command.h"

#include "cli/exit_codes.h"
#include "cli/info_report.h"
#include "cli/text_escape.h"
#include "generate/image_reader.h"

int RunInfo(const InfoOptions& options, std::ostream& out, std::ostream& err) {
    ImageReport report;
    if (Status read = InspectImageFile(options.imagePath, report); !read.ok()) {
        err << "zandrel-image: " << EscapeForTerminal(read.message()) << '\n';
        return kExitUsage;
    }
    if (options.json) {
        PrintReportJson(options.imagePath, report, out);
    } else {
        PrintReportText(options.imagePath, report, out);
    }
    if (!report.sound()) {
        err << "zandrel-image: " << EscapeForTerminal(options.imagePath)
            << " is not a sound image; checks not passed: " << UnpassedChecks(report) << '\n';
        return kExitFailure;
    }
    if (const std::string warnings = WarningChecks(report); !warnings.empty()) {
        err << "zandrel-image: warning: " << EscapeForTerminal(options.imagePath)
            << " is sound, with warnings from checks: " << warnings << '\n';
    }
    return kExitOk;
}
