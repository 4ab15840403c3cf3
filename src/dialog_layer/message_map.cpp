/*
 * Finds the handler for a message by walking the chain of tables from the object's own class
 * towards its bases. The first match wins, so a derived class's entry hides a base's entry of the
 * same kind and identifier.
 */
#include "dialog_layer/message_map.h"

namespace zandrel {

bool CCmdTarget::OnCmdMsg(UINT id) {
    const MessageMapEntry* entry = FindMessageEntry(MessageKind::Command, id);
    if (entry == nullptr) {
        return false;
    }
    (this->*std::get<CommandHandler>(entry->handler))();
    return true;
}

const MessageMap* CCmdTarget::GetThisMessageMap() {
    // The end of each chain: no base and no entries.
    static const MessageMap map{nullptr, {}};
    return &map;
}

const MessageMap* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

const MessageMapEntry* CCmdTarget::FindMessageEntry(MessageKind kind, UINT id) const {
    for (const MessageMap* map = GetMessageMap(); map != nullptr; map = map->base) {
        for (const MessageMapEntry& entry : map->entries) {
            if (entry.kind == kind && entry.id == id) {
                return &entry;
            }
        }
    }
    return nullptr;
}

}  // namespace zandrel
