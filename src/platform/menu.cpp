/*
 * Appends entries to a menu's list; a separator drops any id and text passed.
 */
#include "platform/menu.h"

bool CMenu::AppendMenu(UINT flags, UINT id, const std::string& text) {
    if ((flags & MF_SEPARATOR) != 0) {
        m_items.push_back(MenuItem{MF_SEPARATOR, 0, {}});
    } else {
        m_items.push_back(MenuItem{flags, id, text});
    }
    return true;
}
