/*
 * Builds the updater's wizard as one widget tree and drives it as a state machine. The tree holds
 * a title bar with About, a firmware panel with version and serial rows and the device picture, an
 * info panel with icon, busy wheel and text, the action and quit buttons, and a hidden About
 * overlay. run() stores the five device callbacks and tries a connection at once. Each click of
 * the action button calls onAction, which does the current state's work and shows the next page.
 * An update's outcome arrives in m_result, which onTimer polls until it leaves zero. Pages change
 * widget texts, activity and the attributes the style sheet reads.
 */
#include "updater/wizard_gui_ALL/UpdateWizardMainWidget.h"

#include "gp/string/Format.h"
#include "platform/darwin/Clock.h"
#include "ui/app/Application.h"
#include "updater/wizard_gui_ALL/ControlWithLabel.h"
#include "updater/wizard_gui_ALL/WizardAttributes.h"

#include <chrono>
#include <utility>

namespace ZV {

namespace attr = WizardAttributes;

namespace {

constexpr auto kFromLeft = ZWL::eWidgetAlignment(0x1);
constexpr auto kFromTop = ZWL::eWidgetAlignment(0x10);
constexpr auto kFromRight = ZWL::eWidgetAlignment(0x1000);

// The About overlay's content box.
constexpr int kAboutWidth = 450;
// The size of the About content box; showAbout centres it in the widget through the overlay's
// margins.
constexpr int kAboutHeight = 274;

// Titles this long get the sheet's smaller About title.
constexpr std::size_t kLargeTitleLength = 37;

// Division rounding toward minus infinity.
int floorHalf(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

template <class T>
std::shared_ptr<T> make() { return std::make_shared<T>(); }

} // namespace

// Every text is moved into its member before the tree is built, because building reads them. The
// headline and About title use m_title, the version line uses m_applicationName and m_version, the
// notice and contributor lines use theirs, and the device picture uses m_productCode.
UpdateWizardMainWidget::UpdateWizardMainWidget(std::string productName, std::string productCode,
                                               std::string productCode2, std::string applicationName,
                                               std::string title, std::string notice, std::string version,
                                               std::string contributor1, std::string contributor2,
                                               std::string contributor3, std::string contributor4,
                                               std::string contributor5)
    : m_productName(std::move(productName)), m_productCode(std::move(productCode)),
      m_productCode2(std::move(productCode2)), m_applicationName(std::move(applicationName)),
      m_title(std::move(title)), m_notice(std::move(notice)), m_version(std::move(version)),
      m_contributor1(std::move(contributor1)), m_contributor2(std::move(contributor2)),
      m_contributor3(std::move(contributor3)), m_contributor4(std::move(contributor4)),
      m_contributor5(std::move(contributor5))
{
    // The main widget's own style is set before any child is inserted.
    Bar::style(kFromTop, "FirmwareUpdaterMainWidget");
    createTitle();
    createBody();
    createAboutOverlay();
}

UpdateWizardMainWidget::~UpdateWizardMainWidget() = default;

// ---- the tree ----------------------------------------------------------------------------------

void UpdateWizardMainWidget::createTitle()
{
    m_titlePanel = make<ZWL::Bar>();
    m_titlePanel->style(kFromRight, "FirmwareUpdaterTitlePanel");
    insertChildWidget(m_titlePanel, "FirmwareUpdaterTitlePanel");

    auto headline = make<ZWL::Label>();
    headline->style(m_title, nullptr);
    m_titlePanel->insertChildWidget(headline, "FirmwareUpdaterTitlePanelHeadline");

    m_aboutButton = make<ZWL::Button>();
    m_aboutButton->style("About", "FirmwareUpdaterTitlePanelAbout");
    // This button and the application's About command both end in showAbout.
    m_aboutButton->clicked().connect([this](ZWL::Button::tSignalData const*) { showAbout(); });
    m_titlePanel->insertChildWidget(m_aboutButton, "FirmwareUpdaterTitlePanelAbout");
}

void UpdateWizardMainWidget::createBody()
{
    m_bodyPanel = make<ZWL::Bar>();
    m_bodyPanel->style(kFromTop, "FirmwareUpdaterBodyPanel");
    insertChildWidget(m_bodyPanel, "FirmwareUpdaterBodyPanel");
    // The three panels go into the body in this order: firmware details, info panel, buttons.
    createFirmwarePanel();
    createInfoPanel();
    createButtonPanel();
}

void UpdateWizardMainWidget::createFirmwarePanel()
{
    m_firmwarePanel = make<ZWL::Bar>();
    m_firmwarePanel->style(kFromTop, "FirmwareUpdaterFirmwarePanel");
    m_bodyPanel->insertChildWidget(m_firmwarePanel, "FirmwareUpdaterFirmwarePanel");

    auto body = make<ZWL::Bar>();
    body->style(kFromLeft, "FirmwareUpdaterFirmwarePanelBody");
    m_firmwarePanel->insertChildWidget(body, "FirmwareUpdaterFirmwarePanelBody");

    auto revisions = make<ZWL::Bar>();
    revisions->style(kFromTop, "FirmwareUpdaterFirmwarePanelRevisions");
    body->insertChildWidget(revisions, "FirmwareUpdaterFirmwarePanelRevisions");
    // createControlWithLabel stores each row's new value widget in the member passed in, so that
    // showDeviceInfo and the pages can change its text later.
    revisions->insertChildWidget(GUI::createControlWithLabel(m_newestValue, "FirmwareUpdaterNewestFirmwareRevisionValue",
                                                             "FirmwareUpdaterNewestFirmwareRevisionLabel", "Updater Firmware"),
                                 "FirmwareUpdaterFirmwarePanelRevisionsRow");
    revisions->insertChildWidget(GUI::createControlWithLabel(m_installedValue, "FirmwareUpdaterInstalledFirmwareRevisionValue",
                                                             "FirmwareUpdaterInstalledFirmwareRevisionLabel",
                                                             "Installed Firmware"),
                                 "FirmwareUpdaterFirmwarePanelRevisionsRow");
    revisions->insertChildWidget(GUI::createControlWithLabel(m_serialNumberValue, "FirmwareUpdaterSerialNumberValue",
                                                             "FirmwareUpdaterSerialNumberLabel", "Serial Number"),
                                 "FirmwareUpdaterFirmwarePanelRevisionsRow");

    m_deviceImagePanel = make<ZWL::Bar>();
    m_deviceImagePanel->style(kFromTop, "FirmwareUpdaterFirmwarePanelDeviceImage");
    // The product code is set as an attribute, which lets the style sheet choose the device
    // picture for it.
    m_deviceImagePanel->setAttribute(attr::product(), m_productCode);
    body->insertChildWidget(m_deviceImagePanel, "FirmwareUpdaterFirmwarePanelDeviceImage");

    // The label over the device picture starts with no text; the update-available and no-update
    // pages make it inactive.
    m_deviceImageOverlay = make<ZWL::Label>();
    m_deviceImageOverlay->style("", nullptr);
    m_deviceImagePanel->insertChildWidget(m_deviceImageOverlay, "FirmwareUpdaterFirmwarePanelDeviceImageOverlay");
}

void UpdateWizardMainWidget::createInfoPanel()
{
    m_infoPanel = make<ZWL::Bar>();
    m_infoPanel->style(kFromLeft, "Panel");
    m_bodyPanel->insertChildWidget(m_infoPanel, "FirmwareUpdaterInfoPanel");

    m_infoIcon = make<ZWL::Label>();
    m_infoIcon->style("", nullptr);
    // The icon and the busy wheel take turns: only the updating page makes the wheel active and
    // the icon inactive.
    m_infoIcon->setActive(true);
    m_infoPanel->insertChildWidget(m_infoIcon, "FirmwareUpdaterInfoPanelIcon");

    m_progressWheel = std::make_shared<SpinningProgressWheel>();
    m_progressWheel->setActive(false);
    m_progressWheel->style(kFromLeft, "Panel");
    m_infoPanel->insertChildWidget(m_progressWheel, "FirmwareUpdaterSpinningProgressWheel");

    auto labelBar = make<ZWL::Bar>();
    labelBar->setBreadthMax();
    labelBar->setActive(true);
    m_infoPanel->insertChildWidget(labelBar, "FirmwareUpdaterInfoPanelLabelBar");

    m_infoText = make<ZWL::MultilineLabel>();
    // The text label resizes to fit its text, which gives onChildsAligned the height it centres.
    m_infoText->setAutoResize(true);
    labelBar->insertChildWidget(m_infoText, "FirmwareUpdaterInfoPanelLabel");
}

void UpdateWizardMainWidget::createButtonPanel()
{
    m_buttonPanel = make<ZWL::Bar>();
    m_buttonPanel->style(kFromRight, "Panel");
    m_bodyPanel->insertChildWidget(m_buttonPanel, "FirmwareUpdaterButtonPanel");

    m_actionButton = make<ZWL::Button>();
    // This is placeholder text; every page sets the action button's text.
    m_actionButton->style("?ACTION?", nullptr);
    // A click runs whatever onAction does for the current state.
    m_actionButton->clicked().connect([this](ZWL::Button::tSignalData const*) { onAction(); });
    m_buttonPanel->insertChildWidget(m_actionButton, "FirmwareUpdaterButtonAction");

    m_quitButton = make<ZWL::Button>();
    m_quitButton->style("QUIT", nullptr);
    // QUIT ends the program except while an update runs (see onQuit).
    m_quitButton->clicked().connect([this](ZWL::Button::tSignalData const*) { onQuit(); });
    m_buttonPanel->insertChildWidget(m_quitButton, "FirmwareUpdaterButtonQuit");
}

void UpdateWizardMainWidget::createAboutOverlay()
{
    // The About overlay is one button covering the whole widget, so a click anywhere on it hides
    // it again. setNoAlign keeps the parent's alignment from placing it: showAbout sets its
    // position and size itself. It stays inactive until then.
    m_aboutOverlay = make<ZWL::Button>();
    m_aboutOverlay->style("", nullptr);
    m_aboutOverlay->setNoAlign(true);
    m_aboutOverlay->setActive(false);
    m_aboutOverlay->clicked().connect([this](ZWL::Button::tSignalData const*) { hideAbout(); });
    insertChildWidget(m_aboutOverlay, "FirmwareUpdaterOverlay");

    m_overlayPanel = make<ZWL::Bar>();
    m_overlayPanel->style(kFromTop, "Panel");
    m_overlayPanel->setEnabled(false);
    m_aboutOverlay->insertChildWidget(m_overlayPanel, "FirmwareUpdaterOverlayPanel");

    m_aboutTitle = make<ZWL::Label>();
    m_aboutTitle->style(m_title, nullptr);
    m_aboutTitle->setEnabled(false);
    // A title of 37 or more characters gets the attribute large. "VIREO PILOTA Q7 UPDATER" has 23
    // characters and does not.
    if (m_title.size() >= kLargeTitleLength)
        m_aboutTitle->setAttribute(attr::titleLength(), "large");
    m_overlayPanel->insertChildWidget(m_aboutTitle, "FirmwareUpdaterAboutTitle");

    m_aboutInfos = make<ZWL::Bar>();
    m_aboutInfos->style(kFromLeft, "Panel");
    m_aboutInfos->setEnabled(false);
    m_overlayPanel->insertChildWidget(m_aboutInfos, "FirmwareUpdaterAboutInfos");

    m_aboutVersion = make<ZWL::Label>();
    // The version line joins the application name and version, for example "VPQ7 Updater 1.4.0".
    m_aboutVersion->style(GP::DETAIL::FormatApply<char>::apply(boost::format("%1% %2%"), m_applicationName, m_version),
                          nullptr);
    m_aboutVersion->setEnabled(false);
    m_aboutInfos->insertChildWidget(m_aboutVersion, "FirmwareUpdaterAboutVersion");

    m_aboutNotice = make<ZWL::Label>();
    m_aboutNotice->style(m_notice, nullptr);
    m_aboutNotice->setEnabled(false);
    m_aboutInfos->insertChildWidget(m_aboutNotice, "FirmwareUpdaterAboutCopyright");

    m_aboutFirmwareRevision = make<ZWL::Label>();
    m_aboutFirmwareRevision->style("", nullptr);
    m_aboutFirmwareRevision->setEnabled(false);
    m_overlayPanel->insertChildWidget(m_aboutFirmwareRevision, "FirmwareUpdaterAboutFirmwareRevision");

    auto contributors = make<ZWL::Bar>();
    contributors->style(kFromTop, "Panel");
    contributors->setEnabled(false);
    m_overlayPanel->insertChildWidget(contributors, "FirmwareUpdaterAboutContributors");
    // All five contributor lines are made whatever their text, so an empty contributor still takes
    // a line.
    for (std::string const* line : {&m_contributor1, &m_contributor2, &m_contributor3, &m_contributor4, &m_contributor5}) {
        auto label = make<ZWL::Label>();
        label->style(*line, nullptr);
        label->setEnabled(false);
        contributors->insertChildWidget(label, "FirmwareUpdaterAboutContributorsLine");
    }
}

void UpdateWizardMainWidget::showAbout()
{
    // The overlay takes the main widget's position and size each time it opens, so it follows any
    // resize.
    m_aboutOverlay->setPos(getPos());
    m_aboutOverlay->setSize(getSize());
    GP::Point const size = m_aboutOverlay->getSize();
    // The box is centred through the margins, with any odd pixel going to the right or bottom. For
    // 627 by 335 this gives left 88 and right 89, top 30 and bottom 31.
    int const left = (size.x - kAboutWidth) / 2;
    int const top = (size.y - kAboutHeight) / 2;
    m_aboutOverlay->setMargin(ZWL::Margin{left, top, (size.x - kAboutWidth) - left, (size.y - kAboutHeight) - top});
    // The content is laid out inside those margins before the overlay is shown.
    m_aboutOverlay->arrangeChilds(kFromLeft, 0);
    m_aboutOverlay->setActive(true);
}

void UpdateWizardMainWidget::hideAbout() { m_aboutOverlay->setActive(false); }

void UpdateWizardMainWidget::onChildsAligned()
{
    // The base alignment runs first, so the panel and text sizes read below are current.
    Bar::onChildsAligned();
    int const textHeight = m_infoText->getSize().y;
    // With no text laid out yet there is nothing to centre.
    if (textHeight == 0)
        return;
    // The text is centred in the panel, rounding down, and then its top margin is taken off. A
    // panel 60 high and text 25 high give floorHalf(35) = 17, so with a top margin of 4 the text
    // goes to y 13. When the text is taller, floorHalf(-5) gives -3.
    int const y = floorHalf(m_infoPanel->getSize().y - textHeight) - m_infoText->getMargin().top;
    m_infoText->setPos(GP::Point{0, y});
}

// ---- the state machine -------------------------------------------------------------------------

void UpdateWizardMainWidget::run(tConnect connectInNormalMode, tConnect resetIntoUpdateMode,
                                 tConnect connectInUpdateMode, tPerformUpdate performUpdate,
                                 tGetDeviceInfo getDeviceInfo)
{
    // The callbacks are stored before anything calls them: showPageNoDeviceConnected already uses
    // m_getDeviceInfo, and onAction uses the connect callbacks.
    m_connectInNormalMode = std::move(connectInNormalMode);
    m_resetIntoUpdateMode = std::move(resetIntoUpdateMode);
    m_connectInUpdateMode = std::move(connectInUpdateMode);
    m_performUpdate = std::move(performUpdate);
    m_getDeviceInfo = std::move(getDeviceInfo);
    showPageNoDeviceConnected();
    m_state = kStateNoDeviceConnected;
    // The first connection is tried at once, so a device that is already plugged in leads straight
    // to its page without a RESCAN click.
    onAction();
}

// Asks m_getDeviceInfo for the device info and the installed and newest version texts. It puts the
// serial and both versions into their rows and returns the texts and the updateAvailable flag for
// the caller to decide on.
UpdateWizardMainWidget::tDeviceData UpdateWizardMainWidget::showDeviceInfo()
{
    ZHL2::USBDeviceInfo info;
    tDeviceData data;
    m_getDeviceInfo(info, data.installed, data.newest, data.updateAvailable);
    m_serialNumberValue->setText(info.m_serialNumber);
    m_installedValue->setText(data.installed);
    m_newestValue->setText(data.newest);
    return data;
}

// The updating page disables both buttons, so onAction is called here directly to start the update
// without a click.
void UpdateWizardMainWidget::goToUpdating()
{
    showPageUpdating();
    m_state = kStateUpdating;
    onAction();
}

void UpdateWizardMainWidget::onAction()
{
    switch (m_state) {
    // RESCAN: if no device answers in normal mode, the page stays as it is for the next click.
    case kStateNoDeviceConnected:
        if (!m_connectInNormalMode())
            return;
        if (showDeviceInfo().updateAvailable) {
            showPageUpdateAvailable();
            m_state = kStateUpdateAvailable;
        } else {
            showPageNoUpdateAvailable();
            m_state = kStateNoUpdateAvailable;
        }
        return;
    // UPDATE: the device is switched into update mode; if that fails, the RETRY page follows.
    case kStateUpdateAvailable:
        if (m_resetIntoUpdateMode()) {
            goToUpdating();
        } else {
            showPageNoUpdateMode();
            m_state = kStateNoUpdateMode;
        }
        return;
    case kStateUpdating:
        // The result is cleared before performUpdate gets it by reference; for onTimer, zero means
        // the update is still running.
        m_result.store(0, std::memory_order_release);
        if (m_performUpdate(m_result)) {
            // Once the update has started, the timer polls the result.
            setTimer(1);
        } else {
            showPageUpdateFailed();
            m_state = kStateUpdateFailed;
        }
        return;
    // RETRY: a device already in update mode after its power cycle is used directly. Otherwise it
    // is found in normal mode and switched again. When both fail, the RETRY page stays.
    case kStateNoUpdateMode:
        if (m_connectInUpdateMode()) {
            goToUpdating();
            return;
        }
        if (m_connectInNormalMode() && m_resetIntoUpdateMode())
            goToUpdating();
        return;
    default: // no update available, finished, failed: only QUIT leads on
        return;
    }
}

void UpdateWizardMainWidget::onTimer()
{
    // There is nothing to poll outside the updating state.
    if (m_state != kStateUpdating)
        return;
    std::int32_t const result = m_result.load(std::memory_order_acquire);
    // While the update is still running, the wheel moves on and the timer is set again for the
    // next poll.
    if (result == 0) {
        m_progressWheel->onTimer();
        setTimer(1);
        return;
    }
    // A negative result is a failure reported by the update; the failed page shows its number.
    if (result < 0) {
        showPageUpdateFailed();
        m_state = kStateUpdateFailed;
        return;
    }
    // Written: the device comes back in its normal mode after its reset; a slow one gets a
    // second search 5 s later.
    if (!m_connectInNormalMode()) {
        // This call blocks for the 5 s wait before the second search.
        platform::darwin::sleepFor(std::chrono::seconds(5));
        if (!m_connectInNormalMode()) {
            showPageUpdateFailed();
            m_state = kStateUpdateFailed;
            return;
        }
    }
    tDeviceData const data = showDeviceInfo();
    // Success means the version the device now reports equals the newest one as text: "0.3.7"
    // against "0.3.7" passes, while a device that came back on its old firmware fails.
    if (data.installed == data.newest) {
        showPageUpdateSuccessful();
        m_state = kStateUpdateSuccessful;
    } else {
        showPageUpdateFailed();
        m_state = kStateUpdateFailed;
    }
}

void UpdateWizardMainWidget::onQuit()
{
    // QUIT does nothing while an update runs; on every other page it asks the application to quit.
    if (m_state == kStateUpdating)
        return;
    UIA::Application::getApplication()->postQuit();
}

// ---- the pages ---------------------------------------------------------------------------------

namespace {
// Fills %1% in the page text with the product name; the no-update-mode text uses it twice.
std::string pageText(char const* pattern, std::string const& productName)
{
    return GP::DETAIL::BasicFormat(pattern, productName);
}
} // namespace

void UpdateWizardMainWidget::showPageNoDeviceConnected()
{
    // The version and serial rows go back to dashes, while the newest version stays shown.
    resetFirmwareRevisionsAndSerialNumber();
    setInfoPanelInfo(pageText("Please connect your %1% and click RESCAN.", m_productName));
    m_actionButton->setText("RESCAN");
    m_actionButton->setActive(true);
    m_quitButton->setActive(true);
    m_infoIcon->setActive(true);
    m_progressWheel->setActive(false);
    m_progressWheel->setSpinning(false);
    setFocusOnButton(m_actionButton.get());
}

void UpdateWizardMainWidget::showPageNoUpdateAvailable()
{
    m_deviceImageOverlay->setActive(false);
    setInfoPanelSuccess(pageText("Currently there is no newer firmware for your %1%.", m_productName));
    m_actionButton->setText("<disabled>");
    m_actionButton->setActive(false);
    m_quitButton->setActive(true);
    // The installed row is styled as success because the device already runs the newest firmware.
    m_installedValue->setAttribute(attr::state(), "success");
    m_infoIcon->setActive(true);
    m_progressWheel->setActive(false);
    m_progressWheel->setSpinning(false);
    setFocusOnButton(m_quitButton.get());
}

void UpdateWizardMainWidget::showPageUpdateAvailable()
{
    m_deviceImageOverlay->setActive(false);
    setInfoPanelInfo(pageText("A firmware update is available for your %1%. To update the firmware now, close all "
                              "internet browser software and click UPDATE. To update the firmware later, click QUIT.",
                              m_productName));
    m_actionButton->setText("UPDATE");
    m_actionButton->setActive(true);
    m_quitButton->setActive(true);
    // The value fail styles the installed version as out of date.
    m_installedValue->setAttribute(attr::state(), "fail");
    m_infoIcon->setActive(true);
    m_progressWheel->setActive(false);
    m_progressWheel->setSpinning(false);
    setFocusOnButton(m_actionButton.get());
}

void UpdateWizardMainWidget::showPageUpdating()
{
    setInfoPanelInfo(pageText("Please stand by while your %1% is being updated and do not disconnect it from USB.",
                              m_productName));
    m_actionButton->setText("<disabled>");
    m_actionButton->setActive(false);
    m_quitButton->setActive(false);
    m_installedValue->setAttribute(attr::state(), "neutral");
    m_infoIcon->setActive(false);
    m_progressWheel->setActive(true);
    // No focus is set on this page because both buttons are inactive.
    m_progressWheel->setSpinning(true);
}

void UpdateWizardMainWidget::showPageNoUpdateMode()
{
    setInfoPanelFailure(pageText("Your %1% failed to boot into firmware update mode and could not be properly updated. "
                                 "To boot your %1% into firmware update mode, please power-cycle it and click RETRY.",
                                 m_productName));
    m_actionButton->setText("RETRY");
    m_actionButton->setActive(true);
    m_quitButton->setActive(true);
    m_installedValue->setAttribute(attr::state(), "neutral");
    m_infoIcon->setActive(true);
    m_progressWheel->setActive(false);
    m_progressWheel->setSpinning(false);
    setFocusOnButton(m_actionButton.get());
}

void UpdateWizardMainWidget::showPageUpdateSuccessful()
{
    setInfoPanelSuccess(pageText("The firmware of your %1% was successfully updated.", m_productName));
    m_actionButton->setText("<disabled>");
    m_actionButton->setActive(false);
    m_quitButton->setActive(true);
    // QUIT is renamed FINISH; no other page sets the quit button's text.
    m_quitButton->setText("FINISH");
    m_installedValue->setAttribute(attr::state(), "success");
    m_infoIcon->setActive(true);
    m_progressWheel->setActive(false);
    m_progressWheel->setSpinning(false);
    setFocusOnButton(m_quitButton.get());
}

void UpdateWizardMainWidget::showPageUpdateFailed()
{
    // The error number: -1 not in update mode, -2 writing failed, 1 written but the device did
    // not come back with the carried version.
    setInfoPanelFailure(GP::DETAIL::FormatApply<char>::apply(
        boost::format("An error occurred while updating your %1% (error %2%). Please disconnect the %1%, unpower it "
                      "and quit the %3%. Then reconnect the %1%, restart %3% and try performing the update again. "
                      "Alternatively contact the ZV Technical Support."),
        m_productName, m_result.load(std::memory_order_acquire), m_applicationName));
    // This page leaves the installed row's style as the previous page set it.
    m_actionButton->setText("<disabled>");
    m_actionButton->setActive(false);
    m_quitButton->setActive(true);
    m_infoIcon->setActive(true);
    m_progressWheel->setActive(false);
    m_progressWheel->setSpinning(false);
    setFocusOnButton(m_quitButton.get());
}

// Calls m_getDeviceInfo only for the newest version text. Its device info, installed text and flag
// are dropped, and the installed and serial rows show "-".
void UpdateWizardMainWidget::resetFirmwareRevisionsAndSerialNumber()
{
    ZHL2::USBDeviceInfo info;
    std::string installed;
    std::string newest;
    bool updateAvailable = false;
    m_getDeviceInfo(info, installed, newest, updateAvailable);
    m_installedValue->setText("-");
    m_serialNumberValue->setText("-");
    m_newestValue->setText(newest);
}

// The panel background and the icon are attributes the style sheet reads; the values used are
// info, ok and error.
void UpdateWizardMainWidget::setInfoPanel(char const* background, char const* icon, std::string const& text)
{
    m_infoPanel->setAttribute(attr::background(), background);
    m_infoIcon->setAttribute(attr::icon(), icon);
    m_infoText->setText(text);
}

// The information pages carry the "error" icon name; the sheet decides how it looks there.
void UpdateWizardMainWidget::setInfoPanelInfo(std::string const& text) { setInfoPanel("info", "error", text); }
void UpdateWizardMainWidget::setInfoPanelSuccess(std::string const& text) { setInfoPanel("ok", "ok", text); }
void UpdateWizardMainWidget::setInfoPanelFailure(std::string const& text) { setInfoPanel("error", "error", text); }

// Marks the given button as focused and the other as not, through the hasFocus attribute the sheet
// reads.
void UpdateWizardMainWidget::setFocusOnButton(ZWL::Button const* button)
{
    m_actionButton->setAttribute(attr::hasFocus(), button == m_actionButton.get() ? "true" : "false");
    m_quitButton->setAttribute(attr::hasFocus(), button == m_quitButton.get() ? "true" : "false");
}

} // namespace ZV
