/*
 * Renders an image report as aligned text or as JSON, and picks out the names of checks by
 * verdict. Both printers take verdict and type words from the same helpers, so the two forms agree
 * on them. Parts that depend on a flag of the report, such as the header fields and the payload
 * listing, are left out of the text but given as null in the JSON. The text form ends with a
 * verdict line built from the same check lists that callers can ask for.
 */
#include "cli/info_report.h"
#include "base/text.h"

#include <cstdio>
#include <iomanip>

#include "cli/json_text.h"
#include "cli/text_escape.h"

namespace zandrel {

namespace {

const char* VerdictText(CheckVerdict verdict) {
    switch (verdict) {
        case CheckVerdict::Passed:
            return "passed";
        case CheckVerdict::Failed:
            return "failed";
        case CheckVerdict::NotChecked:
            return "not checked";
        case CheckVerdict::Warning:
            return "warning";
    }
    // Reached only by a value outside the enum; it must not read as passed.
    return "not checked";
}

const char* TypeText(PayloadEntryType type) {
    switch (type) {
        case PayloadEntryType::File:
            return "file";
        case PayloadEntryType::Directory:
            return "folder";
        case PayloadEntryType::Other:
            return "other";
    }
    return "other";
}

// The value goes out as it is, so callers escape text that comes from a path or an image. The
// width pads a label to 17 columns but does not cut a longer one.
void PrintField(std::ostream& out, const char* label, const std::string& value) {
    out << std::left << std::setw(17) << label << value << '\n';
}

// "header CRC, data CRC": the names of the checks whose verdict `wanted` accepts.
template <typename Wanted>
std::string CheckNames(const ImageReport& report, Wanted wanted) {
    // Names keep the order of the report's checks; the result is empty when no verdict is
    // accepted, which callers use as the test for "none".
    std::string names;
    for (const ImageCheck& check : report.checks) {
        if (wanted(check.verdict)) {
            if (!names.empty()) {
                names += ", ";
            }
            names += check.name;
        }
    }
    return names;
}

}  // namespace

// A check that was not run counts as unpassed, just like a failed one. With verdicts passed,
// warning, failed and not checked, the last two are named.
std::string UnpassedChecks(const ImageReport& report) {
    return CheckNames(report, [](CheckVerdict verdict) {
        return verdict != CheckVerdict::Passed && verdict != CheckVerdict::Warning;
    });
}

std::string WarningChecks(const ImageReport& report) {
    return CheckNames(report, [](CheckVerdict verdict) { return verdict == CheckVerdict::Warning; });
}

void PrintReportText(const std::string& path, const ImageReport& report, std::ostream& out) {
    PrintField(out, "Image:", EscapeForTerminal(path));
    PrintField(out, "Length:", std::to_string(report.fileLength) + " bytes");
    if (report.headerPresent) {
        PrintField(out, "Version:", VersionNumbersText(report.version));
        PrintField(out, "Payload length:", std::to_string(report.payloadLength) + " bytes");
        PrintField(out, "Data length:", std::to_string(report.dataLength) + " bytes");
        PrintField(out, "Header CRC:", Hex32(report.headerCrc));
        PrintField(out, "Data CRC:", Hex32(report.dataCrc));
    }
    const PayloadListing& payload = report.payload;
    // The version text is shown only when the payload was listed and its version entry came first;
    // the quotes make an empty text or blanks at its end visible.
    if (report.payloadListed && payload.versionEntryFirst) {
        std::string shown = "\"";
        shown += EscapeForTerminal(payload.versionText);
        shown += '"';
        if (!payload.versionTextComplete) {
            shown += " (cut short)";
        }
        PrintField(out, "Version text:", shown);
    }

    out << "\nChecks:\n";
    for (const ImageCheck& check : report.checks) {
        // A width holds for the next item only, so each column sets its own. Details start after 2
        // + 13 + 21 = 36 columns.
        out << "  " << std::left << std::setw(13) << VerdictText(check.verdict) << std::setw(21) << check.name
            << EscapeForTerminal(check.detail) << '\n';
    }

    if (report.payloadListed) {
        out << "\nEntries: " << payload.entries.size() << '\n';
        for (const PayloadEntryInfo& entry : payload.entries) {
            // Alignment, unlike width, stays set on the stream, so every row switches back to left
            // for the type and to right for the size. A size of 1234 gets eight blanks before it.
            out << "  " << std::left << std::setw(7) << TypeText(entry.type) << Octal(entry.permissions) << ' '
                << std::right << std::setw(12) << entry.size << "  " << EscapeForTerminal(entry.name) << '\n';
        }
    }

    if (!report.sound()) {
        out << "\nNOT a sound image: " << UnpassedChecks(report) << '\n';
    } else if (const std::string warnings = WarningChecks(report); !warnings.empty()) {
        out << "\nSound image, with warnings: " << warnings << '\n';
    } else {
        out << "\nSound image.\n";
    }
}

void PrintReportJson(const std::string& path, const ImageReport& report, std::ostream& out) {
    Json json;
    json["file"] = JsonText(path);
    json["length"] = report.fileLength;
    json["sound"] = report.sound();
    if (report.headerPresent) {
        // The CRCs are strings in the same form as in the text report, while the lengths and the
        // four version parts stay numbers.
        json["header"] = {{"headerCrc", Hex32(report.headerCrc)},
                          {"dataCrc", Hex32(report.dataCrc)},
                          {"marker", static_cast<unsigned int>(report.marker)},
                          {"payloadLength", report.payloadLength},
                          {"dataLength", report.dataLength},
                          {"version", {report.version[0], report.version[1], report.version[2], report.version[3]}}};
    } else {
        json["header"] = nullptr;
    }

    // This reference is last used before "payload" is added to the parent, so it need not outlive
    // that insertion.
    Json& checks = json["checks"] = Json::array();
    for (const ImageCheck& check : report.checks) {
        checks.push_back({{"name", JsonText(check.name)},
                          {"verdict", VerdictText(check.verdict)},
                          {"detail", JsonText(check.detail)}});
    }

    if (!report.payloadListed) {
        json["payload"] = nullptr;
    } else {
        const PayloadListing& payload = report.payload;
        Json& listed = json["payload"];
        // Null tells a payload whose version entry is not first from one whose version text is
        // empty.
        listed["versionText"] = payload.versionEntryFirst ? JsonText(payload.versionText) : Json(nullptr);
        listed["versionTextComplete"] = payload.versionTextComplete;
        Json& entries = listed["entries"] = Json::array();
        for (const PayloadEntryInfo& entry : payload.entries) {
            entries.push_back({{"name", JsonText(entry.name)},
                               {"type", TypeText(entry.type)},
                               {"mode", Octal(entry.permissions)},
                               {"size", entry.size}});
        }
    }
    PrintJson(json, out);
}

}  // namespace zandrel
