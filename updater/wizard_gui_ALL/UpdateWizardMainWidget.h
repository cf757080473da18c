#pragma once
// The updater's wizard: the whole widget tree of the window (title bar with About, the firmware
// card with its three revision rows and the device drawing, the info panel with its icon,
// progress wheel and text, the action and QUIT buttons, and the About overlay), and the state
// machine that leads from finding the device through the update to success or failure.
//
// The look of every widget comes from the style sheet, which matches the ids, style names and
// attributes set here. The wizard reaches the update logic only through the five callbacks that
// `run` receives. Everything runs on the main thread; the download runs on the logic's worker,
// which stores its result once into `m_result`, polled by the wizard's widget timer. Some steps
// block the main thread by design: switching the device into update mode (up to the 2.5 s of the
// DFU reconnection) and the 5 s before the second search after a download.

#include "updater/wizard_gui_ALL/SpinningProgressWheel.h"
#include "usb/device/USBDeviceInfo.h"
#include "zwl/widgets/Bar.h"
#include "zwl/widgets/Button.h"
#include "zwl/widgets/Label.h"
#include "zwl/widgets/MultilineLabel.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/function.hpp>

namespace ZV {

class UpdateWizardMainWidget : public ZWL::Bar {
public:
    using tConnect = boost::function<bool()>;
    using tPerformUpdate = boost::function<bool(std::atomic<std::int32_t>&)>;
    using tGetDeviceInfo = boost::function<void(ZHL2::USBDeviceInfo&, std::string&, std::string&, bool&)>;

    enum eState : std::int32_t {
        kStateNoDeviceConnected = 0,
        kStateNoUpdateAvailable = 1,
        kStateUpdateAvailable = 2,
        kStateUpdating = 3,
        kStateNoUpdateMode = 4,
        kStateUpdateSuccessful = 5,
        kStateUpdateFailed = 6,
    };

    // Builds the whole tree from the configuration's texts 1 to 12.
    UpdateWizardMainWidget(std::string productName, std::string productCode, std::string productCode2,
                           std::string applicationName, std::string title, std::string notice, std::string version,
                           std::string contributor1, std::string contributor2, std::string contributor3,
                           std::string contributor4, std::string contributor5);
    ~UpdateWizardMainWidget() override;

    // Lays the About overlay over the whole wizard with its 450 by 274 content in the middle,
    // and shows it; a click on it hides it again.
    void showAbout();
    void hideAbout();

    // Keeps the info text vertically centred in the info panel.
    void onChildsAligned() override;

    // Takes the callbacks, shows the no-device page and searches for the device at once.
    void run(tConnect connectInNormalMode, tConnect resetIntoUpdateMode, tConnect connectInUpdateMode,
             tPerformUpdate performUpdate, tGetDeviceInfo getDeviceInfo);
    // One step of the state machine (the action button).
    void onAction();
    // Quits, except while updating.
    void onQuit();
    // While updating: turns the wheel and polls the download's result once per window tick.
    void onTimer() override;

    void showPageNoDeviceConnected();
    void showPageNoUpdateAvailable();
    void showPageUpdateAvailable();
    void showPageUpdating();
    void showPageNoUpdateMode();
    void showPageUpdateSuccessful();
    void showPageUpdateFailed();

    void resetFirmwareRevisionsAndSerialNumber();
    void setInfoPanelInfo(std::string const& text);
    void setInfoPanelSuccess(std::string const& text);
    void setInfoPanelFailure(std::string const& text);
    // Marks the given button as the one with the focus (attribute only; the key focus stays).
    void setFocusOnButton(ZWL::Button const* button);

    std::int32_t getState() const { return m_state; }
    std::int32_t getResult() const { return m_result.load(std::memory_order_acquire); }

private:
    void createTitle();
    void createBody();
    void createFirmwarePanel();
    void createInfoPanel();
    void createButtonPanel();
    void createAboutOverlay();
    void addContributorLine(std::string const& text);
    void setInfoPanel(char const* background, char const* icon, std::string const& text);
    void goToUpdating();
    struct tDeviceData {
        std::string installed;
        std::string newest;
        bool updateAvailable = false;
    };
    // Reads the device's data and shows it in the three revision rows.
    tDeviceData showDeviceInfo();

    std::string m_productName;
    std::string m_productCode;
    std::string m_productCode2;
    std::string m_applicationName;
    std::string m_title;
    std::string m_notice;
    std::string m_version;
    std::string m_contributor1;
    std::string m_contributor2;
    std::string m_contributor3;
    std::string m_contributor4;
    std::string m_contributor5;

    std::shared_ptr<ZWL::Bar> m_titlePanel;
    std::shared_ptr<ZWL::Button> m_aboutButton;
    std::shared_ptr<ZWL::Bar> m_bodyPanel;
    std::shared_ptr<ZWL::Bar> m_firmwarePanel;
    std::shared_ptr<ZWL::Bar> m_deviceImagePanel;
    std::shared_ptr<ZWL::Label> m_deviceImageOverlay;
    std::shared_ptr<ZWL::Label> m_newestValue;
    std::shared_ptr<ZWL::Label> m_installedValue;
    std::shared_ptr<ZWL::Label> m_serialNumberValue;
    std::shared_ptr<ZWL::Bar> m_infoPanel;
    std::shared_ptr<ZWL::Label> m_infoIcon;
    std::shared_ptr<ZWL::MultilineLabel> m_infoText;
    std::shared_ptr<ZWL::Bar> m_buttonPanel;
    std::shared_ptr<ZWL::Button> m_actionButton;
    std::shared_ptr<ZWL::Button> m_quitButton;
    std::shared_ptr<ZWL::Button> m_aboutOverlay;
    std::shared_ptr<ZWL::Bar> m_overlayPanel;
    std::shared_ptr<ZWL::Bar> m_aboutInfos;
    std::shared_ptr<ZWL::Label> m_aboutTitle;
    std::shared_ptr<ZWL::Label> m_aboutVersion;
    std::shared_ptr<ZWL::Label> m_aboutNotice;
    std::shared_ptr<ZWL::Label> m_aboutFirmwareRevision;
    std::shared_ptr<SpinningProgressWheel> m_progressWheel;

    tConnect m_connectInNormalMode;
    tConnect m_resetIntoUpdateMode;
    tConnect m_connectInUpdateMode;
    tPerformUpdate m_performUpdate;
    tGetDeviceInfo m_getDeviceInfo;

    std::int32_t m_state = kStateNoDeviceConnected;
    std::atomic<std::int32_t> m_result{0};
};

} // namespace ZV
