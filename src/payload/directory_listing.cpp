#include "payload/directory_listing.h"

#include <algorithm>
#include <utility>

namespace zandrel {

Status DirectoryListing::Next(ListedEntry& entry, bool& done) {
    if (!sorted_) return NextListed(entry, done);
    done = nextSorted_ == sorted_->size();
    if (!done) entry = std::move((*sorted_)[nextSorted_++]);
    return Status::Ok();
}

Status DirectoryListing::SortByName() {
    std::vector<ListedEntry> entries;
    ListedEntry entry;
    for (bool done = false;;) {
        if (Status next = Next(entry, done); !next.ok()) return next;
        if (done) break;
        entries.push_back(std::move(entry));
    }
    // std::string compares its chars as unsigned bytes: UTF-8 names sort by
    // code point, as the same names read from another system do.
    std::sort(entries.begin(), entries.end(),
              [](const ListedEntry& a, const ListedEntry& b) { return a.name < b.name; });
    sorted_ = std::move(entries);
    nextSorted_ = 0;
    return Status::Ok();
}

}  // namespace zandrel
