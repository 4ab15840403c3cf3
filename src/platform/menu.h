#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

struct MenuItem {
    UINT flags = MF_STRING;  // MF_STRING or MF_SEPARATOR
    UINT id = 0;
    std::string text;

    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// The system's own menu, in the original platform's form, where a backend has one.
struct HMENU__;
using HMENU = HMENU__*;

// A window's menu: entries in the order they were appended.
class CMenu {
public:
    CMenu() = default;
    // Stands for the system's menu `menu`, which holds `items`: what is
    // appended goes to both.
    CMenu(HMENU menu, std::vector<MenuItem> items) : m_hMenu(menu), m_items(std::move(items)) {}

    bool AppendMenu(UINT flags, UINT id = 0, const std::string& text = {});
    const std::vector<MenuItem>& Items() const { return m_items; }

    HMENU m_hMenu = nullptr;

private:
    std::vector<MenuItem> m_items;
};

// Appends to the system's own menu; only a backend with such menus gets here.
bool AppendNativeMenuItem(HMENU menu, const MenuItem& item);
