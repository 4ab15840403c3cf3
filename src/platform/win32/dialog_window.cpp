/*
 * Runs a dialog template as a system dialog and passes the system's events on to a
 * DialogWindowEvents object. A DialogWindow starts without a window; RunModal or Build creates
 * one, and InitDialog, called back during creation, records the handle the other methods depend
 * on. End stores the result and ends the run. The free functions at the end give the rest of the
 * layer access to the object.
 */
#include "platform/dialog_window.h"

#include "platform/end_request.h"
#include "platform/resources.h"
#include "platform/win32/dialog_template_ex.h"
#include "platform/win32/win32_dialog_window.h"
#include "platform/win_app.h"
#include "platform/window_styles.h"
#include "platform/wnd.h"

DialogWindow::DialogWindow(const DialogTemplate& dialogTemplate, DialogWindowEvents& events, HWND owner)
    : m_template(dialogTemplate), m_events(events), m_owner(owner) {}

DialogWindow::~DialogWindow() {
    // A modal window is gone once RunModal returns, so only one made by Build is destroyed here.
    if (m_modeless) {
        win32::DestroyNativeWindow(m_handle);
    }
}

int DialogWindow::RunModal() {
    const std::intptr_t result = win32::RunModalDialog(BuildDialogTemplateEx(m_template), m_owner, *this);
    // DialogBoxIndirectParamW destroys the window before it returns.
    m_handle = nullptr;
    return static_cast<int>(result);
}

bool DialogWindow::Build() {
    if (m_handle == nullptr) {
        m_modeless = true;
        // Shown only when its run shows it.
        win32::CreateModelessDialog(BuildDialogTemplateEx(m_template, WS_VISIBLE), m_owner, *this);
    }
    // InitDialog sets the handle during creation; if it is still null, no dialog was built.
    return m_handle != nullptr;
}

void DialogWindow::End(int result) {
    // Stored even without a window, so result() can be read after a run that does not return the
    // value itself.
    m_result = result;
    if (m_handle != nullptr) {
        win32::EndNativeDialog(m_handle, result);
    }
}

bool DialogWindow::InitDialog(win32::Window window) {
    m_handle = window;
    return m_events.OnWindowInitDialog(window);
}

void DialogWindow::Command(unsigned id) { m_events.OnWindowCommand(id); }

void DialogWindow::SysCommand(unsigned id, std::intptr_t param) { m_events.OnWindowSysCommand(id, param); }

bool DialogWindow::Paint() {
    // Cleared before the handler runs, so that a PaintDefault call from an earlier paint does not
    // count for this one.
    m_paintDefault = false;
    m_events.OnWindowPaint();
    return !m_paintDefault;
}

win32::NativeIcon DialogWindow::QueryDragIcon() { return NativeIconOf(m_events.OnWindowQueryDragIcon(), true); }

bool DialogWindow::Close() {
    const CWnd* mainWindow = AfxGetMainWnd();
    // The null test on m_handle matters: without it, a dialog with no window would match a main
    // window that has none either.
    if (m_handle == nullptr || mainWindow == nullptr || mainWindow->GetSafeHwnd() != m_handle) {
        return false;
    }
    AfxRequestEnd();
    return true;
}

void DialogWindow::SessionEnds() { AfxRequestEnd(); }

// dynamic_cast passes a null through, and also gives null for events objects of another class.
DialogWindow* DialogWindowOf(HWND window) { return dynamic_cast<DialogWindow*>(win32::EventsOfDialog(window)); }

win32::NativeIcon NativeIconOf(HICON icon, bool big) {
    return icon != nullptr ? win32::LoadIconResource(icon->id, big) : nullptr;
}

void DialogWindowDeleter::operator()(DialogWindow* window) const { delete window; }

DialogWindowPtr CreateDialogWindow(const DialogTemplate& dialogTemplate, DialogWindowEvents& events, HWND owner) {
    // Creates no system window yet; `events` is kept by reference and must outlive the result.
    return DialogWindowPtr(new DialogWindow(dialogTemplate, events, owner));
}

bool BuildDialogWindow(DialogWindow& window) { return window.Build(); }

HWND DialogWindowHandle(const DialogWindow& window) { return window.handle(); }

void FocusFirstTabStop(DialogWindow& window) { win32::FocusFirstTabStop(window.handle()); }

void EndDialogWindow(DialogWindow& window, int result) { window.End(result); }

void PaintDialogWindowDefault(DialogWindow& window) { window.PaintDefault(); }
