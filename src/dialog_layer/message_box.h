#pragma once

#include <string>

#include "dialog_layer/win_types.h"

namespace zandrel {

// The application message box: owned by the main window, caption the
// application's name, one OK button unless `type` asks for others. Without
// an icon in `type` it shows the warning icon. `detail`, when not empty,
// stands under the text as its secondary text.
int AfxMessageBox(const std::string& text, UINT type = MB_OK, UINT helpId = 0, const std::string& detail = {});

}  // namespace zandrel
