#pragma once

// Texts of the string table and of the version information. The program's
// resource table and the Windows resource script (which goes through the C
// preprocessor as well) both take them from here, so they stay macros
// outside any namespace.

#define ZANDREL_TEXT_ABOUTBOX "关于 Zandrel(&A)..."
#define ZANDREL_TEXT_OPENLIST "打开列表…"
#define ZANDREL_TEXT_SAVELIST "保存列表…"
#define ZANDREL_TEXT_CHECKIMAGE "检查镜像…"

#define ZANDREL_VERSION_DESCRIPTION "Zandrel"
#define ZANDREL_VERSION_PRODUCT "Zandrel 镜像工具"
#ifdef _WIN32
#define ZANDREL_EXECUTABLE_NAME "Zandrel.exe"
#else
#define ZANDREL_EXECUTABLE_NAME "Zandrel"
#endif

// Chinese (PRC), strings in UTF-16: the "080404b0" block.
#define ZANDREL_VERSION_LANGUAGE 0x0804
#define ZANDREL_VERSION_CODE_PAGE 1200
