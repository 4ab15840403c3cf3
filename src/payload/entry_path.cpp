#include "payload/entry_path.h"

#include <algorithm>
#include <vector>

namespace zandrel {

namespace {

constexpr char kSeparator = '/';

// In the folder index: the entry's index, and whether the entry is that folder
// itself rather than an entry below it.
std::size_t FolderValue(std::size_t index, bool itself) {
    return index * 2 + (itself ? 1 : 0);
}
std::size_t EntryOf(std::size_t value) {
    return value / 2;
}
bool IsFolderItself(std::size_t value) {
    return value % 2 == 1;
}

}  // namespace

std::string UnpackedPath(std::string_view name) {
    std::vector<std::string_view> components;
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find(kSeparator, start), name.size());
        const std::string_view component = name.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") continue;
        if (component == ".." && !components.empty() && components.back() != "..") {
            components.pop_back();
        } else {
            components.push_back(component);
        }
    }
    std::string path;
    for (const std::string_view component : components) {
        if (!path.empty()) path += kSeparator;
        path += component;
    }
    return path;
}

bool IsUnpackedPath(std::string_view name) {
    if (name.empty()) return true;
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find(kSeparator, start), name.size());
        const std::string_view component = name.substr(start, end - start);
        if (component.empty() || component == "." || component == "..") return false;
        start = end + 1;
    }
    return true;
}

void EntryPathIndex::Reserve(std::size_t entries) {
    files_.reserve(entries);
    folders_.reserve(entries / 4);
}

std::optional<EntryPathIndex::Clash> EntryPathIndex::Add(std::string_view name, bool folder, std::size_t index) {
    std::string_view path = name;
    if (!IsUnpackedPath(name)) {
        built_.push_back(UnpackedPath(name));
        path = built_.back();
    }
    // The folder the payload is unpacked into holds everything; an entry
    // that lands on it clashes with none (the reader judges such names).
    if (path.empty()) return std::nullopt;

    std::optional<Clash> clash;
    const auto note = [&clash](std::size_t earlier, ClashKind kind, std::string_view where) {
        if (!clash) clash = Clash{earlier, kind, std::string(where)};
    };
    if (const auto file = files_.find(path); file != files_.end()) {
        // Two folder entries of one path are the same folder; a file and anything else are not.
        note(file->second, ClashKind::SamePath, path);
    } else if (!folder) {
        if (const auto needed = folders_.find(path); needed != folders_.end()) {
            note(EntryOf(needed->second),
                 IsFolderItself(needed->second) ? ClashKind::SamePath : ClashKind::EarlierBelowLater, path);
        }
    }

    // The folders this entry needs, from the deepest up. Once one is known,
    // so are those above it.
    for (std::size_t cut = path.rfind(kSeparator); cut != std::string_view::npos && cut > 0;
         cut = path.rfind(kSeparator, cut - 1)) {
        const std::string_view above = path.substr(0, cut);
        if (folders_.count(above) != 0) break;
        if (const auto file = files_.find(above); file != files_.end()) {
            note(file->second, ClashKind::LaterBelowEarlier, above);
        }
        folders_.emplace(above, FolderValue(index, false));
    }

    if (folder) {
        folders_.emplace(path, FolderValue(index, true));
    } else {
        files_.emplace(path, index);
    }
    return clash;
}

}  // namespace zandrel
