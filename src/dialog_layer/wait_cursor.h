#pragma once

#include <cstdint>

namespace zandrel {

// Shows the busy cursor for as long as it lives.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    // Ends the busy cursor before the object goes, e.g. before a message box.
    void Restore();

private:
    bool active_ = true;
    std::uintptr_t previous_ = 0;  // what the backend restores, where it needs to
};

}  // namespace zandrel
