#pragma once
// The registry facade: reads of user preferences through an optional implementation. The
// system installs none, so every read answers false.

#include <memory>
#include <string>
#include <vector>

namespace ZV::GP {

class Registry {
public:
    // How a value is read; the modes mean what the installed implementation makes of them.
    enum eGetMode : int {};

    class Impl {
    public:
        virtual ~Impl() = default;
        virtual bool get(char const* key, std::vector<std::string>& values, eGetMode mode) = 0;
        virtual void deInit() = 0;
    };

    // Under the registry lock: the implementation's read; false without one.
    static bool get(char const* key, std::vector<std::string>& values, eGetMode mode);
    // With an implementation: shuts it down and deletes it. True.
    static bool deInit();
    // Installs (or replaces) the implementation.
    static void setImpl(std::unique_ptr<Impl> impl);
};

} // namespace ZV::GP
