#pragma once

#include <QIcon>

#include "platform/icon.h"

// All sizes of the icon; an empty icon for a null handle.
QIcon IconOfHandle(HICON icon);
