#pragma once
// The application's accelerator table: UI key code with modifier bits -> command id.
// Main thread.

#include "ui/event/EventIds.h"

#include <map>

namespace ZV::UIA {

class AcceleratorManagerImplMap {
public:
    virtual ~AcceleratorManagerImplMap() = default;
    // Inserts or replaces the key's entry.
    virtual void add(u32 key, int command);
    virtual void removeAll();
    // The command of the exact key; else that of the key without the bits 0x00FE0000 (the
    // keypad bit among them; Caps Lock stays); else 0.
    virtual int getCommand(u32 key);

private:
    std::map<u32, int> m_map;
};

} // namespace ZV::UIA
