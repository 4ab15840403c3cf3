#include "dialog_layer/win_app.h"
#include "res/zandrel_resources.h"

// The application object theApp lives in the ui library; the framework finds it.
int main(int argc, char* argv[]) { return AfxWinMain(argc, argv, ZandrelResources()); }
