#pragma once

// Resource identifiers of the program. Macros outside any namespace: the
// Windows resource script reads this header through the C preprocessor.

// Dialog templates.
#define IDD_ABOUTBOX 100
#define IDD_ZANDREL_DIALOG 102
#define IDD_CHECKIMAGE 106

// Strings.
#define IDS_ABOUTBOX 101
#define IDS_OPENLIST 103
#define IDS_SAVELIST 104
#define IDS_CHECKIMAGE 105

// The application icon.
#define IDR_MAINFRAME 128

// Controls of the main dialog.
#define IDC_LIST_SOURCES 1000
#define IDC_BTN_GENERATE 1001
#define IDC_EDIT_IMAGE_PATH 1002
#define IDC_BTN_BROWSE 1003
#define IDC_EDIT_VERSION 1005
#define IDC_BTN_ADD_DIR 1006
#define IDC_BTN_ADD_FILE 1007
#define IDC_BTN_DELETE 1008
#define IDC_BTN_CLEAR 1009
#define IDC_STATIC (-1)

// Controls of the check window.
#define IDC_LIST_CHECK 1010

// The entries of the window menu; system-menu commands keep the low four bits zero.
#define IDM_ABOUTBOX 0x0010
#define IDM_OPENLIST 0x0020
#define IDM_SAVELIST 0x0030
#define IDM_CHECKIMAGE 0x0040
