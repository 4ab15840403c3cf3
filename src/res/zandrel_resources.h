#pragma once

#include "dialog_layer/resources.h"

namespace zandrel {

// The program's resources: dialog templates 100, 102 and 106, the string table,
// the icon and the version information.
const ResourceTable& ZandrelResources();

// The templates on their own.
DialogTemplate MainDialogTemplate();
DialogTemplate AboutBoxTemplate();
DialogTemplate CheckImageTemplate();

}  // namespace zandrel
