#pragma once
// The unit that creates, starts and destroys one application. The first module constructed
// becomes the current one for the life of the process.

#include "ui/app/IApplication.h"

#include <string>

namespace ZV::UIA {

class AppModule {
public:
    AppModule();
    virtual ~AppModule();
    AppModule(AppModule const&) = delete;
    AppModule& operator=(AppModule const&) = delete;

    virtual bool init() = 0;
    virtual void deInit(bool initResult) = 0;
    virtual bool initRegistry() const { return false; }
    virtual std::string getLocale(bool fromRegistry) const;

    static AppModule* getCurrentModule();
    IApplication* getApplication() const { return m_application; }
    // Launch: locale, then init(); its result is kept and returned.
    bool create();
    bool getInitResult() const { return m_initResult; }
    // False when an application is attached already. Otherwise attaches it and runs its init;
    // a failed init is undone with deInit(false) (the application stays attached).
    bool attachApplication(IApplication* application);
    void destroyApplication();
    // The bundle's short version (cut at the first ','); "?.??.???" appended and false when
    // there is none.
    bool getVersionInfo(std::string& text) const;
    std::string getLocaleInRegistry() const;

private:
    bool m_initResult = false;
    IApplication* m_application = nullptr; // owned
};

namespace DETAIL {
class AppModuleStartup {
public:
    static bool init();
    static void deInit();
};
} // namespace DETAIL

} // namespace ZV::UIA
