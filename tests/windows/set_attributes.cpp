// Marks files and folders hidden or system, as Explorer or attrib would:
//   set_attributes (+h|+s|+hs) PATH...
#include <windows.h>

#include <cstdio>
#include <cstring>

// Adds the requested bits to the attributes each path already has, so other attributes stay. It
// stops at the first path that fails, leaving earlier paths marked.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: set_attributes +h|+s|+hs PATH...\n");
        return 2;
    }
    DWORD add = 0;
    if (std::strchr(argv[1], 'h') != nullptr) add |= FILE_ATTRIBUTE_HIDDEN;
    if (std::strchr(argv[1], 's') != nullptr) add |= FILE_ATTRIBUTE_SYSTEM;
    for (int i = 2; i < argc; ++i) {
        const DWORD attributes = GetFileAttributesA(argv[i]);
        // The read-back turns a set call that succeeds without storing the bits into a failure.
        if (attributes == INVALID_FILE_ATTRIBUTES || !SetFileAttributesA(argv[i], attributes | add) ||
            (GetFileAttributesA(argv[i]) & add) != add) {
            std::fprintf(stderr, "set_attributes: cannot mark %s (error %lu)\n", argv[i], GetLastError());
            return 1;
        }
    }
    return 0;
}
