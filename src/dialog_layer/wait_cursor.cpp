/*
 * Pairs one ShowWaitCursor with one RestoreCursor: active_ keeps the destructor from restoring
 * again after an early Restore.
 */
#include "dialog_layer/wait_cursor.h"

#include "dialog_layer/backend.h"

namespace zandrel {

CWaitCursor::CWaitCursor() : previous_(backend::ShowWaitCursor()) {}

CWaitCursor::~CWaitCursor() {
    Restore();
}

void CWaitCursor::Restore() {
    if (active_) {
        backend::RestoreCursor(previous_);
        active_ = false;
    }
}

}  // namespace zandrel
