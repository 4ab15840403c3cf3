#pragma once

#include <string>

#include "platform/dialog_window.h"
#include "platform/wnd.h"

class CDialogEx;

// One exchange between a dialog's controls and its members.
class CDataExchange {
public:
    CDataExchange(CDialogEx* dialog, bool saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    bool m_bSaveAndValidate;  // true: controls to members
    CDialogEx* m_pDlgWnd;
};

// Attaches `control` to the dialog's control `id` unless it is attached already.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
// Moves the whole text between the control `id` and `value`, as typed.
void DDX_Text(CDataExchange* pDX, int id, std::string& value);

// A dialog built from a template of the program's resources and run modally.
class CDialogEx : public CWnd, private DialogWindowEvents {
public:
    explicit CDialogEx(UINT templateId, CWnd* parent = nullptr);
    ~CDialogEx() override;

    // Builds the window, initialises it and runs it until it ends. Returns
    // the value given to EndDialog, or -1 when the window cannot be built.
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    // true: controls to members; false: members to controls.
    bool UpdateData(bool saveAndValidate = true);

    // Commands without a handler of their own: IDOK and IDCANCEL end the
    // dialog, anything else goes on to the application.
    bool OnCmdMsg(UINT id) override;

protected:
    // Default initialisation: members to controls. true gives the focus to
    // the first tab stop.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();
    virtual void OnCancel();

    // Default painting.
    void OnPaint();

    static const MessageMap* GetThisMessageMap();
    const MessageMap* GetMessageMap() const override;

private:
    bool OnWindowInitDialog(HWND window) override;
    void OnWindowCommand(UINT id) override;
    void OnWindowPaint() override;
    void OnWindowContextMenu(POINT screenPosition) override;
    void OnWindowSysCommand(UINT id, LPARAM param) override;
    HICON OnWindowQueryDragIcon() override;

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    DialogWindowPtr m_window;
};
