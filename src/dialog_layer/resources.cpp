/*
 * Looks up dialog templates, icons and strings by number in one table, reached through a global
 * pointer that the program sets. Templates and icons come back as pointers into that table, while
 * strings are copied out. Until a table is set, each lookup finds nothing.
 */
#include "dialog_layer/resources.h"

namespace zandrel {

namespace {

const ResourceTable* g_resources = nullptr;

}  // namespace

void AfxSetResourceTable(const ResourceTable* table) {
    g_resources = table;
}

const ResourceTable* AfxGetResourceTable() {
    return g_resources;
}

const DialogTemplate* FindDialogTemplate(unsigned id) {
    if (g_resources == nullptr) {
        return nullptr;
    }
    // The first entry wins when an id occurs twice.
    for (const DialogTemplate& dialog : g_resources->dialogs) {
        if (dialog.id == id) {
            return &dialog;
        }
    }
    return nullptr;
}

const IconResource* FindIconResource(unsigned id) {
    if (g_resources == nullptr) {
        return nullptr;
    }
    for (const IconResource& icon : g_resources->icons) {
        if (icon.id == id) {
            return &icon;
        }
    }
    return nullptr;
}

bool LoadResourceString(unsigned id, std::string& text) {
    text.clear();
    if (g_resources == nullptr) {
        return false;
    }
    const auto found = g_resources->strings.find(id);
    if (found == g_resources->strings.end()) {
        return false;
    }
    text = found->second;
    // An entry that holds an empty string counts as not found.
    return !text.empty();
}

}  // namespace zandrel
