#pragma once

#include <span>
#include <type_traits>
#include <variant>

#include "dialog_layer/icon.h"
#include "dialog_layer/win_types.h"

namespace zandrel {

class CCmdTarget;

// A class's message table: which of its members handles which command or
// window message. Each table points to its base class's table, so a lookup
// walks from the most derived class up.

enum class MessageKind {
    Command,     // a button click, by control identifier
    SysCommand,  // a command of the window menu
    Paint,
    QueryDragIcon,
};

using CommandHandler = void (CCmdTarget::*)();
using SysCommandHandler = void (CCmdTarget::*)(UINT, LPARAM);
using QueryDragIconHandler = HCURSOR (CCmdTarget::*)();

struct MessageMapEntry {
    MessageKind kind;
    UINT id;  // the control identifier of a command; 0 otherwise
    std::variant<CommandHandler, SysCommandHandler, QueryDragIconHandler> handler;
};

struct MessageMap {
    const MessageMap* base;
    std::span<const MessageMapEntry> entries;
};

template <class Target>
MessageMapEntry OnCommand(UINT id, void (Target::*handler)()) {
    static_assert(std::is_base_of_v<CCmdTarget, Target>);
    return MessageMapEntry{MessageKind::Command, id, static_cast<CommandHandler>(handler)};
}

template <class Target>
MessageMapEntry OnBnClicked(UINT id, void (Target::*handler)()) {
    static_assert(std::is_base_of_v<CCmdTarget, Target>);
    return MessageMapEntry{MessageKind::Command, id, static_cast<CommandHandler>(handler)};
}

template <class Target>
MessageMapEntry OnWmSysCommand(void (Target::*handler)(UINT, LPARAM)) {
    static_assert(std::is_base_of_v<CCmdTarget, Target>);
    return MessageMapEntry{MessageKind::SysCommand, 0, static_cast<SysCommandHandler>(handler)};
}

template <class Target>
MessageMapEntry OnWmPaint(void (Target::*handler)()) {
    static_assert(std::is_base_of_v<CCmdTarget, Target>);
    return MessageMapEntry{MessageKind::Paint, 0, static_cast<CommandHandler>(handler)};
}

template <class Target>
MessageMapEntry OnWmQueryDragIcon(HCURSOR (Target::*handler)()) {
    static_assert(std::is_base_of_v<CCmdTarget, Target>);
    return MessageMapEntry{MessageKind::QueryDragIcon, 0, static_cast<QueryDragIconHandler>(handler)};
}

// The base of every class with a message table.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // Runs the handler that the tables give command `id`; false when none does.
    virtual bool OnCmdMsg(UINT id);

protected:
    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;

    const MessageMapEntry* FindMessageEntry(MessageKind kind, UINT id) const;
};

}  // namespace zandrel
