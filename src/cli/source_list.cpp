/*
 * Cuts a list's bytes at one separator and collects the non-empty items, stopping at the first
 * that is not UTF-8.
 */
#include "cli/source_list.h"

#include <string_view>

#include "base/utf8.h"

namespace zandrel {

bool SplitSourceList(const std::string& bytes, bool nullSeparated, std::vector<std::string>& sources,
                     std::size_t& badItem) {
    const char separator = nullSeparated ? '\0' : '\n';
    std::size_t number = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find(separator, start);
        if (end == std::string::npos) end = bytes.size();
        std::string_view item(bytes.data() + start, end - start);
        start = end + 1;
        // Empty items count too, so badItem matches the line in the file: a bad name after "a" and
        // a blank line is 3.
        ++number;
        if (!nullSeparated && !item.empty() && item.back() == '\r') item.remove_suffix(1);
        if (item.empty()) continue;
        if (!IsUtf8(item)) {
            badItem = number;
            return false;
        }
        sources.emplace_back(item);
    }
    return true;
}

}  // namespace zandrel
