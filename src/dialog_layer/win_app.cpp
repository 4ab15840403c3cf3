/*
 * Holds the one pointer through which the rest of the program finds its application object, and
 * runs the application from start to exit. The object must be constructed before AfxWinMain, which
 * names it, fills in its arguments and then calls InitInstance, the message loop and ExitInstance
 * in that order. The free functions answer null or empty while no object is registered.
 */
#include "dialog_layer/win_app.h"

#include "dialog_layer/backend.h"
#include "dialog_layer/end_request.h"

namespace zandrel {

namespace {

CWinApp* g_app = nullptr;

}  // namespace

CWinApp::CWinApp(const char* appName) {
    if (appName != nullptr) {
        m_pszAppName = appName;
    }
    g_app = this;
}

CWinApp::~CWinApp() {
    // Only the registered object clears the pointer, so destroying another one leaves it alone.
    if (g_app == this) {
        g_app = nullptr;
    }
}

bool CWinApp::InitInstance() {
    return true;
}

int CWinApp::ExitInstance() {
    return 0;
}

HICON CWinApp::LoadIcon(UINT id) const {
    return FindIconResource(id);
}

void CWinApp::SetRegistryKey(const std::string& key) {
    registryKey_ = key;
}

void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() {
    return g_app;
}

CWnd* AfxGetMainWnd() {
    return g_app != nullptr ? g_app->m_pMainWnd : nullptr;
}

std::string AfxGetAppName() {
    return g_app != nullptr ? g_app->m_pszAppName : std::string();
}

std::string ApplicationNameFromPath(const std::string& modulePath) {
#ifdef _WIN32
    // Windows takes either slash in a path.
    const std::string::size_type slash = modulePath.find_last_of("/\\");
#else
    const std::string::size_type slash = modulePath.find_last_of('/');
#endif
    std::string name = slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
    const std::string::size_type dot = name.find_last_of('.');
    // Only the last extension goes, and a leading dot is kept: "bin/tool.v2.exe" gives "tool.v2",
    // ".tool" stays ".tool".
    if (dot != std::string::npos && dot != 0) {
        name.erase(dot);
    }
    return name;
}

void AfxWinInit(const std::string& modulePath, const ResourceTable& resources) {
    AfxSetResourceTable(&resources);
    if (g_app != nullptr && g_app->m_pszAppName.empty()) {
        g_app->m_pszAppName = ApplicationNameFromPath(modulePath);
    }
}

int AfxWinMain(int argc, char* argv[], const ResourceTable& resources) {
    // Declared first, so it is destroyed last, after the watch on end requests.
    const backend::ToolkitPtr toolkit = backend::StartToolkit(argc, argv);
    AfxWinInit(backend::ModulePath(argc > 0 ? argv[0] : ""), resources);
    // The system's requests to end: the application ends as the operator would end it.
    const EndRequestWatch endRequests;
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        return -1;
    }
    app->m_arguments = backend::ProgramArguments(argc, argv);
    // A false result skips the message loop, yet ExitInstance still runs and supplies the exit
    // code.
    if (!app->InitInstance()) {
        return app->ExitInstance();
    }
    backend::RunMessageLoop();
    return app->ExitInstance();
}

}  // namespace zandrel
