#pragma once

#include <QIcon>

#include "dialog_layer/icon.h"

namespace zandrel {

// All sizes of the icon; an empty icon for a null handle.
QIcon IconOfHandle(HICON icon);

}  // namespace zandrel
