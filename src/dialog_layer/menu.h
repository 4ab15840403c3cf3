#pragma once

#include <string>
#include <vector>

#include "dialog_layer/backend.h"
#include "dialog_layer/win_types.h"

namespace zandrel {

// The system's own menu, in the original platform's form, where a backend has one.
using HMENU = backend::Menu;

// A window's menu: entries in the order they were appended.
class CMenu {
public:
    CMenu() = default;
    // Stands for the system's menu `menu`, which holds `items`: what is
    // appended goes to both.
    CMenu(HMENU menu, std::vector<MenuItem> items) : m_hMenu(menu), items_(std::move(items)) {}

    bool AppendMenu(UINT flags, UINT id = 0, const std::string& text = {});
    const std::vector<MenuItem>& Items() const { return items_; }

    HMENU m_hMenu = nullptr;

private:
    std::vector<MenuItem> items_;
};

}  // namespace zandrel
