#include "updater/wizard_gui_ALL/FirmwareUpdaterApp.h"

#include "commons/compiled_resources/compiled_resources.h"
#include "gp/message/Message.h"
#include "ui/app/AppModule.h"
#include "ui/event/EventIds.h"
#include "ui/external/External.h"
#include "ui/menu/HMenu.h"
#include "ui/window/WindowBase.h"
#include "updater/wizard_gui_ALL/HelpAddresses.h"
#include "updater/wizard_gui_ALL/UpdateWizardMainWidget.h"
#include "zwl/resource/ManagerContainer.h"
#include "zwl/style/StyleSheetErrorsLogSource.h"
#include "zwl/style/StyleSheetManager.h"
#include "zwl/window/Window.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace ZV {

namespace {

constexpr char const* kStyleSheet = "FirmwareUpdaterStyles.txt";

// The skin's sheet. When the skin in use cannot give it (a skin folder without it, a sheet
// refused as too large, in UTF-16/32 or reached through a link out of the skin, or one that yields
// no rule), the copy built into the program takes its place: the library's own sheet gives no
// sizes, and the window would show nothing a user can work with. A sheet that was read but has
// errors is used as read (with its errors reported).
void loadStyleSheet()
{
    ZWL::StyleSheetManager* manager = ZWL::StyleSheetManager::get();
    std::string refusal;
    bool const found = manager->getManagerContainer().getResourceStream(kStyleSheet, ZWL::ManagerContainer::eStyleSheet,
                                                                        false, &refusal) != nullptr;
    if (manager->loadDefault(kStyleSheet))
        return;
    try {
        auto const data = zv::compiled_resources::resolve_resource_data(zv::symbol(kStyleSheet));
        manager->getDefaultStyleSheet().createDirect(
            GP::CharSequence<char>(reinterpret_cast<char const*>(data.data()), data.size()));
        // Why the skin's sheet was not read was reported as it was refused.
        ZWL::StyleSheetErrorsLogSource::log(std::string("using the style sheet built into the program in place of ")
                                            + (found || !refusal.empty() ? "the refused " : "the missing ") + kStyleSheet);
    } catch (std::runtime_error const&) {
        // Not built into this program either: the library's own sheet stays.
    }
}

constexpr int kWindowWidth = 627;
constexpr int kWindowHeight = 335;
constexpr UIA::u32 kStyleFixedSize = 0x1;
} // namespace

FirmwareUpdaterApp::FirmwareUpdaterApp(FirmwareUpdaterConfig const& config) : m_config(&config) {}

FirmwareUpdaterApp::~FirmwareUpdaterApp() { m_aboutCallback.clear(); }

bool FirmwareUpdaterApp::init()
{
    setApplicationTitle(m_config->m_title.c_str());
    if (!UIA::Application::init())
        return false;
    if (UIA::ApplicationInstanceSingleton::hasConflictingInstance(m_config->m_singleInstanceId,
                                                                  UIA::ApplicationInstanceSingleton::eDefault)) {
        // No message box for this, but a line for whoever started the program from a shell.
        std::fprintf(stderr, "%s: another copy of the program is running for this user; this copy ends.\n",
                     m_config->m_applicationName.c_str());
        return false;
    }

    loadStyleSheet();

    UIA::HMenuBar bar;
    bar.create();
    UIA::HPopupMenu help;
    help.create(1);
    help.insertCommandAt(-1, "Visit the Knowledge Base", kCommandKnowledgeBase, 0, 0);
    help.insertCommandAt(-1, "Visit Zavel on the web", kCommandHomePage, 0, 0);
    bar.insertSubMenuAt(-1, "&Help", help);
    setMenu(bar);

    auto wizard = std::make_shared<UpdateWizardMainWidget>(
        m_config->m_productName, m_config->m_productCode, m_config->m_productCode2, m_config->m_applicationName,
        m_config->m_title, m_config->m_notice, m_config->m_version, m_config->m_contributor1,
        m_config->m_contributor2, m_config->m_contributor3, m_config->m_contributor4, m_config->m_contributor5);
    m_aboutCallback = [wizard] { wizard->showAbout(); };
    wizard->run(m_config->m_connectInNormalMode, m_config->m_resetIntoUpdateMode, m_config->m_connectInUpdateMode,
                m_config->m_performUpdate, m_config->m_getDeviceInfo);

    // The window deletes itself when its native window goes.
    auto* window = new ZWL::Window<UIA::StandaloneWindow>();
    window->setAutoDelete(true);
    window->setRoot(wizard, "FirmwareUpdaterMainWidget");
    UIA::Window::CreateData data;
    data.setTitle(m_config->m_windowTitle.c_str());
    data.flags |= UIA::Window::CreateData::kFlagSize | UIA::Window::CreateData::kFlagMainWindow;
    data.style = kStyleFixedSize;
    data.rect = GP::Rect(0, 0, kWindowWidth, kWindowHeight);
    // Without its window the program could not be used or even quit by the user: it ends.
    if (!window->create(data)) {
        delete window;
        return false;
    }
    window->setWindowIcon(UIA::AppModule::getCurrentModule(), 1);
    window->show(true);
    return true;
}

void FirmwareUpdaterApp::deInit(bool initResult) { UIA::Application::deInit(initResult); }

bool FirmwareUpdaterApp::onEvent(UIA::u32 id, UIA::EventData* data)
{
    if (id == UIA::kEventQueryQuit && m_config->m_isUpdateRunning()) {
        auto* allow = static_cast<UIA::BoolEventData*>(data);
        GP::Message::eButton const answer = GP::Message::show(
            "An update is currently in progress. Interrupting the update process may damage the device.\n"
            "Do you really want to quit ?",
            GP::Message::eTypeYesNo, GP::Message::eButtonNo, GP::Message::eIconQuestion, nullptr);
        if (answer == GP::Message::eButtonNo)
            allow->answer = false;
        else
            m_config->m_applicationCloseRequest();
        return true;
    }
    if (id == UIA::kEventCommand) {
        int const command = static_cast<int>(static_cast<UIA::CommandEventData*>(data)->commandId);
        switch (command) {
        case kCommandKnowledgeBase: UIA::External::openURL(HelpAddresses::kKnowledgeBase); return true;
        case kCommandHomePage: UIA::External::openURL(HelpAddresses::kHomePage); return true;
        case kCommandAbout:
            if (m_aboutCallback)
                m_aboutCallback();
            return true;
        default: break;
        }
    }
    return UIA::Application::onEvent(id, data);
}

} // namespace ZV
