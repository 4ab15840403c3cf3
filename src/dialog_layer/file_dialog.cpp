/*
 * Turns a dialog's filter string and flags into a request for the installed modal services and
 * keeps the answer as a list of full paths. DoModal fills that list and, for an open choice, also
 * packs it into the caller's buffer. The path getters read the list alone, so they have nothing to
 * give until DoModal has returned IDOK. Each DoModal empties the list first, and a POSITION points
 * into it, so one taken before must not be used after.
 */
#include "dialog_layer/file_dialog.h"

#include <cstring>
#include <optional>
#include <vector>

#include "base/path_separator.h"
#include "dialog_layer/modal_services.h"
#include "dialog_layer/win_app.h"
#include "dialog_layer/wnd.h"

namespace zandrel {

namespace {

// Takes one name and one pattern part per turn. In "Text|*.txt||" the first pair ends at index 10,
// so the next turn starts on the closing bar at 11, finds an empty name there and stops. A name
// with no bar after it is dropped; last patterns with no closing bar run to the end of the string.
std::vector<FileFilter> ParseFilter(const std::string& filter) {
    std::vector<FileFilter> filters;
    std::string::size_type start = 0;
    while (start < filter.size()) {
        const std::string::size_type nameEnd = filter.find('|', start);
        if (nameEnd == std::string::npos || nameEnd == start) {
            break;
        }
        const std::string::size_type patternsEnd = filter.find('|', nameEnd + 1);
        const std::string::size_type end = patternsEnd == std::string::npos ? filter.size() : patternsEnd;
        filters.push_back(
            FileFilter{filter.substr(start, nameEnd - start), filter.substr(nameEnd + 1, end - nameEnd - 1)});
        start = end + 1;
    }
    return filters;
}

// The length of a path's root: "/" here, "C:\\" on Windows; 0 for none.
std::string::size_type RootLength(const std::string& path) {
#ifdef _WIN32
    if (path.size() >= 3 && path[1] == ':' && path[2] == kPathSeparator) {
        return 3;
    }
    return path.size() >= 2 && path[0] == kPathSeparator && path[1] == kPathSeparator ? 2 : 0;
#else
    return !path.empty() && path[0] == kPathSeparator ? 1 : 0;
#endif
}

// The folder of a full path; a root keeps its separator.
std::string ParentOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of(kPathSeparator);
    if (slash == std::string::npos) {
        return {};
    }
    const std::string::size_type root = RootLength(path);
    // The separator that belongs to the root must stay: "/a.txt" has its last slash at 0, inside a
    // root of length 1, and gives "/", while "/data/a.txt" gives "/data".
    return slash < root ? path.substr(0, root) : path.substr(0, slash);
}

// Stands in the folder's place when the files come from several folders.
const std::string kSeveralFolders(1, kPathSeparator);

// The choice in the result buffer's form, its final NUL included.
std::string PackChoice(const std::vector<std::string>& paths) {
    // `paths` must not be empty, as front() is read in both branches; DoModal returns before this
    // for an empty choice.
    std::string packed;
    if (paths.size() == 1) {
        packed = paths.front();
        packed.push_back('\0');
    } else {
        // One folder, then the names. Files from different folders keep
        // their full paths, which a name with a root stands for.
        const std::string folder = ParentOf(paths.front());
        bool oneFolder = !folder.empty();
        for (const std::string& path : paths) {
            oneFolder = oneFolder && ParentOf(path) == folder;
        }
        packed = oneFolder ? folder : kSeveralFolders;
        packed.push_back('\0');
        // A root folder already ends in its separator, others need one skipped: for "/data" the
        // names start at 6, for "/" at 1.
        const std::string::size_type nameStart =
            !folder.empty() && folder.back() == kPathSeparator ? folder.size() : folder.size() + 1;
        for (const std::string& path : paths) {
            packed += oneFolder ? path.substr(nameStart) : path;
            packed.push_back('\0');
        }
    }
    // Closes the list, so a single path ends in two NULs as well.
    packed.push_back('\0');
    return packed;
}

}  // namespace

CFileDialog::CFileDialog(bool openFileDialog, const char* defaultExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parentWnd, DWORD, bool)
    : open_(openFileDialog),
      defaultExt_(defaultExt != nullptr ? defaultExt : ""),
      fileName_(fileName != nullptr ? fileName : ""),
      filter_(filter != nullptr ? filter : ""),
      parentWnd_(parentWnd) {
    m_ofn.Flags = flags;
}

INT_PTR CFileDialog::DoModal() {
    paths_.clear();
    if (!open_) {
        SaveFileRequest request{ParseFilter(filter_), defaultExt_, fileName_};
        CWnd* owner = parentWnd_ != nullptr ? parentWnd_ : AfxGetMainWnd();
        std::optional<std::string> chosen =
            AfxGetModalServices().PickSaveFile(owner != nullptr ? owner->GetSafeHwnd() : nullptr, request);
        // An empty path counts as a cancel. The save branch leaves the result buffer alone.
        if (!chosen || chosen->empty()) return IDCANCEL;
        paths_.push_back(std::move(*chosen));
        return IDOK;
    }

    OpenFileRequest request;
    request.filters = ParseFilter(filter_);
    // Read now and not in the constructor, so what the caller set through GetOFN in between
    // counts.
    request.allowMultiSelect = (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
    request.flags = m_ofn.Flags;
    request.bufferSize = m_ofn.nMaxFile;
    request.fileName = fileName_;
    CWnd* owner = parentWnd_ != nullptr ? parentWnd_ : AfxGetMainWnd();
    std::optional<std::vector<std::string>> chosen =
        AfxGetModalServices().PickOpenFiles(owner != nullptr ? owner->GetSafeHwnd() : nullptr, request);
    if (!chosen || chosen->empty()) {
        return IDCANCEL;
    }
    if (!request.allowMultiSelect) {
        chosen->resize(1);
    }
    paths_ = std::move(*chosen);
    // The buffer's form, for callers that read it.
    const std::string packed = PackChoice(paths_);
    // The packed size includes its NULs, so an exact fit is still copied. When it does not fit,
    // the result is IDOK all the same, as paths_ already holds the choice.
    if (m_ofn.lpstrFile != nullptr && packed.size() <= m_ofn.nMaxFile) {
        std::memcpy(m_ofn.lpstrFile, packed.data(), packed.size());
    }
    return IDOK;
}

std::string CFileDialog::GetPathName() const {
    return paths_.empty() ? std::string() : paths_.front();
}

POSITION CFileDialog::GetStartPosition() const {
    return paths_.empty() ? nullptr : paths_.data();
}

std::string CFileDialog::GetNextPathName(POSITION& position) const {
    if (position == nullptr) {
        return {};
    }
    const std::string& path = *position;
    // After the last path the position becomes null, not one past the end, which is what a
    // caller's loop tests for.
    position = position + 1 == paths_.data() + paths_.size() ? nullptr : position + 1;
    return path;
}

}  // namespace zandrel
