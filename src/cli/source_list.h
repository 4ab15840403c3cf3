#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zandrel {

// The whole content of the file at `path`, or of standard input for "-",
// as bytes (binary on every system; a pipe is read to its end). False, with
// the system's words in `reason`, when it cannot be read.
bool ReadListFile(const std::string& path, std::string& bytes, std::string& reason);

// The value of the environment variable `name`, as UTF-8 on every system;
// none when it is not set.
std::optional<std::string> EnvironmentVariable(const char* name);

// The sources a list names, in order, as tar takes them from --files-from:
// one a line (a CR before the LF dropped, so that lists written on Windows
// work), or separated by NUL bytes with `nullSeparated`; empty ones are
// skipped. False when a source is not UTF-8, with `badItem` set to its
// number, counted from 1 (the line, or the NUL-separated name).
bool SplitSourceList(const std::string& bytes, bool nullSeparated, std::vector<std::string>& sources,
                     std::size_t& badItem);

}  // namespace zandrel
