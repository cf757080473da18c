#include "usb/dfu/DFUDevice.h"

#include "platform/darwin/Clock.h"
#include "usb/db/USBDeviceDB.h"
#include "usb/device/Descriptor.h"
#include "usb/device/USBDevice_MACOS.h"
#include "usb/discovery/USBDeviceFactory.h"
#include "usb/trace/Logging.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>

namespace ZV::ZHL2 {

using namespace std::chrono_literals;

namespace {

constexpr char const* kCategory = "DFUDevice";

// Requests (DFU 1.1, 3; the last two are the XMOS controller's own).
enum : std::uint8_t {
    DFU_DETACH = 0x00,
    DFU_DNLOAD = 0x01,
    DFU_GETSTATUS = 0x03,
    DFU_GETSTATE = 0x05,
    DFU_ABORT = 0x06,
    XMOS_DFU_RESETINTODFU = 0xF2,
    XMOS_DFU_RESETFROMDFU = 0xF3,
};
constexpr std::uint8_t kClassOut = 0x21;
constexpr std::uint8_t kClassIn = 0xA1;

constexpr std::uint8_t kInterfaceDescriptor = 4;
constexpr std::uint8_t kFunctionalDescriptor = 0x21;

// The time a device takes to drop off the bus and come back in DFU mode.
constexpr auto kReenumerationWait = std::chrono::nanoseconds(2'500'000'000);
// A device's poll time-out is honoured up to this much per poll.
constexpr auto kLongestPollWait = 1000ms;
// A device that keeps answering dfuDNBUSY for one block is given up on this long after the
// block was sent, whatever its poll time-out.
constexpr auto kLongestBusyBlock = 30s;
// A device that answers dfuDNBUSY with a poll time-out of 0 is polled again after this long, so
// that the bus is not flooded and time passes between polls (DFU 1.1, 6.1.2: bwPollTimeout is
// the least time to wait).
constexpr auto kShortestBusyWait = 1ms;

void traceFailure(char const* name, USBDevice::Status status)
{
    ZHL2_TRACE(1, kCategory, "%s: %s failed with status 0x%x (%s)\n", name, status, USBDevice::statusAsString(status));
}

std::uint16_t le16(std::uint8_t const* bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }

// Device-added callback of reconnectInDFUMode: the first found device with the remembered
// serial number (any device when none is remembered) is connected; later ones are ignored.
void reconnect(USBDeviceOSHandle const& handle, USBDeviceFilter const& filter, DFUDevice* device,
               std::string const& serialNumber)
{
    if (device->isConnected())
        return;
    if (serialNumber.empty()) {
        device->connect(handle);
        return;
    }
    USBDeviceInfo info;
    if (USBDeviceFactory::getDeviceInfoForOSHandleWithFilter(handle, filter, info, true) &&
        info.m_serialNumber == serialNumber)
        device->connect(handle);
}

} // namespace

bool DFUDevice::sendRequest(std::uint8_t bRequest, std::uint16_t wValue, char const* name, std::uint16_t wLength,
                            void const* data)
{
    Request request{kClassOut, bRequest, wValue, m_interfaceNumber, wLength, const_cast<void*>(data), 0};
    Status const status = controlTransfer(request);
    if (status != 0)
        traceFailure(name, status);
    return status == 0;
}

bool DFUDevice::receiveRequest(std::uint8_t bRequest, void* data, std::uint16_t wLength, char const* name)
{
    Request request{kClassIn, bRequest, 0, m_interfaceNumber, wLength, data, 0};
    Status const status = controlTransfer(request);
    // A short answer counts as a failure, reported with status 0.
    if (status != 0 || request.wLenDone != wLength) {
        traceFailure(name, status);
        return false;
    }
    return true;
}

bool DFUDevice::connect(USBDeviceOSHandle const& handle)
{
    std::lock_guard<std::recursive_mutex> lock(m_osImpl->mutex());
    m_connected = m_osImpl->connect(handle.m_service);
    if (!m_connected)
        return false;
    m_osHandle = handle.m_service;
    m_osImpl->getDeviceInfo(m_deviceInfo);
    // The mode is this connection's: a DFU query that fails leaves it not known rather than
    // the mode the device had at its previous connection.
    m_dfuMode = kModeNone;
    postConnect();
    return m_connected && m_dfuMode != kModeNone;
}

void DFUDevice::postConnect()
{
    USBDevice::postConnect();
    queryDFUInfo();
}

bool DFUDevice::queryDFUInfo()
{
    std::lock_guard<std::recursive_mutex> lock(m_osImpl->mutex());
    IOUSBDeviceStruct942* device = m_osImpl->deviceInterface();
    platform::iokit::IOUSBConfigurationDescriptorPtr configuration = nullptr;
    if (!device || device->GetConfigurationDescriptorPtr(0, &configuration) != 0 || !configuration)
        return false;

    // Look for the DFU interface (DFU 1.1, 4.1.2 and 4.2.3: class 0xFE, subclass 1, protocol 1
    // at run time, 2 in DFU mode) followed by its functional descriptor (4.1.3).
    unsigned remaining = configuration->wTotalLength;
    auto const* descriptor = reinterpret_cast<USB::DescriptorHeader const*>(configuration);
    while (descriptor) {
        auto const* bytes = reinterpret_cast<std::uint8_t const*>(descriptor);
        if (descriptor->bDescriptorType != kInterfaceDescriptor || descriptor->bLength < 9 || bytes[5] != 0xFE ||
            bytes[6] != 1 || bytes[7] > 2) {
            descriptor = USB::Descriptor::getNext(descriptor, remaining);
            continue;
        }
        auto const* next = USB::Descriptor::getNext(descriptor, remaining);
        if (next && next->bDescriptorType == kFunctionalDescriptor && next->bLength >= 7) {
            auto const* functional = reinterpret_cast<std::uint8_t const*>(next);
            std::uint8_t const protocol = bytes[7];
            m_interfaceNumber = bytes[2];
            m_dfuMode = protocol == 1   ? kModeApplication
                        : protocol == 2 ? kModeDFU
                                        : (m_interfaceNumber == 0 ? kModeDFU : kModeApplication);
            m_bmAttributes = functional[2];
            m_wDetachTimeOut = le16(functional + 3);
            m_wTransferSize = le16(functional + 5);
            return true;
        }
        descriptor = next ? USB::Descriptor::getNext(next, remaining) : nullptr;
    }
    m_dfuMode = kModeNone;
    m_bmAttributes = 0;
    m_wDetachTimeOut = 0;
    m_wTransferSize = 0;
    return true;
}

bool DFUDevice::sendDFUDetach()
{
    if (m_bmAttributes & kWillDetach)
        return sendRequest(DFU_DETACH, m_wDetachTimeOut, "DFU_DETACH");
    return sendRequest(XMOS_DFU_RESETINTODFU, 0, "XMOS_DFU_RESETINTODFU");
}

bool DFUDevice::reconnectInDFUMode()
{
    if (m_connected && m_dfuMode == kModeDFU)
        return true;
    std::uint16_t const vendorId = m_deviceInfo.m_vendorId;
    std::uint16_t const productId = m_deviceInfo.m_productId;
    std::string const serialNumber = m_deviceInfo.m_serialNumber;
    // The device table's DFU filter of the device, else the maker's class filter.
    USBDeviceFilter const* known = USBDeviceDB::dfuFilterForApplicationMode(vendorId, productId);
    USBDeviceFilter filter = known ? *known : USBDeviceDB::ZVUSBDevices;

    if (m_connected) {
        disconnect();
        platform::darwin::sleepFor(kReenumerationWait);
    }
    filter.m_productId = USBDeviceDB::dfuProductIdOf(productId);

    USBDeviceFactory factory;
    factory.setCallbacks(
        [this, &serialNumber](USBDeviceOSHandle const& handle, USBDeviceFilter const& found) {
            reconnect(handle, found, this, serialNumber);
        },
        nullptr);
    factory.initWithDeviceFilter(filter, false);
    return m_connected;
}

bool DFUDevice::writeImage(unsigned char const* data, unsigned int size, DFU::GetStatus& status)
{
    status = DFU::GetStatus{};
    if (!data || size == 0) {
        status.bStatus = DFU::errTARGET;
        return false;
    }
    if (m_dfuMode != kModeDFU) {
        status.bStatus = DFU::errWRITE;
        return false;
    }
    unsigned const transferSize = m_wTransferSize;
    if (transferSize == 0 || transferSize > 8191) {
        status.bStatus = DFU::errUNKNOWN;
        ZHL2_TRACE(2, kCategory, "%s: Unsupported wTransferSize (%d)\n", static_cast<int>(transferSize));
        return false;
    }

    // The host may send less than wTransferSize in a block (DFU 1.1, 6.1.1), and must where
    // the bus carries less in one request (Linux usbfs: 4,096 bytes).
    unsigned const blockSize = std::min<unsigned>(transferSize, maxControlTransferLength());

    DFUClient::Payload payload;
    std::uint16_t block = 0;
    for (unsigned offset = 0; offset < size; offset += blockSize, ++block) {
        payload.blockNumber = block;
        payload.length = static_cast<std::uint16_t>(std::min(blockSize, size - offset));
        std::memcpy(payload.data, data + offset, payload.length);
        if (!writeDFUData(payload, status))
            return false;
    }
    // A zero-length block ends the download (DFU 1.1, 6.1.1).
    if (!sendRequest(DFU_DNLOAD, block, "DFU_DNLOAD")) {
        status.bStatus = DFU::errUNKNOWN;
        return false;
    }
    std::uint8_t state = DFU::dfuERROR;
    receiveRequest(DFU_GETSTATE, &state, 1, "DFU_GETSTATE");

    // Manifestation (DFU 1.1, 7): a tolerant device stays and is asked for its state every
    // second; any other kind resets and is looked for in application mode every 10 seconds.
    // wDetachTimeOut bounds the wait, its number taken as seconds.
    bool const tolerant = (m_bmAttributes & kManifestationTolerant) != 0;
    unsigned const stepSeconds = tolerant ? 1 : 10;
    unsigned waited = 0;
    std::uint16_t const p = USBDeviceDB::applicationProductIdOf(m_deviceInfo.m_productId);
    USBDeviceFactory factory;
    factory.setCallbacks([this, p, &state](USBDeviceOSHandle const& handle,
                                           USBDeviceFilter const&) { onManifestedDeviceFound(handle, p, &state); },
                         nullptr);
    while (status.bStatus == 0) {
        switch (state) {
        case DFU::appIDLE:
        case DFU::dfuMANIFEST_WAIT_RESET:
            status.bState = state;
            status.bStatus = 0;
            return true;
        case DFU::dfuIDLE:
            return receiveRequest(DFU_GETSTATUS, &status, sizeof status, "DFU_GETSTATUS") && status.bStatus == 0;
        case DFU::dfuMANIFEST_SYNC:
            if (receiveRequest(DFU_GETSTATUS, &status, sizeof status, "DFU_GETSTATUS") && status.bStatus != 0)
                return false;
            state = DFU::dfuMANIFEST;
            break;
        case DFU::dfuMANIFEST:
            platform::darwin::sleepFor(std::chrono::seconds(stepSeconds));
            if (waited > m_wDetachTimeOut) {
                status.bStatus = DFU::errUNKNOWN;
                break;
            }
            if (tolerant) {
                if (!receiveRequest(DFU_GETSTATE, &state, 1, "DFU_GETSTATE"))
                    status.bStatus = DFU::errUNKNOWN;
            } else if (USBDeviceFilter const* filter = USBDeviceDB::dfuFilterForDFUMode(p)) {
                factory.initWithDeviceFilter(*filter, false);
            }
            waited += stepSeconds;
            break;
        default:
            status.bStatus = DFU::errUNKNOWN;
            return false;
        }
    }
    return false;
}

void DFUDevice::onManifestedDeviceFound(USBDeviceOSHandle const& handle, std::uint16_t productId, std::uint8_t* state)
{
    // Only the first device found takes the connection: a second one with the same serial
    // number never replaces it.
    if (*state == DFU::dfuMANIFEST_WAIT_RESET)
        return;
    std::unique_ptr<IOUSBDeviceStruct942> const device = OSImpl::getUSBDeviceInterfaceFor(handle.m_service);
    USBDeviceInfo info;
    if (!OSImpl::getDeviceInfo(device.get(), info, true) || info.m_productId != productId ||
        info.m_serialNumber != m_deviceInfo.m_serialNumber)
        return;
    disconnect();
    connect(handle);
    *state = DFU::dfuMANIFEST_WAIT_RESET;
}

bool DFUDevice::writeDFUData(DFUClient::Payload const& payload, DFU::GetStatus& status)
{
    if (!sendRequest(DFU_DNLOAD, payload.blockNumber, "DFU_DNLOAD", payload.length, payload.data))
        return false;
    return pollUntilTaken(status);
}

bool DFUDevice::pollUntilTaken(DFU::GetStatus& status)
{
    auto const deadline = platform::darwin::now() + kLongestBusyBlock;
    for (;;) {
        if (!receiveRequest(DFU_GETSTATUS, &status, sizeof status, "DFU_GETSTATUS"))
            return false;
        if (status.bStatus != 0)
            return false;
        if (status.bState == DFU::dfuDNLOAD_IDLE)
            return true;
        if (status.bState != DFU::dfuDNBUSY)
            return false;
        // The next poll comes after the device's poll time-out, but never past the deadline:
        // there the block is given up without another request.
        auto const wait = std::clamp<platform::darwin::Duration>(std::chrono::milliseconds(status.pollTimeout()),
                                                                 kShortestBusyWait, kLongestPollWait);
        auto const now = platform::darwin::now();
        platform::darwin::sleepFor(std::min<platform::darwin::Duration>(wait, deadline - now));
        if (platform::darwin::now() >= deadline) {
            status.bStatus = DFU::errUNKNOWN;
            return false;
        }
    }
}

bool DFUDevice::sendDFUAbort() { return sendRequest(DFU_ABORT, 0, "DFU_ABORT"); }

bool DFUDevice::returnToAPPMode()
{
    // Only a device known to be in DFU mode now is asked to leave it: a connected device that
    // came back in application mode (its DFU query may have failed) would take a DFU-mode
    // request for one of its own, and DFU_DETACH would send it back into DFU mode.
    if (m_connected && m_dfuMode != kModeDFU)
        return true;
    if (m_bmAttributes & kWillDetach)
        return sendRequest(DFU_DETACH, m_wDetachTimeOut, "DFU_DETACH");
    return sendRequest(XMOS_DFU_RESETFROMDFU, 0, "XMOS_DFU_RESETFROMDFU");
}

} // namespace ZV::ZHL2
