#pragma once

#include <string>

namespace zandrel {

// A path the tests write with "/" in the system's own form: on Windows with
// backslashes and, when it starts at the root, on drive C:.
inline std::string NativePath(std::string path) {
#ifdef _WIN32
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    if (!path.empty() && path.front() == '\\') {
        path.insert(0, "C:");
    }
#endif
    return path;
}

}  // namespace zandrel
