/*
 * Compares two images and reports what was added, removed or changed, as text or as JSON. Each
 * image is loaded, checked for soundness and reduced to a list of entry headers with SHA-256
 * digests, so file contents are never held side by side. The two lists are then matched by
 * unpacked path, while the version is compared separately and its entry is left out of the list of
 * differences. The attribute names recorded during matching are the keys by which both report
 * forms later pick the values to show. The exit code follows from the same two results, the
 * version and the differences.
 */
#include "cli/diff_command.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <iomanip>
#include <map>

#include "base/sha256.h"
#include "base/text.h"
#include "cli/exit_codes.h"
#include "cli/info_report.h"
#include "cli/json_text.h"
#include "cli/text_escape.h"
#include "payload/entry_path.h"
#include "reader/image_reader.h"

namespace zandrel {

namespace {

// Digits of a SHA-256 shown on a terminal: enough to tell two apart.
constexpr std::size_t kShownDigestDigits = 12;

// Built with the same function as the keys in CompareEntries, so that the two can be compared as
// plain strings. The static is computed once, on first use.
const std::string& VersionEntryPath() {
    static const std::string path = UnpackedPath(kVersionEntryName);
    return path;
}

std::string TypeText(const PayloadEntry& entry) {
    switch (entry.type) {
        case PayloadEntryType::File:
            return "file";
        case PayloadEntryType::Directory:
            return "folder";
        case PayloadEntryType::Other:
            // Leaves the switch instead of returning, so the function still has a result for a
            // value outside the enumeration. The archive's own word for the type is preferred,
            // with "other" when it gave none.
            break;
    }
    return entry.otherType.empty() ? "other" : entry.otherType;
}

// Numbers and names both count: an entry that keeps uid 0 but whose user name changes is reported
// as a change of owner.
bool SameOwner(const PayloadEntry& a, const PayloadEntry& b) {
    return a.uid == b.uid && a.gid == b.gid && a.userName == b.userName && a.groupName == b.groupName;
}

// "2024-05-01 12:00:00 UTC" for seconds since 1970, without the C library's
// time functions, which differ between the systems and fail on far years.
std::string UtcText(std::int64_t seconds) {
    // Division truncates toward zero, so times before 1970 need the correction below. For -1 it
    // gives day 0 and rest -1, which become day -1 and rest 86399: 1969-12-31 23:59:59.
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Days to a civil date in the proleptic Gregorian calendar.
    days += 719468;
    // Day 0 is now 0000-03-01. Years are counted from March, which puts the leap day at the end of
    // a year, and an era is 400 years, or 146097 days. The subtraction for negative days rounds
    // the era down, so that dayOfEra stays within 0 to 146096.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days passed so far, so that a division by 365 gives the year. The last
    // term matters on the final day of an era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where
    // 146000 would give 400.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0, and (153 * shifted + 2) / 5 is the number of days before a
    // month: 0, 31, 61 and so on. For 1970-01-01, dayOfYear is 306, so shifted is 10, the day is
    // 306 - 306 + 1 = 1 and the month is 10 - 9 = 1.
    const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const std::int64_t month = shifted < 10 ? shifted + 3 : shifted - 9;
    // January and February close the year that began in the March before, so they belong to the
    // next calendar year: 1969 + 1 = 1970 for the day above.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // Large enough for any 64-bit time, whose year has at most 12 digits.
    char text[64];
    std::snprintf(text, sizeof text,
                  "%04" PRId64 "-%02" PRId64 "-%02" PRId64 " %02" PRId64 ":%02" PRId64 ":%02" PRId64 " UTC", year,
                  month, day, rest / 3600, rest / 60 % 60, rest % 60);
    return text;
}

std::string OwnerText(const PayloadEntry& entry) {
    std::string text = std::to_string(entry.uid) + ":" + std::to_string(entry.gid);
    // One name is enough to open the parentheses, and the missing one stays blank, as in "0:0
    // (root:)". The names come from the archive, so they are escaped before they reach a terminal.
    if (!entry.userName.empty() || !entry.groupName.empty()) {
        text += " (" + EscapeForTerminal(entry.userName) + ":" + EscapeForTerminal(entry.groupName) + ")";
    }
    return text;
}

// For display alone. Differences are found on the full digests, so a change is reported even if
// the shown digits happen to agree.
std::string ShortDigest(const std::string& sha256) {
    return sha256.empty() ? "none" : sha256.substr(0, kShownDigestDigits);
}

// "size 5000 -> 5001" and the like, for a terminal.
std::string ChangeText(const std::string& attribute, const DiffEntry& before, const DiffEntry& after) {
    const PayloadEntry& a = before.header;
    const PayloadEntry& b = after.header;
    // The strings tested here must match those CompareEntries records. Anything not named falls
    // through to the last line and is shown as content, so a new attribute needs its own branch
    // here and in AttributeJson.
    if (attribute == "storedName") {
        return "stored name \"" + EscapeForTerminal(a.name) + "\" -> \"" + EscapeForTerminal(b.name) + "\"";
    }
    if (attribute == "type") return "type " + EscapeForTerminal(TypeText(a)) + " -> " + EscapeForTerminal(TypeText(b));
    if (attribute == "size") return "size " + std::to_string(a.size) + " -> " + std::to_string(b.size);
    if (attribute == "mode") return "mode " + Octal(a.permissions) + " -> " + Octal(b.permissions);
    if (attribute == "modificationTime") {
        return "modified " + UtcText(a.modificationTime) + " -> " + UtcText(b.modificationTime);
    }
    if (attribute == "owner") return "owner " + OwnerText(a) + " -> " + OwnerText(b);
    return "content (SHA-256) " + ShortDigest(before.sha256) + " -> " + ShortDigest(after.sha256);
}

std::string EntryText(const DiffEntry& entry) {
    std::string text = TypeText(entry.header) + " " + Octal(entry.header.permissions) + ", " +
                       std::to_string(entry.header.size) + (entry.header.size == 1 ? " byte" : " bytes");
    if (!entry.sha256.empty()) text += ", SHA-256 " + ShortDigest(entry.sha256);
    // Escapes the whole text at once, since the type may be a word taken from the archive.
    return EscapeForTerminal(text);
}

Json OwnerJson(const PayloadEntry& entry) {
    return {{"uid", entry.uid},
            {"gid", entry.gid},
            {"userName", JsonText(entry.userName)},
            {"groupName", JsonText(entry.groupName)}};
}

// Null stands for an entry that was not hashed, such as a folder. An empty file does have a
// digest, that of zero bytes, and so stays distinguishable.
Json DigestJson(const std::string& sha256) {
    return sha256.empty() ? Json(nullptr) : Json(sha256);
}

Json EntryJson(const DiffEntry& entry) {
    const PayloadEntry& header = entry.header;
    return {{"name", JsonText(header.name)},
            {"type", JsonText(TypeText(header))},
            {"mode", Octal(header.permissions)},
            {"size", header.size},
            {"modificationTime", header.modificationTime},
            {"owner", OwnerJson(header)},
            {"content", DigestJson(entry.sha256)}};
}

// The JSON counterpart of ChangeText, giving one side of a change at a time. Sizes and times stay
// numbers, the mode is octal text as in EntryJson, and the digest is given in full. A name without
// a branch is answered with the digest.
Json AttributeJson(const std::string& attribute, const DiffEntry& entry) {
    const PayloadEntry& header = entry.header;
    if (attribute == "storedName") return JsonText(header.name);
    if (attribute == "type") return JsonText(TypeText(header));
    if (attribute == "size") return header.size;
    if (attribute == "mode") return Octal(header.permissions);
    if (attribute == "modificationTime") return header.modificationTime;
    if (attribute == "owner") return OwnerJson(header);
    return DigestJson(entry.sha256);
}

// An image that was read and found sound, with its entries and their digests.
struct ComparedImage {
    LoadedImage image;
    std::vector<DiffEntry> entries;
    std::string versionDigest;  // of "./user_ver", which may be longer than the text a report keeps
};

// Loads the image at `path` and reads its entries; false (after saying why
// on `err`) when it cannot be read or is not sound.
bool ReadComparedImage(const std::string& path, ComparedImage& compared, std::ostream& err) {
    if (Status loaded = LoadImageFile(path, compared.image); !loaded.ok()) {
        PrintMessage(err, loaded.message());
        return false;
    }
    // A file can load and still fail its checks. Comparing such an image could report damage as a
    // difference, so it is refused here with the names of the checks.
    if (!compared.image.report.sound()) {
        PrintMessage(err, path + " is not a sound image; checks not passed: " + UnpassedChecks(compared.image.report));
        return false;
    }
    const Status read =
        ReadImageEntries(compared.image, [&compared](const PayloadEntry& header, PayloadEntryData& data) -> Status {
            // The digest starts empty and stays so for anything but a file; later code reads an
            // empty digest as "no data to compare".
            DiffEntry entry{header, {}};
            if (header.type == PayloadEntryType::File) {
                // Hashed piece by piece as the archive hands it out.
                Sha256 hash;
                const Status hashed = data.Read(
                    [&hash](const std::uint8_t* bytes, std::size_t length) { return hash.Update(bytes, length); });
                if (!hashed.ok()) return hashed;
                Sha256::Digest digest{};
                if (Status finished = hash.Finish(digest); !finished.ok()) return finished;
                entry.sha256 = DigestHex(digest);
            }
            // The entry is stored further down, so the list is empty for the first entry alone. A
            // later entry of the same name therefore cannot replace the digest.
            if (compared.versionDigest.empty() && compared.entries.empty() && header.name == kVersionEntryName) {
                compared.versionDigest = entry.sha256;
            }
            compared.entries.push_back(std::move(entry));
            return Status::Ok();
        });
    if (!read.ok()) {
        PrintMessage(err, read.message());
        return false;
    }
    return true;
}

// The version is the same when the header's numbers and the digest of the version entry both
// agree. The digest is used rather than the report's text because that text may be cut short, and
// two long texts could then look equal.
bool SameVersion(const ComparedImage& a, const ComparedImage& b) {
    return std::equal(std::begin(a.image.report.version), std::end(a.image.report.version),
                      std::begin(b.image.report.version)) &&
           a.versionDigest == b.versionDigest;
}

std::string VersionText(const ImageReport& report) {
    std::string text =
        VersionNumbersText(report.version) + " \"" + EscapeForTerminal(report.payload.versionText) + "\"";
    if (!report.payload.versionTextComplete) text += " (cut short)";
    return text;
}

void PrintText(const DiffOptions& options, const ComparedImage& before, const ComparedImage& after, bool sameVersion,
               const std::vector<EntryDifference>& differences, std::ostream& out) {
    // The width applies to the next item written, so it pads the label and leaves the value as it
    // is. A label must stay under 14 characters to keep a gap before its value.
    const auto field = [&out](const char* label, const std::string& value) {
        out << std::left << std::setw(14) << label << value << '\n';
    };
    field("Old image:", EscapeForTerminal(options.oldImagePath));
    field("Old version:", VersionText(before.image.report));
    field("New image:", EscapeForTerminal(options.newImagePath));
    field("New version:", VersionText(after.image.report));
    if (!differences.empty()) out << '\n';

    // Indexed by the kind's numeric value, so the enumerators must stay within 0 to 2; a fourth
    // kind needs a larger array.
    std::size_t counts[3] = {};
    for (const EntryDifference& difference : differences) {
        ++counts[static_cast<int>(difference.kind)];
        switch (difference.kind) {
            case EntryDifference::Kind::Added:
                out << "added    " << EscapeForTerminal(difference.after->header.name) << ": "
                    << EntryText(*difference.after) << '\n';
                break;
            case EntryDifference::Kind::Removed:
                out << "removed  " << EscapeForTerminal(difference.before->header.name) << ": "
                    << EntryText(*difference.before) << '\n';
                break;
            case EntryDifference::Kind::Changed: {
                out << "changed  " << EscapeForTerminal(difference.after->header.name) << ": ";
                // Empty before the first attribute and "; " from then on, so the line neither
                // starts nor ends with a separator.
                const char* separator = "";
                for (const std::string& attribute : difference.changed) {
                    out << separator << ChangeText(attribute, *difference.before, *difference.after);
                    separator = "; ";
                }
                out << '\n';
                break;
            }
        }
    }

    out << '\n';
    // An empty list is not enough, as the version entry is left out of it. When nothing but the
    // version changed, the line below reads "the versions differ; 0 added, 0 removed, 0 changed".
    if (differences.empty() && sameVersion) {
        out << "Identical: the same version and the same entries.\n";
        return;
    }
    out << "Different: " << (sameVersion ? "the same version" : "the versions differ") << "; "
        << counts[static_cast<int>(EntryDifference::Kind::Added)] << " added, "
        << counts[static_cast<int>(EntryDifference::Kind::Removed)] << " removed, "
        << counts[static_cast<int>(EntryDifference::Kind::Changed)] << " changed\n";
}

Json ImageJson(const std::string& path, const ImageReport& report) {
    return {{"file", JsonText(path)},
            {"version", {report.version[0], report.version[1], report.version[2], report.version[3]}},
            {"versionText", JsonText(report.payload.versionText)},
            {"versionTextComplete", report.payload.versionTextComplete}};
}

void PrintJsonReport(const DiffOptions& options, const ComparedImage& before, const ComparedImage& after,
                     bool sameVersion, const std::vector<EntryDifference>& differences, std::ostream& out) {
    Json json;
    json["old"] = ImageJson(options.oldImagePath, before.image.report);
    json["new"] = ImageJson(options.newImagePath, after.image.report);
    // The same condition as the exit code in RunDiff; the two must change together.
    json["identical"] = sameVersion && differences.empty();
    json["sameVersion"] = sameVersion;
    Json& added = json["added"] = Json::array();
    Json& removed = json["removed"] = Json::array();
    Json& changed = json["changed"] = Json::array();
    for (const EntryDifference& difference : differences) {
        switch (difference.kind) {
            case EntryDifference::Kind::Added:
                added.push_back(EntryJson(*difference.after));
                break;
            case EntryDifference::Kind::Removed:
                removed.push_back(EntryJson(*difference.before));
                break;
            case EntryDifference::Kind::Changed: {
                Json change;
                change["name"] = JsonText(difference.after->header.name);
                // Each changed attribute becomes a key of its own beside "name": a size going from
                // 5000 to 5001 gives "size" with "old" 5000 and "new" 5001. Attributes that did
                // not change are absent.
                for (const std::string& attribute : difference.changed) {
                    change[attribute] = {{"old", AttributeJson(attribute, *difference.before)},
                                         {"new", AttributeJson(attribute, *difference.after)}};
                }
                changed.push_back(std::move(change));
                break;
            }
        }
    }
    PrintJson(json, out);
}

}  // namespace

// Takes both lists by value because the entries are moved, first into the maps and then into the
// results. The maps are sorted by path, so one pass over both finds every difference, and the
// results come out in path order.
std::vector<EntryDifference> CompareEntries(std::vector<DiffEntry> before, std::vector<DiffEntry> after) {
    // Keyed by the path an entry unpacks to; of two entries on one path the
    // later wins, as it does when the payload is unpacked.
    const auto byPath = [](std::vector<DiffEntry>& entries) {
        std::map<std::string, DiffEntry> keyed;
        for (DiffEntry& entry : entries) {
            std::string path = UnpackedPath(entry.header.name);
            // The version entry is judged by SameVersion; kept here, a new version would also
            // count as a changed entry.
            if (path == VersionEntryPath()) continue;
            keyed.insert_or_assign(std::move(path), std::move(entry));
        }
        return keyed;
    };
    std::map<std::string, DiffEntry> old = byPath(before);
    std::map<std::string, DiffEntry> current = byPath(after);

    std::vector<EntryDifference> differences;
    auto a = old.begin();
    auto b = current.begin();
    // Each round handles the smaller of the two current paths. With old a, b and new b, c: a is
    // less than b, so a is removed; b meets b and the two are compared; the old side is then at
    // its end, so c is added.
    while (a != old.end() || b != current.end()) {
        EntryDifference difference;
        if (b == current.end() || (a != old.end() && a->first < b->first)) {
            difference.kind = EntryDifference::Kind::Removed;
            difference.path = a->first;
            difference.before = std::move(a->second);
            ++a;
        } else if (a == old.end() || b->first < a->first) {
            difference.kind = EntryDifference::Kind::Added;
            difference.path = b->first;
            difference.after = std::move(b->second);
            ++b;
        } else {
            const PayloadEntry& x = a->second.header;
            const PayloadEntry& y = b->second.header;
            std::vector<std::string>& changed = difference.changed;
            // The keys are equal here, yet the stored names can still differ, as two spellings may
            // unpack to one path.
            if (x.name != y.name) changed.push_back("storedName");
            // A link that points elsewhere also counts as a change of type; there is no separate
            // attribute for the target.
            if (x.type != y.type || x.otherType != y.otherType || x.linkTarget != y.linkTarget) {
                changed.push_back("type");
            }
            if (x.size != y.size) changed.push_back("size");
            if (x.permissions != y.permissions) changed.push_back("mode");
            if (x.modificationTime != y.modificationTime) changed.push_back("modificationTime");
            if (!SameOwner(x, y)) changed.push_back("owner");
            // Data is compared where both have some: a change of type says the rest.
            if (!a->second.sha256.empty() && !b->second.sha256.empty() && a->second.sha256 != b->second.sha256) {
                changed.push_back("content");
            }
            difference.kind = EntryDifference::Kind::Changed;
            difference.path = a->first;
            difference.before = std::move(a->second);
            difference.after = std::move(b->second);
            // Both sides advance before the check for an empty list. An unchanged pair skips the
            // push_back, and without the earlier steps the loop would meet the same pair again
            // without end.
            ++a;
            ++b;
            if (changed.empty()) continue;
        }
        differences.push_back(std::move(difference));
    }
    return differences;
}

int RunDiff(const DiffOptions& options, std::ostream& out, std::ostream& err) {
    // Both are read, so that a damaged image on either side is named.
    ComparedImage before;
    ComparedImage after;
    const bool oldRead = ReadComparedImage(options.oldImagePath, before, err);
    const bool newRead = ReadComparedImage(options.newImagePath, after, err);
    // Tested only after both reads, so that one run can give the reasons for both images.
    if (!oldRead || !newRead) return kExitDamaged;

    const bool sameVersion = SameVersion(before, after);
    // Passes copies, since CompareEntries empties what it is given.
    const std::vector<EntryDifference> differences = CompareEntries(before.entries, after.entries);
    if (options.json) {
        PrintJsonReport(options, before, after, sameVersion, differences, out);
    } else {
        PrintText(options, before, after, sameVersion, differences, out);
    }
    // A report that did not arrive answers nothing: 1 would read as "they
    // differ". The reason is said as the program ends.
    if (!out.flush()) return kExitDamaged;
    // Success needs both an equal version and no differences, as in the two reports.
    return sameVersion && differences.empty() ? kExitOk : kExitDiffers;
}

}  // namespace zandrel
