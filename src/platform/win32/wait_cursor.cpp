/*
 * Shows the wait cursor and puts the previous one back once, at Restore or destruction.
 */
#include "platform/wait_cursor.h"

#include "platform/win32/win32_api.h"

CWaitCursor::CWaitCursor() : m_previous(win32::ShowWaitCursor()) {}

CWaitCursor::~CWaitCursor() { Restore(); }

void CWaitCursor::Restore() {
    if (m_active) {
        win32::RestoreCursor(m_previous);
        m_active = false;
    }
}
