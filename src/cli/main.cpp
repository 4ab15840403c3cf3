#include <iostream>

#include "cli/zandrel_image_tool.h"

int main(int argc, char** argv) { return RunZandrelImage(argc, argv, std::cout, std::cerr); }
