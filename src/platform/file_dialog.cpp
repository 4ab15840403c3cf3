/*
 * Shows the open-file picker and hands out the chosen paths one at a time. DoModal packs the
 * choice into NUL-separated text, in the caller's buffer if it fits and otherwise in m_overflow,
 * and m_result points to whichever was used. GetStartPosition and GetNextPathName then walk that
 * text. A position is a pointer into it, so it is of no use after another DoModal or once the
 * buffer changes.
 */
#include "platform/file_dialog.h"

#include <cstring>
#include <optional>
#include <vector>

#include "platform/modal_services.h"
#include "platform/win_app.h"
#include "platform/wnd.h"

namespace {

// Splits name and pattern pairs: "Text|*.txt|All|*.*||" gives Text with *.txt and All with *.*,
// then stops at the empty name before the last bar. A missing final bar is accepted.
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
        filters.push_back(FileFilter{filter.substr(start, nameEnd - start), filter.substr(nameEnd + 1, end - nameEnd - 1)});
        start = end + 1;
    }
    return filters;
}

std::string ParentOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return {};
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The choice in the result buffer's form, its final NUL included.
std::string PackChoice(const std::vector<std::string>& paths) {
    std::string packed;
    if (paths.size() == 1) {
        packed = paths.front();
        packed.push_back('\0');
    } else {
        // One folder, then the names. Files from different folders keep
        // their full paths, which a name beginning with '/' stands for.
        const std::string folder = ParentOf(paths.front());
        bool oneFolder = !folder.empty();
        for (const std::string& path : paths) {
            oneFolder = oneFolder && ParentOf(path) == folder;
        }
        // /src/a and /src/b pack as "/src", "a", "b"; /x/a and /y/b as "/", "/x/a", "/y/b".
        packed = oneFolder ? folder : "/";
        packed.push_back('\0');
        for (const std::string& path : paths) {
            // The root already ends in its slash, so one character is cut there, otherwise the
            // folder and a slash.
            packed += oneFolder ? path.substr(folder == "/" ? 1 : folder.size() + 1) : path;
            packed.push_back('\0');
        }
    }
    // The second NUL in a row marks the end, which GetNextPathName looks for.
    packed.push_back('\0');
    return packed;
}

}  // namespace

// The unnamed arguments have no effect: DoModal only ever asks for files to open.
CFileDialog::CFileDialog(bool, const char*, const char*, DWORD flags, const char* filter, CWnd* parentWnd,
                         DWORD, bool)
    : m_filter(filter != nullptr ? filter : ""), m_parentWnd(parentWnd) {
    m_ofn.Flags = flags;
}

INT_PTR CFileDialog::DoModal() {
    // Cleared first, so that a cancelled run leaves no start position from an earlier one.
    m_result = nullptr;
    m_overflow.clear();

    OpenFileRequest request;
    request.filters = ParseFilter(m_filter);
    request.allowMultiSelect = (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
    CWnd* owner = m_parentWnd != nullptr ? m_parentWnd : AfxGetMainWnd();
    std::optional<std::vector<std::string>> chosen =
        AfxGetModalServices().PickOpenFiles(owner != nullptr ? owner->GetSafeHwnd() : nullptr, request);
    if (!chosen || chosen->empty()) {
        return IDCANCEL;
    }
    if (!request.allowMultiSelect) {
        chosen->resize(1);
    }
    const std::string packed = PackChoice(*chosen);
    // The size counts both closing NULs: the single path "/src/a" needs 8 bytes.
    if (m_ofn.lpstrFile != nullptr && packed.size() <= m_ofn.nMaxFile) {
        std::memcpy(m_ofn.lpstrFile, packed.data(), packed.size());
        m_result = m_ofn.lpstrFile;
    } else {
        m_overflow = packed;
        m_result = m_overflow.data();
    }
    return IDOK;
}

POSITION CFileDialog::GetStartPosition() const {
    return m_result != nullptr && m_result[0] != '\0' ? m_result : nullptr;
}

std::string CFileDialog::GetNextPathName(POSITION& position) const {
    if (position == nullptr) {
        return {};
    }
    const char* first = m_result;
    const char* afterFirst = first + std::strlen(first) + 1;
    if (*afterFirst == '\0') {
        // A single file: the buffer holds its full path.
        position = nullptr;
        return first;
    }
    // The start position is at the folder, which is no choice itself, so the first call steps over
    // it.
    if (position == first) {
        position = afterFirst;
    }
    const std::string name = position;
    position += name.size() + 1;
    // Standing on the closing NUL means that was the last name; the null position ends the
    // caller's loop.
    if (*position == '\0') {
        position = nullptr;
    }
    if (!name.empty() && name.front() == '/') {
        return name;
    }
    const std::string folder = first;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}
