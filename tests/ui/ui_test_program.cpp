#include "dialog_layer/win_app.h"
#include "res/zandrel_resources.h"
#include "test_backend.h"

namespace zandrel {

void SetUpTestProgram(const char* argv0) {
    // As the program starts: the framework gets the resources and names the application.
    AfxWinInit(argv0, ZandrelResources());
}

}  // namespace zandrel
