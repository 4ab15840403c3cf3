#pragma once

#include <string>
#include <vector>

#include "dialog_layer/dialog_window.h"
#include "dialog_layer/wnd.h"

namespace zandrel {

class CDialogEx;

// One exchange between a dialog's controls and its members.
class CDataExchange {
public:
    CDataExchange(CDialogEx* dialog, bool saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    bool m_bSaveAndValidate;  // true: controls to members
    CDialogEx* m_pDlgWnd;
};

// Attaches `control` to the dialog's control `id` unless it is attached already.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
// Moves the whole text between the control `id` and `value`, as typed.
void DDX_Text(CDataExchange* pDX, int id, std::string& value);

// A dialog built from a template of the program's resources and run modally.
// Its window reports events straight to it, as backend::DialogEvents.
class CDialogEx : public CWnd, public backend::DialogEvents {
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

    // Default painting: the backend paints the window as usual.
    void OnPaint();

    static const MessageMap* GetThisMessageMap();
    const MessageMap* GetMessageMap() const override;

    // Files and folders dropped on the window, once DragAcceptFiles let them:
    // full paths in the drop's order. By default nothing happens.
    virtual void OnDropFiles(const std::vector<std::string>& paths);
    // A key pressed in list box `listId`: true when the dialog took it. By
    // default the list box handles it.
    virtual bool OnListKeyDown(UINT listId, UINT virtualKey);

private:
    friend int DialogWindowResult(HWND window);

    bool InitDialog(HWND window) override;
    void Command(unsigned id) override;
    void SysCommand(unsigned id, std::intptr_t param) override;
    void ContextMenu(int screenX, int screenY) override;
    bool Paint() override;
    const IconResource* QueryDragIcon() override;
    // The main window's WM_CLOSE comes from outside while the operator cannot
    // close it (taskkill): a request to end. Other dialogs' is IDCANCEL.
    bool Close() override;
    void SessionEnds() override;
    void DropFiles(std::vector<std::string> paths) override;
    bool ListKeyDown(int listId, unsigned virtualKey) override;

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    DialogWindowPtr window_;
    bool paintDefault_ = false;  // the paint handler left the painting to the backend
};

}  // namespace zandrel
