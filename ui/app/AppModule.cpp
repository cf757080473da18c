/*
 * Holds the process-wide current module and runs one application's life: create() sets the locale
 * and calls the derived init(), attachApplication() hands the module an IApplication, and
 * destroyApplication(), also run by the destructor, de-initialises and deletes it. The locale
 * comes from the registry's language list only when initRegistry() returns true and the code runs
 * inside a bundle. DETAIL::AppModuleStartup reaches the module only through getCurrentModule(), so
 * a module must be constructed before it runs.
 */
#include "ui/app/AppModule.h"

#include "gp/app/DSOHandle.h"
#include "gp/app/Registry.h"
#include "gp/diagnostics/Assertion.h"
#include "gp/src/Common/Init_GP.h"
#include "platform/foundation/bundle/Bundle.h"
#include "ui/resource/ResourceFacade.h"

#include <vector>

namespace ZV::UIA {

namespace {
// Set by the first AppModule constructed; later ones leave it as it is.
AppModule* s_currentModule = nullptr;
} // namespace

AppModule::AppModule()
{
    if (!s_currentModule)
        s_currentModule = this;
}

AppModule::~AppModule() { destroyApplication(); }

AppModule* AppModule::getCurrentModule() { return s_currentModule; }

std::string AppModule::getLocale(bool fromRegistry) const { return fromRegistry ? getLocaleInRegistry() : std::string(); }

std::string AppModule::getLocaleInRegistry() const
{
    std::vector<std::string> languages;
    // A failed read and an empty list both give an empty locale.
    if (!ZV::GP::Registry::get("AppleLanguages", languages, ZV::GP::Registry::eGetMode{}) || languages.empty())
        return {};
    return languages.front();
}

bool AppModule::create()
{
    bool const fromRegistry = initRegistry();
    // Outside a bundle the locale is initialised with null, whatever the registry holds.
    if (ZV::GP::getCurrentDSOHandle())
        ZV::GP::Lib::initLocale(getLocale(fromRegistry).c_str());
    else
        ZV::GP::Lib::initLocale(nullptr);
    ZV::GP::Assertion::setSilent(false);
    m_initResult = init();
    return m_initResult;
}

bool AppModule::attachApplication(IApplication* application)
{
    if (m_application)
        return false;
    m_application = application;
    application->setModuleOwner(this);
    if (application->init())
        return true;
    application->deInit(false);
    return false;
}

void AppModule::destroyApplication()
{
    if (!m_application)
        return;
    // deInit gets the module's own init result, and the owner link is cut before the delete so the
    // application no longer points at this module.
    m_application->deInit(m_initResult);
    m_application->setModuleOwner(nullptr);
    IApplication* application = m_application;
    m_application = nullptr;
    delete application;
}

bool AppModule::getVersionInfo(std::string& text) const
{
    if (auto const* bundle = ZV::GP::getCurrentDSOHandle()) {
        std::optional<std::string> version = bundle->infoValue("CFBundleShortVersionString");
        if (!version)
            version = bundle->infoValue("CFBundleVersion");
        if (version) {
            // With no ',' the whole string is kept; for example "2.4.1,310" gives "2.4.1". Success
            // replaces text, while failure appends to it.
            text = version->substr(0, version->find(','));
            return true;
        }
    }
    text += "?.??.???";
    return false;
}

bool DETAIL::AppModuleStartup::init()
{
    AppModule* module = AppModule::getCurrentModule();
    return module && module->create();
}

void DETAIL::AppModuleStartup::deInit()
{
    if (AppModule* module = AppModule::getCurrentModule()) {
        module->deInit(module->getInitResult());
        ResourceFacade::clearResourceMap();
    }
}

} // namespace ZV::UIA
