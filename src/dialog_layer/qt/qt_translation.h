#pragma once

namespace zandrel {

// Every text of the dialogs is Simplified Chinese, so Qt's own texts (the
// standard buttons, the file dialog and the folder picker) are too, whatever
// the system's locale. Loads Qt's translation from where Qt keeps its
// translations; false when it is not there, and Qt then speaks English.
bool InstallChineseQtTranslation();

}  // namespace zandrel
