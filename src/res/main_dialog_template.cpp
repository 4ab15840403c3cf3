/*
 * Builds the main dialog as data: the image path and version fields on top, then a row of buttons
 * and the list of sources. The three style constants keep controls of one sort alike.
 */
#include "dialog_layer/window_styles.h"
#include "res/resource.h"
#include "res/zandrel_resources.h"

namespace zandrel {

namespace {

// The button for adding a folder spells its styles out instead, because it is the default one that
// Enter presses.
constexpr DWORD kPushButton = BS_PUSHBUTTON | WS_TABSTOP;
// ES_AUTOHSCROLL lets a path longer than the field be typed; without it input stops at the field's
// width.
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// No WS_TABSTOP, so the Tab key passes labels by.
constexpr DWORD kLabel = SS_LEFT | WS_GROUP;

}  // namespace

DialogTemplate MainDialogTemplate() {
    DialogTemplate dialog;
    dialog.id = IDD_ZANDREL_DIALOG;
    dialog.caption = "镜像工具";
    dialog.width = 320;
    // The list ends at 84 + 160 = 244, 7 units above this height; the group frame ends at 54 + 185
    // = 239.
    dialog.height = 251;
    dialog.font = DialogFont{"MS Shell Dlg", 9, 400, false, 1};
    // WS_THICKFRAME gives the window a border that can be dragged to resize it.
    dialog.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SHELLFONT;
    dialog.exStyle = WS_EX_APPWINDOW;
    // Template order is the tab order. The list reaches 5 units below the
    // frame's bottom edge; the rectangles stand as drawn.
    dialog.controls = {
        {IDC_BTN_ADD_FILE, "IDC_BTN_ADD_FILE", ControlClass::Button, "添加文件", {52, 64, 41, 14}, kPushButton},
        {IDC_BTN_DELETE, "IDC_BTN_DELETE", ControlClass::Button, "删除", {95, 64, 41, 14}, kPushButton},
        {IDC_STATIC, "IDC_STATIC", ControlClass::Button, "文件", {7, 54, 306, 185}, BS_GROUPBOX},
        {IDC_LIST_SOURCES,
         "IDC_LIST_SOURCES",
         ControlClass::ListBox,
         "",
         {7, 84, 306, 160},
         LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
        {IDC_BTN_GENERATE, "IDC_BTN_GENERATE", ControlClass::Button, "生成镜像", {263, 64, 42, 14}, kPushButton},
        {IDC_EDIT_IMAGE_PATH, "IDC_EDIT_IMAGE_PATH", ControlClass::Edit, "", {46, 14, 141, 14}, kEdit},
        {IDC_BTN_BROWSE, "IDC_BTN_BROWSE", ControlClass::Button, "...", {189, 14, 14, 14}, kPushButton},
        {IDC_STATIC, "IDC_STATIC", ControlClass::Static, "镜像路径：", {9, 16, 34, 11}, kLabel},
        {IDC_STATIC, "IDC_STATIC", ControlClass::Static, "版本号：", {9, 36, 28, 8}, kLabel},
        {IDC_EDIT_VERSION, "IDC_EDIT_VERSION", ControlClass::Edit, "", {47, 33, 98, 14}, kEdit},
        {IDC_BTN_ADD_DIR,
         "IDC_BTN_ADD_DIR",
         ControlClass::Button,
         "添加目录",
         {9, 64, 41, 14},
         BS_DEFPUSHBUTTON | WS_TABSTOP},
        {IDC_BTN_CLEAR, "IDC_BTN_CLEAR", ControlClass::Button, "清空", {139, 64, 41, 14}, kPushButton},
    };
    return dialog;
}

}  // namespace zandrel
