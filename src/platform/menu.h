#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

struct MenuItem {
    UINT flags = MF_STRING;  // MF_STRING or MF_SEPARATOR
    UINT id = 0;
    std::string text;
};

// A window's menu: entries in the order they were appended.
class CMenu {
public:
    bool AppendMenu(UINT flags, UINT id = 0, const std::string& text = {});
    const std::vector<MenuItem>& Items() const { return m_items; }

private:
    std::vector<MenuItem> m_items;
};
