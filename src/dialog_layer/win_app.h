#pragma once

#include <string>
#include <vector>

#include "dialog_layer/icon.h"
#include "dialog_layer/message_map.h"
#include "dialog_layer/resources.h"
#include "dialog_layer/win_types.h"

namespace zandrel {

class CWnd;

inline constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;

// The application object. Exactly one exists, constructed before the
// framework starts; the framework calls its instance initialisation and, if
// that returns true, runs the message loop until the main window ends.
class CWinApp : public CCmdTarget {
public:
    // Without a name the application is named after its executable.
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual bool InitInstance();
    virtual int ExitInstance();

    HICON LoadIcon(UINT id) const;

    // Names where per-user settings would go. Nothing is read or written
    // there: the application keeps no settings.
    void SetRegistryKey(const std::string& key);
    const std::string& RegistryKey() const { return registryKey_; }

    std::string m_pszAppName;
    // The command line's arguments after the program's name (see backend::ProgramArguments).
    std::vector<std::string> m_arguments;
    CWnd* m_pMainWnd = nullptr;
    DWORD m_dwRestartManagerSupportFlags = 0;

protected:
    // The standard help command. The application has no help content.
    void OnHelp();

private:
    std::string registryKey_;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
std::string AfxGetAppName();

// The executable's file name without its extension.
std::string ApplicationNameFromPath(const std::string& modulePath);

// Hands the program's resources to the framework and names the application
// after `modulePath` unless it was given a name.
void AfxWinInit(const std::string& modulePath, const ResourceTable& resources);

// The framework's entry: starts the backend's toolkit, initialises, runs the application
// object's instance initialisation and its exit processing.
int AfxWinMain(int argc, char* argv[], const ResourceTable& resources);

}  // namespace zandrel
