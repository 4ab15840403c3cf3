#pragma once

#include "platform/resources.h"

class QIcon;

// An icon handle names an icon resource of the program; it owns nothing.
using HICON = const IconResource*;
using HCURSOR = HICON;

// All sizes of the icon; an empty icon for a null handle.
QIcon IconOfHandle(HICON icon);
