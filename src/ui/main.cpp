#include "dialog_layer/win_app.h"
#include "res/zandrel_resources.h"

// The application object theApp lives in the ui library; the framework finds it.
// The program's entry stays global, where the system looks for it.
int main(int argc, char* argv[]) {
    return zandrel::AfxWinMain(argc, argv, zandrel::ZandrelResources());
}
