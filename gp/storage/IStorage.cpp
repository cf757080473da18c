/*
 * Defaults that derive openness from the state and route the 32-bit position calls through the
 * 64-bit ones.
 */
#include "gp/storage/IStorage.h"

namespace ZV::GP {

bool IStorage::isOpen() const { return m_eState != eStateClosed; }

int IStorage::getPos() const { return static_cast<int>(getPos64()); }

void IStorage::seek(int offset, eSeekMode mode) { seek64(offset, mode); }

} // namespace ZV::GP
