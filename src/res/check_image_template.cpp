/*
 * Builds the window that shows an image's check report: a scrolling list box above one closing
 * button, which carries IDOK.
 */
#include "dialog_layer/window_styles.h"
#include "res/resource.h"
#include "res/zandrel_resources.h"

namespace zandrel {

DialogTemplate CheckImageTemplate() {
    DialogTemplate dialog;
    dialog.id = IDD_CHECKIMAGE;
    dialog.caption = "检查镜像";
    // List and button both end at 393 (7 + 386 and 343 + 50), 7 units short of this width; moving
    // one edge means moving the others.
    dialog.width = 400;
    dialog.height = 226;
    dialog.font = DialogFont{"MS Shell Dlg", 9, 400, false, 1};
    dialog.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SHELLFONT;
    // The report's lines, to read and scroll through; nothing to choose.
    dialog.controls = {
        {IDC_LIST_CHECK,
         "IDC_LIST_CHECK",
         ControlClass::ListBox,
         "",
         {7, 7, 386, 190},
         LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP},
        {IDOK, "IDOK", ControlClass::Button, "关闭", {343, 205, 50, 14}, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
    };
    return dialog;
}

}  // namespace zandrel
