/*
 * Turns one inspected image into a report on `out` and an exit code. The report is printed before
 * the verdict is looked at, so an image that is not sound still gets its full listing; verdict
 * messages go to `err` and stay out of the JSON.
 */
#include "cli/info_command.h"

#include "cli/exit_codes.h"
#include "cli/info_report.h"
#include "cli/text_escape.h"
#include "reader/image_reader.h"

namespace zandrel {

int RunInfo(const InfoOptions& options, std::ostream& out, std::ostream& err) {
    ImageReport report;
    if (Status read = InspectImageFile(options.imagePath, report); !read.ok()) {
        PrintMessage(err, read.message());
        return kExitUsage;
    }
    if (options.json) {
        PrintReportJson(options.imagePath, report, out);
    } else {
        PrintReportText(options.imagePath, report, out);
    }
    if (!report.sound()) {
        PrintMessage(err, options.imagePath + " is not a sound image; checks not passed: " + UnpassedChecks(report));
        return kExitFailure;
    }
    // Warnings leave the exit code at 0.
    if (const std::string warnings = WarningChecks(report); !warnings.empty()) {
        PrintMessage(err, "warning: " + options.imagePath + " is sound, with warnings from checks: " + warnings);
    }
    return kExitOk;
}

}  // namespace zandrel
