#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zandrel {

// Where the entries of a payload land when it is unpacked. The writer and the
// reader judge names by these rules alone.

// The payload's first entry, which holds the version text.
inline constexpr std::string_view kVersionEntryName = "./user_ver";

// The path `name` unpacks to, relative to the folder the payload is unpacked
// into: empty and "." components dropped, each ".." taking back the component
// before it. A leading "/" counts as none, as tar drops it when it unpacks.
// So "./a", "a", "/a", "./x/../a" and ".//a" all give "a"; "." and "" give ""
// (the folder itself); "../a" stays "../a". Bytes are otherwise compared as
// they are: the device's file system tells "A" from "a".
std::string UnpackedPath(std::string_view name);

// True when UnpackedPath(name) would give `name` itself; answers without
// building anything, which is the common case.
bool IsUnpackedPath(std::string_view name);

// Finds entries that would unpack onto one another: two at the same path,
// or a file where another entry needs a folder ("cfg" and "cfg/a"). Entries
// are added in archive order; each costs about the length of its name, so a
// payload of a million entries is checked in one pass.
class EntryPathIndex {
public:
    enum class ClashKind {
        SamePath,           // both land on `path`
        LaterBelowEarlier,  // the earlier entry is the file `path`; the later one lies below it
        EarlierBelowLater,  // the later entry is the file `path`; the earlier one lies below it
    };
    struct Clash {
        std::size_t earlier;  // the index the earlier entry was added with
        ClashKind kind;
        std::string path;  // where the two meet, as UnpackedPath gives it
    };

    void Reserve(std::size_t entries);

    // Adds the entry `index` named `name`, a folder entry when `folder`.
    // Returns the first earlier entry it clashes with, if any; the entry is
    // added all the same. `name` must stay as it is while the index lives.
    std::optional<Clash> Add(std::string_view name, bool folder, std::size_t index);

private:
    std::unordered_map<std::string_view, std::size_t> files_;    // path -> the entry that is that file
    std::unordered_map<std::string_view, std::size_t> folders_;  // path -> the first entry that needs that folder
    std::deque<std::string> built_;  // the paths that are not their names; a deque keeps them in place
};

}  // namespace zandrel
