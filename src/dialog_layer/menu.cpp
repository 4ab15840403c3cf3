/*
 * Appends to the system's menu first, where there is one, so that an entry it refuses stays out of
 * items_ too.
 */
#include "dialog_layer/menu.h"

namespace zandrel {

bool CMenu::AppendMenu(UINT flags, UINT id, const std::string& text) {
    MenuItem item = (flags & MF_SEPARATOR) != 0 ? MenuItem{MF_SEPARATOR, 0, {}} : MenuItem{flags, id, text};
    if (m_hMenu != nullptr && !backend::AppendMenuItem(m_hMenu, item)) {
        return false;
    }
    items_.push_back(std::move(item));
    return true;
}

}  // namespace zandrel
