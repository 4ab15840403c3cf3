#pragma once

#include <map>
#include <string>
#include <vector>

#include "dialog_layer/dialog_template.h"

namespace zandrel {

// Standard types only: the backends read icons from here.

// One icon resource: the image files of its sizes.
struct IconResource {
    unsigned id = 0;
    std::vector<std::string> files;  // one per size, as the backend finds them
};

struct VersionInfo {
    int fileVersion[4] = {};
    int productVersion[4] = {};
    unsigned language = 0;
    unsigned codePage = 0;
    std::map<std::string, std::string> strings;  // "FileDescription" and the like
};

// The resources of the program: what a module's resource section holds on
// the original platform. The program hands its table to the framework once.
struct ResourceTable {
    std::vector<DialogTemplate> dialogs;
    std::map<unsigned, std::string> strings;
    std::vector<IconResource> icons;
    VersionInfo version;
};

// The table stays owned by the caller and must outlive its use.
void AfxSetResourceTable(const ResourceTable* table);
const ResourceTable* AfxGetResourceTable();

const DialogTemplate* FindDialogTemplate(unsigned id);
const IconResource* FindIconResource(unsigned id);

// The string with `id`; false and `text` empty when there is none.
bool LoadResourceString(unsigned id, std::string& text);

}  // namespace zandrel
