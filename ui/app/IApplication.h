/*
 * Declares the application interface the app module drives: its owner module, its run, init and
 * deInit, posting quit, and calls run on the main thread now or after a delay; a handle from
 * executeAfter is what cancelTimer takes.
 */
#pragma once
// The application object's interface, as the app module sees it.

#include "ui/app/ImplApplication.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace ZV::UIA {

class AppModule;

class IApplication {
public:
    virtual ~IApplication() = default;
    virtual void setModuleOwner(AppModule* module) = 0;
    virtual int run() = 0;
    virtual bool init() = 0;
    virtual void deInit(bool initResult) = 0;
    virtual void postQuit() = 0;
    virtual void executeOnMainThread(std::function<void()> fn) = 0;
    virtual void setMasterTimerTimeout(std::uint32_t t) = 0;
    virtual std::uint32_t getMasterTimerTimeout() const = 0;
    virtual TimerHandle executeAfter(std::chrono::microseconds delay, std::function<void()> fn) = 0;
    virtual void cancelTimer(TimerHandle handle) = 0;
};

} // namespace ZV::UIA
