#include "res/zandrel_resources.h"

#include "res/resource.h"

namespace {

IconResource MainFrameIcon() {
    IconResource icon;
    icon.id = IDR_MAINFRAME;
    for (const char* size : {"16x16", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
        icon.files.push_back(std::string(":/icons/hicolor/") + size + "/apps/org.zandrel.Zandrel.png");
    }
    return icon;
}

VersionInfo ProgramVersion() {
    VersionInfo version;
    const int numbers[4] = {ZANDREL_VERSION_MAJOR, ZANDREL_VERSION_MINOR, ZANDREL_VERSION_PATCH,
                            ZANDREL_VERSION_TWEAK};
    for (int i = 0; i < 4; ++i) {
        version.fileVersion[i] = numbers[i];
        version.productVersion[i] = numbers[i];
    }
    version.language = 0x0804;  // Chinese (PRC)
    version.codePage = 1200;
    version.strings = {
        {"CompanyName", "Zandrel"},
        {"FileDescription", "Zandrel"},
        {"FileVersion", ZANDREL_VERSION},
        {"InternalName", "Zandrel"},
        {"LegalCopyright", "Zandrel 的开发者"},
        {"OriginalFilename", "Zandrel"},
        {"ProductName", "Zandrel 镜像工具"},
        {"ProductVersion", ZANDREL_VERSION},
    };
    return version;
}

ResourceTable BuildResources() {
    ResourceTable resources;
    resources.dialogs = {AboutBoxTemplate(), MainDialogTemplate()};
    resources.strings = {{IDS_ABOUTBOX, "关于 Zandrel(&A)..."}};
    resources.icons = {MainFrameIcon()};
    resources.version = ProgramVersion();
    return resources;
}

}  // namespace

const ResourceTable& ZandrelResources() {
    static const ResourceTable resources = BuildResources();
    return resources;
}
