/*
 * Runs a dialog built from a resource template and turns its window's events into commands and
 * messages. DoModal creates the window and blocks in the modal run, which calls back through the
 * OnWindow methods. Initialisation copies members to controls, OnOK copies them back, and both go
 * through the virtual DoDataExchange. m_window is set only while DoModal runs, and the methods
 * that need it do nothing without it.
 */
#include "platform/dialog.h"

#include <optional>

#include "platform/end_request.h"
#include "platform/modal_services.h"
#include "platform/resources.h"
#include "platform/win_app.h"

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    // DoDataExchange runs again with each UpdateData, in both directions, so only the first
    // exchange may attach.
    if (control.GetSafeHwnd() == nullptr) {
        control.Attach(pDX->m_pDlgWnd->GetDlgItem(id));
    }
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
    if (pDX->m_bSaveAndValidate) {
        value = pDX->m_pDlgWnd->GetDlgItemText(id);
    } else {
        pDX->m_pDlgWnd->SetDlgItemText(id, value);
    }
}

CDialogEx::CDialogEx(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialogEx::~CDialogEx() = default;

INT_PTR CDialogEx::DoModal() {
    const DialogTemplate* dialogTemplate = FindDialogTemplate(m_nIDTemplate);
    if (dialogTemplate == nullptr) {
        return -1;
    }
    // Without a parent the main window owns the dialog, unless it is the main window.
    CWnd* owner = m_pParentWnd;
    if (owner == nullptr && AfxGetMainWnd() != this) {
        owner = AfxGetMainWnd();
    }
    m_window = CreateDialogWindow(*dialogTemplate, *this, owner != nullptr ? owner->GetSafeHwnd() : nullptr);
    if (m_window == nullptr) {
        return -1;
    }
    // The window calls OnWindowInitDialog once its controls exist.
    const int result = AfxGetModalServices().RunDialog(*m_window);

    // Detached first, so that this object no longer holds the handle when reset destroys the
    // window behind it.
    Detach();
    m_window.reset();
    // A main window that is gone is no longer the main window, and a request
    // to end has been carried out with it.
    if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        AfxEndRequestClosed();
    }
    return result;
}

void CDialogEx::EndDialog(int result) {
    if (m_window != nullptr) {
        EndDialogWindow(*m_window, result);
    }
}

bool CDialogEx::UpdateData(bool saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return true;
}

bool CDialogEx::OnCmdMsg(UINT id) {
    // CWnd gets the command first: an IDOK or IDCANCEL handled there does not reach OnOK or
    // OnCancel.
    if (CWnd::OnCmdMsg(id)) {
        return true;
    }
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(id);
}

bool CDialogEx::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialogEx::DoDataExchange(CDataExchange*) {}

void CDialogEx::OnOK() {
    // The members are filled while the controls still exist, so the caller can read them after
    // DoModal returns.
    if (UpdateData(true)) {
        EndDialog(IDOK);
    }
}

// No exchange here: the members keep the values they had before the user's edits.
void CDialogEx::OnCancel() { EndDialog(IDCANCEL); }

void CDialogEx::OnPaint() {
    if (m_window != nullptr) {
        PaintDialogWindowDefault(*m_window);
    }
}

const MessageMap* CDialogEx::GetThisMessageMap() {
    // Adds no entries and chains to CWnd's map. Static, because callers keep only a pointer to it.
    static const MessageMap map{CWnd::GetThisMessageMap(), {}};
    return &map;
}

const MessageMap* CDialogEx::GetMessageMap() const { return GetThisMessageMap(); }

bool CDialogEx::OnWindowInitDialog(HWND window) {
    // Must come before OnInitDialog, whose exchange looks the controls up through this window.
    Attach(window);
    return OnInitDialog();
}

void CDialogEx::OnWindowCommand(UINT id) { OnCmdMsg(id); }

void CDialogEx::OnWindowPaint() {
    // OnPaint is not virtual, so a derived class paints through a Paint entry in its message map.
    // Such an entry must hold a CommandHandler, or std::get throws.
    if (const MessageMapEntry* entry = FindMessageEntry(MessageKind::Paint, 0)) {
        (this->*std::get<CommandHandler>(entry->handler))();
    } else {
        OnPaint();
    }
}

void CDialogEx::OnWindowContextMenu(POINT screenPosition) {
    // The window menu at the click, with the choice carried out.
    CMenu* menu = GetSystemMenu(false);
    if (menu == nullptr) {
        return;
    }
    const std::optional<UINT> chosen = AfxGetModalServices().TrackMenu(GetSafeHwnd(), menu->Items(), screenPosition);
    if (chosen) {
        // The same message OnWindowSysCommand sends, so a choice takes one route whichever menu it
        // came from.
        SendMessage(WM_SYSCOMMAND, *chosen, 0);
    }
}

void CDialogEx::OnWindowSysCommand(UINT id, LPARAM param) { SendMessage(WM_SYSCOMMAND, id, param); }

HICON CDialogEx::OnWindowQueryDragIcon() { return reinterpret_cast<HICON>(SendMessage(WM_QUERYDRAGICON)); }
