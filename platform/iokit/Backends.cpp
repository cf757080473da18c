/*
 * Picks the process's bus back end once, on first use, and lets tests put another bus in its
 * place. chooseBus records a wanted name under s_wantedMutex; choose() marks the choice as taken
 * and then tries that name, else the environment variable, and finally each entry of s_backends in
 * order. chosen() keeps the result in a function-local static, so the choice runs once. currentBus
 * prefers the pointer that a ScopedBus installed, and each guard saves and restores the pointer it
 * replaced.
 */
#include "platform/iokit/Backends.h"

#include "platform/iokit/sim/SimBackend.h"
#include "platform/iokit/usbfs/UsbfsBackend.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

namespace platform::iokit {
namespace {

// Order is preference order: the by-preference loop in choose() takes the first entry whose maker
// accepts.
backend::Entry const s_backends[] = {
    {"usbfs", &usbfs::makeBus},
    {"sim", &sim::makeBus},
};

struct Chosen {
    char const* name = nullptr;
    std::unique_ptr<backend::Bus> bus;
};

// Constant-initialised, so chooseBus works from other files' static initialisation too.
std::mutex s_wantedMutex;
char const* s_wanted = nullptr; // chooseBus's name: one of s_backends' names
bool s_chosen = false;          // the bus has been chosen

Chosen choose()
{
    char const* wanted = nullptr;
    {
        std::lock_guard lock(s_wantedMutex);
        // Set before the name is read, so any chooseBus from here on returns false instead of
        // naming a bus that will never be used.
        s_chosen = true;
        wanted = s_wanted;
    }
    if (!wanted)
        wanted = std::getenv(kBusVariable);
    if (wanted && *wanted) {
        for (auto const& entry : s_backends) {
            if (std::strcmp(entry.name, wanted) != 0)
                continue;
            // A named back end may still decline; it then falls through to the message below and
            // the preference list.
            if (auto bus = entry.make(true))
                return {entry.name, std::move(bus)};
        }
        std::fprintf(stderr, "%s=%s: no such USB bus back end here; choosing by preference\n", kBusVariable, wanted);
    }
    for (auto const& entry : s_backends) {
        if (auto bus = entry.make(false))
            return {entry.name, std::move(bus)};
    }
    // usbfs never declines, so the list always yields a bus.
    std::abort();
}

Chosen& chosen()
{
    // Initialisation of a function-local static runs once even when several threads call at the
    // same time; the others wait.
    static Chosen s_chosen = choose();
    return s_chosen;
}

std::atomic<backend::Bus*> s_override{nullptr};

} // namespace

bool chooseBus(char const* name)
{
    auto const entry = std::find_if(std::begin(s_backends), std::end(s_backends),
        [name](backend::Entry const& e) { return name && std::strcmp(e.name, name) == 0; });
    std::lock_guard lock(s_wantedMutex);
    // A null or unknown name and every call after choose() has started are refused without
    // touching s_wanted.
    if (entry == std::end(s_backends) || s_chosen)
        return false;
    s_wanted = entry->name;
    return true;
}

backend::Bus& currentBus()
{
    backend::Bus* override = s_override.load(std::memory_order_acquire);
    return override ? *override : *chosen().bus;
}

// exchange hands back the override in force before, or null; the destructor puts it back, so
// guards ending in reverse order return to the outer bus.
ScopedBus::ScopedBus(backend::Bus& bus) : m_previous(s_override.exchange(&bus, std::memory_order_acq_rel)) {}

ScopedBus::~ScopedBus() { s_override.store(m_previous, std::memory_order_release); }

char const* currentBusName() { return chosen().name; }

} // namespace platform::iokit
