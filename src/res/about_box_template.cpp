/*
 * Builds the about box as data: an icon, two lines of text and a default button that closes with
 * IDOK.
 */
#include "dialog_layer/window_styles.h"
#include "res/resource.h"
#include "res/zandrel_resources.h"

namespace zandrel {

DialogTemplate AboutBoxTemplate() {
    DialogTemplate dialog;
    dialog.id = IDD_ABOUTBOX;
    dialog.caption = "关于 Zandrel";
    dialog.width = 170;
    dialog.height = 62;
    dialog.font = DialogFont{"MS Shell Dlg", 9, 400, false, 1};
    dialog.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SHELLFONT;
    // Rectangles are left, top, width and height in dialog units. The button ends at 113 + 50 =
    // 163 and 41 + 14 = 55, which leaves 7 units to both edges.
    dialog.controls = {
        {IDC_STATIC, "IDC_STATIC", ControlClass::Static, "", {14, 14, 21, 20}, SS_ICON, IDR_MAINFRAME},
        {IDC_STATIC,
         "IDC_STATIC",
         ControlClass::Static,
         "Zandrel，1.0 版",
         {42, 14, 114, 8},
         SS_LEFT | SS_NOPREFIX | WS_GROUP},
        {IDC_STATIC, "IDC_STATIC", ControlClass::Static, "固件升级镜像打包工具", {42, 26, 114, 8}, SS_LEFT | WS_GROUP},
        {IDOK, "IDOK", ControlClass::Button, "确定", {113, 41, 50, 14}, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
    };
    return dialog;
}

}  // namespace zandrel
