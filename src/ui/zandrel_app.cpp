#include "ui/zandrel_app.h"

#include <memory>

#include "dialog_layer/startup_services.h"
#include "ui/zandrel_dlg.h"

namespace zandrel {

CZandrelApp theApp;

CZandrelApp::CZandrelApp() {
    // Restart after a crash or update, nothing more: no recovery, no autosave.
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

const MessageMap* CZandrelApp::GetThisMessageMap() {
    static const MessageMapEntry entries[] = {
        OnCommand(ID_HELP, &CZandrelApp::OnHelp),
    };
    static const MessageMap map{CWinApp::GetThisMessageMap(), entries};
    return &map;
}

const MessageMap* CZandrelApp::GetMessageMap() const {
    return GetThisMessageMap();
}

bool CZandrelApp::InitInstance() {
    INITCOMMONCONTROLSEX initControls;
    initControls.dwSize = sizeof(initControls);
    initControls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&initControls);

    CWinApp::InitInstance();

    AfxEnableControlContainer();

    auto shellManager = std::make_unique<CShellManager>();

    CVisualManager::SetDefaultManager<CNativeVisualManager>();

    SetRegistryKey("应用程序向导生成的本地应用程序");

    CZandrelDlg dlg;
    // `Zandrel LIST` opens the release list LIST.
    if (!m_arguments.empty()) {
        dlg.m_startupList = m_arguments.front();
    }
    m_pMainWnd = &dlg;
    // However the dialog ends, the application ends with it.
    dlg.DoModal();

    shellManager.reset();
    // Returning false skips the message loop, so the process ends.
    return false;
}

}  // namespace zandrel
