// Loaded into zandrel-image.exe by the Windows process test, never shipped:
// holds the run where it opens one chosen file, so that a test acts while
// the run is known to stand there, however fast the machine.
//
// The test starts the program suspended and has it load this library, which
// points the program's import of the C runtime's _open at HoldingOpen. The
// first open of exactly the path in ZANDREL_HOLD_PATH sets the event whose
// inherited handle ZANDREL_HOLD_HELD gives, then waits for the event of
// ZANDREL_HOLD_GO, or for the test's own process (ZANDREL_HOLD_TEST) to
// end: a held run never outlives its test.
#include <windows.h>

#include <stdlib.h>
#include <string.h>

typedef int(__cdecl* OpenFunction)(const char* path, int flags, int mode);

static OpenFunction g_open;
static volatile LONG g_held;

static HANDLE InheritedHandle(const char* name) {
    char value[32];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    if (length == 0 || length >= sizeof value) return NULL;
    return (HANDLE)(ULONG_PTR)_strtoui64(value, NULL, 10);
}

static void HoldAt(const char* path) {
    char wanted[4096];
    const DWORD length = GetEnvironmentVariableA("ZANDREL_HOLD_PATH", wanted, sizeof wanted);
    if (length == 0 || length >= sizeof wanted || path == NULL || strcmp(path, wanted) != 0) return;
    if (InterlockedExchange(&g_held, 1) != 0) return;
    HANDLE waits[2] = {InheritedHandle("ZANDREL_HOLD_GO"), InheritedHandle("ZANDREL_HOLD_TEST")};
    SetEvent(InheritedHandle("ZANDREL_HOLD_HELD"));
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
}

// _open's third argument is there only when the flags create a file; on
// x64 a variadic call passes it in a register all the same.
static int __cdecl HoldingOpen(const char* path, int flags, int mode) {
    HoldAt(path);
    return g_open(path, flags, mode);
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
    return RedirectImport(GetModuleHandleA(NULL), "msvcrt.dll", "_open", (void*)HoldingOpen, (void**)&g_open);
}
