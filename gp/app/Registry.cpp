/*
 * Keeps one optional registry implementation behind a recursive lock. Reads, shutdown and
 * installation all hold that lock, so a read never runs while the implementation is being swapped.
 */
#include "gp/app/Registry.h"

#include <mutex>

namespace ZV::GP {
namespace {

std::recursive_mutex registry_lock;
std::unique_ptr<Registry::Impl> s_pImpl;

} // namespace

bool Registry::get(char const* key, std::vector<std::string>& values, eGetMode mode)
{
    std::lock_guard lock(registry_lock);
    // Without an implementation, values is left untouched.
    return s_pImpl && s_pImpl->get(key, values, mode);
}

bool Registry::deInit()
{
    std::lock_guard lock(registry_lock);
    if (s_pImpl) {
        s_pImpl->deInit();
        s_pImpl.reset();
    }
    return true;
}

void Registry::setImpl(std::unique_ptr<Impl> impl)
{
    std::lock_guard lock(registry_lock);
    s_pImpl = std::move(impl);
}

} // namespace ZV::GP
