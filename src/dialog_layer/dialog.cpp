/*
 * Runs dialogs built from templates. DoModal finds the template, makes a DialogWindow for it and
 * hands that to the modal services; the backend then reports events to the dialog, which routes
 * them to message handlers, virtual functions or the application. EndDialog records a result and
 * stops the run, after which DoModal drops the handle and the window object. A DialogWindow either
 * runs through the backend's modal loop or is built hidden and destroyed by its owner.
 */
#include "dialog_layer/dialog.h"

#include <optional>

#include "dialog_layer/end_request.h"
#include "dialog_layer/modal_services.h"
#include "dialog_layer/resources.h"
#include "dialog_layer/win_app.h"

namespace zandrel {

// Exchanges run in both directions and more than once, so a control that is already attached keeps
// its handle.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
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
    // The main window run without a parent keeps a null owner; otherwise it would be asked to own
    // itself.
    if (owner == nullptr && AfxGetMainWnd() != this) {
        owner = AfxGetMainWnd();
    }
    // Stored before the run starts, because InitDialog and EndDialog reach the window through this
    // member while it runs.
    window_ = CreateDialogWindow(*dialogTemplate, *this, owner != nullptr ? owner->GetSafeHwnd() : nullptr);
    // The window calls InitDialog once its controls exist.
    const int result = AfxGetModalServices().RunDialog(*window_);

    // The handle is let go before the reset, which destroys a window made by Build. The result has
    // been copied by then.
    Detach();
    window_.reset();
    // A main window that is gone is no longer the main window, and a request
    // to end has been carried out with it.
    if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        AfxEndRequestClosed();
    }
    return result;
}

void CDialogEx::EndDialog(int result) {
    // Outside DoModal there is no window object, and the call does nothing.
    if (window_ != nullptr) {
        EndDialogWindow(*window_, result);
    }
}

bool CDialogEx::UpdateData(bool saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    // DoDataExchange returns nothing that could report a failure, so this result is true for every
    // exchange.
    return true;
}

bool CDialogEx::OnCmdMsg(UINT id) {
    // Handlers come first, so a dialog's own handler for IDOK or IDCANCEL takes the place of OnOK
    // or OnCancel.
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
    // DoModal returns. OnCancel makes no exchange, and they keep their earlier values.
    if (UpdateData(true)) {
        EndDialog(IDOK);
    }
}

void CDialogEx::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialogEx::OnPaint() {
    paintDefault_ = true;
}

const MessageMap* CDialogEx::GetThisMessageMap() {
    static const MessageMap map{CWnd::GetThisMessageMap(), {}};
    return &map;
}

const MessageMap* CDialogEx::GetMessageMap() const {
    return GetThisMessageMap();
}

bool CDialogEx::InitDialog(HWND window) {
    // Both holders of the handle are set before OnInitDialog: its exchange looks up controls
    // through the attached window, and an EndDialog called there needs the handle in window_.
    if (window_ != nullptr) window_->SetHandle(window);
    Attach(window);
    return OnInitDialog();
}

void CDialogEx::Command(unsigned id) {
    OnCmdMsg(id);
}

void CDialogEx::SysCommand(unsigned id, std::intptr_t param) {
    SendMessage(WM_SYSCOMMAND, id, param);
}

void CDialogEx::ContextMenu(int screenX, int screenY) {
    // The window menu at the click, with the choice carried out.
    CMenu* menu = GetSystemMenu(false);
    if (menu == nullptr) {
        return;
    }
    // A choice is sent on as WM_SYSCOMMAND, the same route SysCommand takes, so one handler serves
    // both kinds of menu.
    const std::optional<UINT> chosen =
        AfxGetModalServices().TrackMenu(GetSafeHwnd(), menu->Items(), POINT{screenX, screenY});
    if (chosen) {
        SendMessage(WM_SYSCOMMAND, *chosen, 0);
    }
}

bool CDialogEx::Paint() {
    // Cleared before each paint. A handler that calls OnPaint sets it, and the result is false so
    // the backend paints; a handler that draws by itself leaves it clear, and the result is true.
    paintDefault_ = false;
    if (const MessageMapEntry* entry = FindMessageEntry(MessageKind::Paint, 0)) {
        (this->*std::get<CommandHandler>(entry->handler))();
    } else {
        OnPaint();
    }
    return !paintDefault_;
}

const IconResource* CDialogEx::QueryDragIcon() {
    // The message's result carries the icon's address; 0 becomes null, which means the default
    // icon.
    return reinterpret_cast<HICON>(SendMessage(WM_QUERYDRAGICON));
}

bool CDialogEx::Close() {
    const CWnd* mainWindow = AfxGetMainWnd();
    // False makes the backend send IDCANCEL, so only an attached main window turns the close into
    // a request to end.
    if (GetSafeHwnd() == nullptr || mainWindow != this) {
        return false;
    }
    AfxRequestEnd();
    return true;
}

void CDialogEx::SessionEnds() {
    AfxRequestEnd();
}

void CDialogEx::OnDropFiles(const std::vector<std::string>&) {}

bool CDialogEx::OnListKeyDown(UINT, UINT) {
    return false;
}

void CDialogEx::DropFiles(std::vector<std::string> paths) {
    OnDropFiles(paths);
}

bool CDialogEx::ListKeyDown(int listId, unsigned virtualKey) {
    return OnListKeyDown(static_cast<UINT>(listId), virtualKey);
}

DialogWindow::DialogWindow(const DialogTemplate& dialogTemplate, backend::DialogEvents& events, HWND owner)
    : template_(dialogTemplate), events_(events), owner_(owner) {}

DialogWindow::~DialogWindow() {
    // After RunModal the handle is null, so only a window made by Build is destroyed here.
    if (modeless_ && handle_ != nullptr) {
        backend::DestroyDialog(handle_);
    }
}

int DialogWindow::RunModal() {
    const int result = backend::RunModalDialog(template_, owner_, events_);
    // The backend destroys the window before its run returns.
    handle_ = nullptr;
    return result;
}

bool DialogWindow::Build() {
    // A second call keeps the existing window; after a failed build it tries again.
    if (handle_ == nullptr) {
        modeless_ = true;
        handle_ = backend::CreateModelessDialog(template_, owner_, events_);
    }
    return handle_ != nullptr;
}

void DialogWindow::End(int result) {
    // Kept even without a handle. A hidden dialog has no backend run to return the value, so
    // DialogWindowResult reads it from here.
    result_ = result;
    if (handle_ != nullptr) {
        backend::EndDialogRun(handle_, result);
    }
}

DialogWindowPtr CreateDialogWindow(const DialogTemplate& dialogTemplate, backend::DialogEvents& events, HWND owner) {
    return std::make_unique<DialogWindow>(dialogTemplate, events, owner);
}

bool BuildDialogWindow(DialogWindow& window) {
    return window.Build();
}

HWND DialogWindowHandle(const DialogWindow& window) {
    return window.handle();
}

void FocusFirstTabStop(DialogWindow& window) {
    backend::FocusFirstTabStop(window.handle());
}

void EndDialogWindow(DialogWindow& window, int result) {
    window.End(result);
}

int DialogWindowResult(HWND window) {
    // A window that is no dialog gives null events, the cast keeps the null, and the result is -1.
    // A dialog answers only until DoModal resets window_.
    const auto* dialog = dynamic_cast<const CDialogEx*>(backend::EventsOfDialog(window));
    return dialog != nullptr && dialog->window_ != nullptr ? dialog->window_->result() : -1;
}

}  // namespace zandrel
