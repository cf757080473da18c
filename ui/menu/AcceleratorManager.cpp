#include "ui/menu/AcceleratorManager.h"

namespace ZV::UIA {

namespace {
// Key bits a shortcut may do without: the keypad bit and the unused bits beside it.
constexpr u32 kLooseBits = 0x00FE0000;
} // namespace

void AcceleratorManagerImplMap::add(u32 key, int command) { m_map[key] = command; }

void AcceleratorManagerImplMap::removeAll() { m_map.clear(); }

int AcceleratorManagerImplMap::getCommand(u32 key)
{
    if (auto it = m_map.find(key); it != m_map.end())
        return it->second;
    if (auto it = m_map.find(key & ~kLooseBits); it != m_map.end())
        return it->second;
    return 0;
}

} // namespace ZV::UIA
