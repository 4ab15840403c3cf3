#include "dialog_layer/wait_cursor.h"

#include "dialog_layer/backend.h"

namespace zandrel {

CWaitCursor::CWaitCursor() : m_previous(backend::ShowWaitCursor()) {}

CWaitCursor::~CWaitCursor() {
    Restore();
}

void CWaitCursor::Restore() {
    if (m_active) {
        backend::RestoreCursor(m_previous);
        m_active = false;
    }
}

}  // namespace zandrel
