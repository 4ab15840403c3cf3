// Preloaded into zandrel-image by the process tests, never shipped: holds
// the run where it opens one chosen file, so that a test acts while the run
// is known to stand there, however fast the machine.
//
// ZANDREL_HOLD_PATH names the file; the first open of exactly that path
// writes one byte to the descriptor ZANDREL_HOLD_HELD_FD, then reads the
// descriptor ZANDREL_HOLD_GO_FD until it ends, and only then opens the file.
// With ZANDREL_HOLD_AFTER_OPEN set it opens the file first and holds after,
// so that a file being created stands there, still empty.
// The test lets the run go by closing its end of that pipe, which its own
// end closes too should the test die: a held run never outlives its test.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int g_held = 0;

static int Descriptor(const char* name) {
    const char* value = getenv(name);
    return value != NULL && *value != '\0' ? atoi(value) : -1;
}

static void HoldAt(const char* path) {
    const char* wanted = getenv("ZANDREL_HOLD_PATH");
    if (g_held || path == NULL || wanted == NULL || strcmp(path, wanted) != 0) return;
    g_held = 1;
    const int saved = errno;
    const int heldFd = Descriptor("ZANDREL_HOLD_HELD_FD");
    const int goFd = Descriptor("ZANDREL_HOLD_GO_FD");
    const char byte = 'h';
    while (write(heldFd, &byte, 1) < 0 && errno == EINTR) {
    }
    close(heldFd);
    char ignored;
    for (;;) {
        const ssize_t got = read(goFd, &ignored, 1);
        if (got == 0 || (got < 0 && errno != EINTR)) break;
    }
    close(goFd);
    errno = saved;
}

static int HoldsAfterOpen(void) {
    const char* value = getenv("ZANDREL_HOLD_AFTER_OPEN");
    return value != NULL && *value != '\0';
}

// The mode argument is there only when the flags create a file.
static mode_t ModeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(arguments, int) : 0;
}

#define FORWARD(name, ...)                  \
    static int (*next)(__VA_ARGS__) = NULL; \
    if (next == NULL) next = (int (*)(__VA_ARGS__))dlsym(RTLD_NEXT, name)

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (!HoldsAfterOpen()) HoldAt(path);
    FORWARD("open", const char*, int, ...);
    const int fd = next(path, flags, mode);
    if (HoldsAfterOpen()) HoldAt(path);
    return fd;
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (!HoldsAfterOpen()) HoldAt(path);
    FORWARD("open64", const char*, int, ...);
    const int fd = next(path, flags, mode);
    if (HoldsAfterOpen()) HoldAt(path);
    return fd;
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (!HoldsAfterOpen()) HoldAt(path);
    FORWARD("openat", int, const char*, int, ...);
    const int fd = next(folder, path, flags, mode);
    if (HoldsAfterOpen()) HoldAt(path);
    return fd;
}

int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (!HoldsAfterOpen()) HoldAt(path);
    FORWARD("openat64", int, const char*, int, ...);
    const int fd = next(folder, path, flags, mode);
    if (HoldsAfterOpen()) HoldAt(path);
    return fd;
}

// What calls with _FORTIFY_SOURCE reach instead.
int __open_2(const char* path, int flags) {
    HoldAt(path);
    FORWARD("__open_2", const char*, int);
    return next(path, flags);
}

int __open64_2(const char* path, int flags) {
    HoldAt(path);
    FORWARD("__open64_2", const char*, int);
    return next(path, flags);
}
