#pragma once

#include "dialog_layer/resources.h"

namespace zandrel {

// An icon handle names an icon resource of the program; it owns nothing.
using HICON = const IconResource*;
using HCURSOR = HICON;

}  // namespace zandrel
