#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

// A dialog as its resource describes it. Rectangles are in dialog units,
// which the layer converts with the base units of the dialog's font.

struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const DialogRect&, const DialogRect&) = default;
};

enum class ControlClass {
    Button,
    Edit,
    Static,
    ListBox,
};

struct ControlTemplate {
    int id = -1;
    std::string identifier;  // the resource name, e.g. "IDC_BTN_ADD_FILE"; "IDC_STATIC" for -1
    ControlClass controlClass = ControlClass::Static;
    std::string text;
    DialogRect rect;
    DWORD style = 0;
    UINT iconResource = 0;   // SS_ICON statics: the icon they show
};

struct DialogFont {
    std::string typeface;
    int pointSize = 0;
    int weight = 0;
    bool italic = false;
    int charset = 0;
};

struct DialogTemplate {
    UINT id = 0;
    std::string caption;
    int width = 0;   // client area, dialog units
    int height = 0;
    DialogFont font;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::vector<ControlTemplate> controls;  // template order, which is the tab order
};
