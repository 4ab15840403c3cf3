/*
 * Shows a wait cursor for the object's lifetime; m_active limits Restore to one pop of Qt's cursor
 * stack.
 */
#include "platform/wait_cursor.h"

#include <QApplication>
#include <QCursor>

CWaitCursor::CWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

CWaitCursor::~CWaitCursor() { Restore(); }

void CWaitCursor::Restore() {
    if (m_active) {
        QApplication::restoreOverrideCursor();
        m_active = false;
    }
}
