// Loaded into zandrel-image.exe by the Windows process test, never shipped:
// holds the run where it opens one chosen file for reading, so that a test
// acts while the run is known to stand there, however fast the machine.
//
// The test starts the program suspended and has it load this library, which
// points the program's import of CreateFileW at HoldingCreateFileW. The
// first open for reading of the path in ZANDREL_HOLD_PATH (in any of its
// spellings: plain or extended-length, any case) sets the event whose
// inherited handle ZANDREL_HOLD_HELD gives, then waits for the event of
// ZANDREL_HOLD_GO, or for the test's own process (ZANDREL_HOLD_TEST) to
// end: a held run never outlives its test.
#include <windows.h>

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

typedef HANDLE(WINAPI* CreateFileFunction)(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                           DWORD disposition, DWORD flags, HANDLE templateFile);

static CreateFileFunction g_createFile;
static volatile LONG g_held;

static HANDLE InheritedHandle(const char* name) {
    char value[32];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    if (length == 0 || length >= sizeof value) return NULL;
    return (HANDLE)(ULONG_PTR)_strtoui64(value, NULL, 10);
}

static void HoldAt(const wchar_t* path) {
    wchar_t wanted[4096];
    const DWORD length = GetEnvironmentVariableW(L"ZANDREL_HOLD_PATH", wanted, sizeof wanted / sizeof wanted[0]);
    if (length == 0 || length >= sizeof wanted / sizeof wanted[0] || path == NULL) return;
    if (wcsncmp(path, L"\\\\?\\", 4) == 0) path += 4;
    if (_wcsicmp(path, wanted) != 0) return;
    if (InterlockedExchange(&g_held, 1) != 0) return;
    HANDLE waits[2] = {InheritedHandle("ZANDREL_HOLD_GO"), InheritedHandle("ZANDREL_HOLD_TEST")};
    SetEvent(InheritedHandle("ZANDREL_HOLD_HELD"));
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
}

static BOOL HoldsAfterOpen(void) {
    char value[8];
    const DWORD length = GetEnvironmentVariableA("ZANDREL_HOLD_AFTER_OPEN", value, sizeof value);
    return length > 0 && length < sizeof value;
}

// Opens for attributes only (sizes, file identities) pass: the hold is where
// the file's bytes are about to be read. With ZANDREL_HOLD_AFTER_OPEN set it
// is where a file has just been opened, for any access, so that a file
// being created stands there, still empty.
static HANDLE WINAPI HoldingCreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                        DWORD disposition, DWORD flags, HANDLE templateFile) {
    if (HoldsAfterOpen()) {
        const HANDLE file = g_createFile(path, access, share, security, disposition, flags, templateFile);
        const DWORD error = GetLastError();
        HoldAt(path);
        SetLastError(error);
        return file;
    }
    if ((access & (GENERIC_READ | FILE_READ_DATA)) != 0) HoldAt(path);
    return g_createFile(path, access, share, security, disposition, flags, templateFile);
}

// Points the module's import `name` from `dll` at `replacement`; false
// unless the slot held the export the loader resolves it to.
static BOOL RedirectImport(HMODULE module, const char* dll, const char* name, void* replacement, void** original) {
    BYTE* base = (BYTE*)module;
    const IMAGE_NT_HEADERS* headers = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    const FARPROC resolved = GetProcAddress(GetModuleHandleA(dll), name);
    if (imports.VirtualAddress == 0 || resolved == NULL) return FALSE;
    for (const IMAGE_IMPORT_DESCRIPTOR* entry = (const IMAGE_IMPORT_DESCRIPTOR*)(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
        if (_stricmp((const char*)(base + entry->Name), dll) != 0) continue;
        const IMAGE_THUNK_DATA* names =
            (const IMAGE_THUNK_DATA*)(base +
                                      (entry->OriginalFirstThunk != 0 ? entry->OriginalFirstThunk : entry->FirstThunk));
        IMAGE_THUNK_DATA* slots = (IMAGE_THUNK_DATA*)(base + entry->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const IMAGE_IMPORT_BY_NAME* byName = (const IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData);
            if (strcmp((const char*)byName->Name, name) != 0) continue;
            if ((FARPROC)slots->u1.Function != resolved) return FALSE;  // not bound yet
            DWORD protection = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection)) {
                return FALSE;
            }
            *original = (void*)slots->u1.Function;
            slots->u1.Function = (ULONG_PTR)replacement;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    // Failing here fails the load, which the test sees.
    return RedirectImport(GetModuleHandleA(NULL), "kernel32.dll", "CreateFileW", (void*)HoldingCreateFileW,
                          (void**)&g_createFile);
}
