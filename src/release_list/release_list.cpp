/*
 * Turns a release list into text and back, and moves that text to and from disk. FormatReleaseList
 * escapes each value through AppendLine, and ParseReleaseList undoes the escapes line by line with
 * Unescaped. ReadReleaseList takes in the whole file, parses it and only then resolves the paths
 * in it. WriteReleaseList formats first, then takes a temporary file, writes, closes and renames
 * it, in that order. Both readers fill a local list and move it out at the end, so a failure
 * leaves the caller's list as it was.
 */
#include "release_list/release_list.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "base/file_handle.h"
#include "base/path_separator.h"
#include "base/temporary_suffix.h"
#include "base/utf8.h"
#include "base/utf8_path.h"
#include "release_list/release_list_file.h"

namespace zandrel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

// Five chars hold the backslash, the x, two digits and the ending NUL; byte 0x09 gives `\x09`. The
// unsigned parameter keeps the number within two digits.
std::string ByteText(unsigned char byte) {
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return text;
}

// Takes digits of either case, though ByteText writes capitals; -1 means not a hex digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value " a b" becomes `\x20a b`: the inner blank stays, and a lone blank counts as an end.
// Bytes from 0x80 up pass through, so UTF-8 text stays readable in the file.
std::string Escaped(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto byte = static_cast<unsigned char>(value[i]);
        if (value[i] == '\\') {
            text += "\\\\";
        } else if (IsControl(byte) || (value[i] == ' ' && (i == 0 || i + 1 == value.size()))) {
            // A blank at either end is what editors trim.
            text += ByteText(byte);
        } else {
            text += value[i];
        }
    }
    return text;
}

// An empty value leaves the keyword alone on its line, without a blank, and ParseReleaseList reads
// that back as empty.
void AppendLine(std::string& text, std::string_view keyword, std::string_view value) {
    text += keyword;
    if (!value.empty()) {
        text += ' ';
        text += Escaped(value);
    }
    text += '\n';
}

// The value of line `number` with its escapes undone; none after a bad escape,
// with `failure` set.
std::optional<std::string> Unescaped(std::string_view raw, const std::string& listPath, std::int64_t number,
                                     Status& failure) {
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            value += raw[i];
            continue;
        }
        if (i + 1 < raw.size() && raw[i + 1] == '\\') {
            value += '\\';
            ++i;
            continue;
        }
        // All four characters must be there. `\x4A` gives 4 * 16 + 10 = 74, "J"; the or of the
        // digits is zero only for `\x00`, which is refused. The loop's own step adds the fourth
        // character to the three skipped here.
        if (i + 3 < raw.size() && raw[i + 1] == 'x') {
            const int high = HexDigit(raw[i + 2]);
            const int low = HexDigit(raw[i + 3]);
            // No path or text holds a NUL byte.
            if (high >= 0 && low >= 0 && (high | low) != 0) {
                value += static_cast<char>(high * 16 + low);
                i += 3;
                continue;
            }
        }
        // Name the escape as written: the backslash and what follows, up to "\xHH".
        std::size_t end = i + 1;
        if (end < raw.size()) {
            if (raw[end] == 'x') {
                end = std::min(raw.size(), i + 4);
            } else {
                // Takes a whole UTF-8 character after the backslash, so that the failure never
                // quotes half of one; a length of 0 still takes one byte. A backslash that ends
                // the line is quoted alone.
                const Utf8Sequence next = DecodeUtf8(raw, end);
                end += next.length == 0 ? 1 : next.length;
            }
        }
        failure = Failure::ListBadEscape(listPath, number, std::string(raw.substr(i, end - i)));
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string FormatReleaseList(const ReleaseList& list) {
    std::string text(kReleaseListHeader);
    text += '\n';
    AppendLine(text, "image", list.imagePath);
    AppendLine(text, "version", list.versionText);
    for (const SourceItem& item : list.items) {
        AppendLine(text, item.kind == SourceKind::Directory ? "folder" : "file", item.path);
    }
    return text;
}

Status ParseReleaseList(std::string_view text, const std::string& listPath, ReleaseList& list) {
    // Editors on Windows may start a UTF-8 file with a byte order mark.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    ReleaseList read;
    bool headerSeen = false;
    bool imageSeen = false;
    bool versionSeen = false;
    std::int64_t number = 0;
    // A newline at the very end starts no further line, and a last line without one is still read.
    // Numbers count from 1 and include the header and empty lines.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // Must come before the control check, which would refuse the carriage return of a Windows
        // line ending.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!IsUtf8(line)) return Failure::ListNotUtf8(listPath, number);
        // A raw tab fails here too; such bytes may only come as escapes.
        for (const char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            if (IsControl(byte)) return Failure::ListControlCharacter(listPath, number, ByteText(byte));
        }
        // Tested before empty lines are skipped, so an empty line above the header fails.
        if (!headerSeen) {
            if (line != kReleaseListHeader) return Failure::ListHeader(listPath);
            headerSeen = true;
            continue;
        }
        if (line.empty()) continue;
        // Only the first blank separates: "file a b" names "a b", and a second blank right after
        // the first belongs to the value.
        const std::size_t blank = line.find(' ');
        const std::string_view keyword = line.substr(0, blank);
        const std::string_view raw = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
        const bool image = keyword == "image";
        const bool version = keyword == "version";
        const bool folder = keyword == "folder";
        if (!image && !version && !folder && keyword != "file") {
            return Failure::ListUnknownLine(listPath, number, std::string(keyword));
        }
        Status failure = Status::Ok();
        std::optional<std::string> value = Unescaped(raw, listPath, number, failure);
        if (!value) return failure;
        // Checked again because escapes can build bytes the line did not show: `\xFF` is plain
        // ASCII as written, but not UTF-8 once undone.
        if (!IsUtf8(*value)) return Failure::ListNotUtf8(listPath, number);
        if (image || version) {
            bool& seen = image ? imageSeen : versionSeen;
            if (seen) return Failure::ListRepeatedLine(listPath, number, std::string(keyword));
            seen = true;
            (image ? read.imagePath : read.versionText) = std::move(*value);
            continue;
        }
        // Items, unlike image and version, may repeat; they keep the order of their lines.
        if (value->empty()) return Failure::ListEmptyPath(listPath, number, std::string(keyword));
        read.items.push_back({std::move(*value), folder ? SourceKind::Directory : SourceKind::File});
    }
    // Reached without a header when the text is empty or holds a byte order mark alone.
    if (!headerSeen) return Failure::ListHeader(listPath);
    list = std::move(read);
    return Status::Ok();
}

// With the list at /a/b/x.zlist, "../c/" becomes /a/b/../c/, then /a/c/, then /a/c. The
// normalising is lexical: links on the way are not followed.
std::string ResolvedListPath(const std::string& listPath, const std::string& value) {
    namespace fs = std::filesystem;
    const fs::path given = PathOfText(value);
    if (value.empty() || given.is_absolute()) return value;
    std::error_code error;
    fs::path folder = fs::absolute(PathOfText(listPath), error);
    if (error) folder = PathOfText(listPath);
    // As a picker gives it: normal, no trailing separator, which would leave
    // the folder's entries without its name.
    std::string resolved = TextOfPath((folder.parent_path() / given).lexically_normal());
    // Stops at a single character, which keeps the root "/", and after a colon, which keeps "C:\"
    // from turning into "C:".
    while (resolved.size() > 1 && (resolved.back() == '/' || resolved.back() == kPathSeparator) &&
           resolved[resolved.size() - 2] != ':') {
        resolved.pop_back();
    }
    return resolved;
}

Status ReadReleaseList(const std::string& path, ReleaseList& list) {
    FileHandle file;
    if (Status opened = FileHandle::OpenForReading(path, file); !opened.ok()) return opened;
    std::string text;
    char buffer[65536];
    for (;;) {
        std::size_t count = 0;
        if (Status read = file.Read(buffer, sizeof buffer, count); !read.ok()) return read;
        if (count == 0) break;
        text.append(buffer, count);
    }
    if (Status closed = file.Close(path); !closed.ok()) return closed;
    ReleaseList read;
    if (Status parsed = ParseReleaseList(text, path, read); !parsed.ok()) return parsed;
    // The version text is no path and stays as read; an empty image path stays empty.
    read.imagePath = ResolvedListPath(path, read.imagePath);
    for (SourceItem& item : read.items) item.path = ResolvedListPath(path, item.path);
    list = std::move(read);
    return Status::Ok();
}

Status WriteReleaseList(const std::string& path, const ReleaseList& list) {
    const std::string text = FormatReleaseList(list);
    const std::string temporaryPath = path + std::string(kTemporarySuffix);
    FileHandle file;
    // A failure here returns at once, as there is no temporary file of this save to remove yet.
    Status status = TakeListTemporary(temporaryPath, file);
    if (!status.ok()) return status;
    status = file.WriteAll(text.data(), text.size(), FailureKind::WriteTemporary, Action::WriteToDisk);
    // Closed before the rename, so that an error reported only on closing still keeps the old list
    // in place.
    if (status.ok()) status = file.Close(temporaryPath);
    if (status.ok()) status = ReplaceListFile(temporaryPath, path);
    if (!status.ok()) {
        // The handle is given up before the name is removed, since Windows may refuse to delete an
        // open file. The status keeps the first failure.
        file = FileHandle();
        RemoveListTemporary(temporaryPath);
    }
    return status;
}

}  // namespace zandrel
