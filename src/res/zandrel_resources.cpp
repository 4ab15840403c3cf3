/*
 * Gathers the program's dialogs, strings, icon and version information into one table.
 * ZandrelResources builds it on the first call and hands out the same table afterwards.
 */
#include "res/zandrel_resources.h"

#include "base/version.h"
#include "res/resource.h"
#include "res/resource_texts.h"

namespace zandrel {

namespace {

// One id stands for seven files, one per size; the first is
// ":/icons/hicolor/16x16/apps/org.zandrel.Zandrel.png". The about box's icon control refers to the
// same id.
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
    // File and product share these four numbers, in order from major to tweak.
    const int numbers[4] = {ZANDREL_VERSION_MAJOR, ZANDREL_VERSION_MINOR, ZANDREL_VERSION_PATCH, ZANDREL_VERSION_TWEAK};
    for (int i = 0; i < 4; ++i) {
        version.fileVersion[i] = numbers[i];
        version.productVersion[i] = numbers[i];
    }
    version.language = ZANDREL_VERSION_LANGUAGE;
    version.codePage = ZANDREL_VERSION_CODE_PAGE;
    version.strings = {
        {"CompanyName", ZANDREL_PUBLISHER},         {"FileDescription", ZANDREL_VERSION_DESCRIPTION},
        {"FileVersion", ZANDREL_VERSION},           {"InternalName", ZANDREL_EXECUTABLE_NAME},
        {"LegalCopyright", "© " ZANDREL_PUBLISHER}, {"OriginalFilename", ZANDREL_EXECUTABLE_NAME},
        {"ProductName", ZANDREL_VERSION_PRODUCT},   {"ProductVersion", ZANDREL_VERSION},
    };
    return version;
}

ResourceTable BuildResources() {
    ResourceTable resources;
    resources.dialogs = {AboutBoxTemplate(), MainDialogTemplate(), CheckImageTemplate()};
    resources.strings = {{IDS_ABOUTBOX, ZANDREL_TEXT_ABOUTBOX},
                         {IDS_OPENLIST, ZANDREL_TEXT_OPENLIST},
                         {IDS_SAVELIST, ZANDREL_TEXT_SAVELIST},
                         {IDS_CHECKIMAGE, ZANDREL_TEXT_CHECKIMAGE}};
    resources.icons = {MainFrameIcon()};
    resources.version = ProgramVersion();
    return resources;
}

}  // namespace

const ResourceTable& ZandrelResources() {
    // A local static is initialised once, even when threads call together, and the reference stays
    // valid until the program exits.
    static const ResourceTable resources = BuildResources();
    return resources;
}

}  // namespace zandrel
