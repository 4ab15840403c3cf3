/*
 * Describes a small dialog for the tests and records what reaches it. The template gives the
 * controls and their order, data exchange ties the list and the edit text to members, and the
 * message map sends button clicks and system commands to handlers that append to public vectors,
 * which tests can read during or after DoModal.
 */
#pragma once

#include <string>
#include <vector>

#include "dialog_layer/dialog.h"
#include "dialog_layer/list_box.h"
#include "dialog_layer/resources.h"
#include "dialog_layer/window_styles.h"

namespace zandrel {

// A small dialog that exercises the layer: an edit, two buttons (the first
// the default one), a group frame, a list and a label.
inline constexpr UINT kProbeDialogId = 500;
inline constexpr int kProbeEdit = 10;
inline constexpr int kProbeFirstButton = 11;
inline constexpr int kProbeSecondButton = 12;
inline constexpr int kProbeList = 13;

// The order of the controls matters: ControlAt counts in it, so a control added in the middle
// shifts those after it. The frame and the label share id -1, so a lookup by id cannot tell them
// apart.
inline DialogTemplate ProbeDialogTemplate() {
    DialogTemplate dialog;
    dialog.id = kProbeDialogId;
    dialog.caption = "探针";
    dialog.width = 200;
    dialog.height = 120;
    dialog.font = DialogFont{"MS Shell Dlg", 9, 400, false, 1};
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SHELLFONT;
    dialog.controls = {
        {kProbeEdit, "edit", ControlClass::Edit, "", {10, 10, 100, 14}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {kProbeFirstButton, "first", ControlClass::Button, "第一", {120, 10, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {kProbeSecondButton, "second", ControlClass::Button, "第二", {120, 30, 50, 14}, BS_PUSHBUTTON | WS_TABSTOP},
        {-1, "frame", ControlClass::Button, "框", {5, 50, 190, 65}, BS_GROUPBOX},
        {kProbeList, "list", ControlClass::ListBox, "", {10, 62, 120, 48}, WS_BORDER | WS_VSCROLL | WS_TABSTOP},
        {-1, "label", ControlClass::Static, "标签", {140, 62, 40, 8}, SS_LEFT},
    };
    return dialog;
}

// The control at `order` in creation order, which is template order; null
// past the last.
inline HWND ControlAt(HWND dialog, int order) {
    // Order 0 is the first child, for the probe dialog the edit; 4 is its list.
    HWND control = GetWindow(dialog, GW_CHILD);
    for (int i = 0; i < order && control != nullptr; ++i) {
        control = GetWindow(control, GW_HWNDNEXT);
    }
    return control;
}

class ProbeDialog : public CDialogEx {
public:
    explicit ProbeDialog(CWnd* parent = nullptr) : CDialogEx(kProbeDialogId, parent) {}

    std::string text_;
    CListBox list_;
    std::vector<UINT> commands_;
    std::vector<UINT> sysCommands_;

protected:
    // The list member has no window until this exchange attaches it; before that its calls fail
    // with LB_ERR.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, kProbeList, list_);
        DDX_Text(pDX, kProbeEdit, text_);
    }

    static const MessageMap* GetThisMessageMap() {
        static const MessageMapEntry entries[] = {
            OnBnClicked(kProbeFirstButton, &ProbeDialog::OnFirst),
            OnBnClicked(kProbeSecondButton, &ProbeDialog::OnSecond),
            OnWmSysCommand(&ProbeDialog::OnSysCommand),
        };
        // Names the base map, so that messages not listed here can still be found there. The map
        // is static because its address is returned.
        static const MessageMap map{CDialogEx::GetThisMessageMap(), entries};
        return &map;
    }
    const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }

    void OnFirst() { commands_.push_back(kProbeFirstButton); }
    void OnSecond() { commands_.push_back(kProbeSecondButton); }
    // Notes the command first, then passes it on, so the base class still gets to handle it.
    void OnSysCommand(UINT id, LPARAM param) {
        sysCommands_.push_back(id);
        CDialogEx::OnSysCommand(id, param);
    }
};

}  // namespace zandrel
