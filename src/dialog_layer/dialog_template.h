#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zandrel {

// A dialog as its resource describes it; standard types only, as the
// backends build their windows from it. Rectangles are in dialog units,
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
    std::uint32_t style = 0;
    unsigned iconResource = 0;  // SS_ICON statics: the icon they show
};

struct DialogFont {
    std::string typeface;
    int pointSize = 0;
    int weight = 0;
    bool italic = false;
    int charset = 0;
};

struct DialogTemplate {
    unsigned id = 0;
    std::string caption;
    int width = 0;  // client area, dialog units
    int height = 0;
    DialogFont font;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::vector<ControlTemplate> controls;  // template order, which is the tab order
};

}  // namespace zandrel
