#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/win_types.h"

// One icon resource: the image files of its sizes.
struct IconResource {
    UINT id = 0;
    std::vector<std::string> files;  // one per size, as the backend finds them
};

struct VersionInfo {
    int fileVersion[4] = {};
    int productVersion[4] = {};
    UINT language = 0;
    UINT codePage = 0;
    std::map<std::string, std::string> strings;  // "FileDescription" and the like
};

// The resources of the program: what a module's resource section holds on
// the original platform. The program hands its table to the framework once.
struct ResourceTable {
    std::vector<DialogTemplate> dialogs;
    std::map<UINT, std::string> strings;
    std::vector<IconResource> icons;
    VersionInfo version;
};

// The table stays owned by the caller and must outlive its use.
void AfxSetResourceTable(const ResourceTable* table);
const ResourceTable* AfxGetResourceTable();

const DialogTemplate* FindDialogTemplate(UINT id);
const IconResource* FindIconResource(UINT id);

// The string with `id`; false and `text` empty when there is none.
bool LoadResourceString(UINT id, std::string& text);
