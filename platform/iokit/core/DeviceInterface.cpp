/*
 * Builds the USB plug-in and device interface on a back end's UsbDevice.
 * IOCreatePlugInInterfaceForService finds the attached node, takes its device and the ids from its
 * properties, and makes a plug-in. QueryInterface then gives each caller a new device interface
 * sharing that device. Both classes add one to the registry's count of outstanding objects when
 * made and take it off when destroyed. GetConfigurationDescriptorPtr is built on DeviceRequest, so
 * it gets the same checks and guard.
 */
#include "platform/iokit/USBDeviceInterface.h"
#include "platform/iokit/core/FirmwareGuard.h"
#include "platform/iokit/core/Registry.h"

#include <cstring>

namespace platform::iokit {
namespace {
constexpr std::uint8_t kGetDescriptor = 6;
constexpr std::uint8_t kConfigurationType = 2;
constexpr std::size_t kConfigurationHeader = 9;

// A missing key or a text value gives 0; a number is cut to 16 bits, so 0x12345 becomes 0x2345.
std::uint16_t numberOf(backend::Node const& node, char const* key)
{
    auto it = node.properties.find(key);
    auto const* number = it == node.properties.end() ? nullptr : std::get_if<std::int64_t>(&it->second);
    return number ? static_cast<std::uint16_t>(*number) : 0;
}
} // namespace

IOUSBDeviceStruct942::IOUSBDeviceStruct942(std::shared_ptr<backend::UsbDevice> device, std::uint16_t vendor,
                                           std::uint16_t product, std::uint16_t release)
    : m_device(std::move(device)), m_vendor(vendor), m_product(product), m_release(release)
{
    core::Registry::instance().countOther(+1);
}

IOUSBDeviceStruct942::~IOUSBDeviceStruct942() { core::Registry::instance().countOther(-1); }

IOReturn IOUSBDeviceStruct942::GetDeviceVendor(std::uint16_t* vendor) const
{
    if (!vendor)
        return kIOReturnBadArgument;
    *vendor = m_vendor;
    return kIOReturnSuccess;
}

IOReturn IOUSBDeviceStruct942::GetDeviceProduct(std::uint16_t* product) const
{
    if (!product)
        return kIOReturnBadArgument;
    *product = m_product;
    return kIOReturnSuccess;
}

IOReturn IOUSBDeviceStruct942::GetDeviceReleaseNumber(std::uint16_t* release) const
{
    if (!release)
        return kIOReturnBadArgument;
    *release = m_release;
    return kIOReturnSuccess;
}

IOReturn IOUSBDeviceStruct942::DeviceRequest(IOUSBDevRequest* request)
{
    // A null pData is accepted only with wLength 0.
    if (!request || (request->wLength && !request->pData))
        return kIOReturnBadArgument;
    backend::ControlSetup const setup{request->bmRequestType, request->bRequest, request->wValue, request->wIndex,
                                      request->wLength};
    // Refused here, so the back end never sees a data stage longer than it carries.
    if (setup.wLength > m_device->maxControlTransferLength())
        return kIOReturnBadArgument;
    // Only devices that are not simulated are guarded; the simulated bus takes any image.
    if (!m_device->simulated() && core::refusesDownload(setup, static_cast<std::uint8_t const*>(request->pData)))
        return kIOReturnNotPermitted;
    // done is copied out only on success, so a failed request leaves wLenDone as the caller set
    // it.
    std::uint32_t done = 0;
    IOReturn const status = m_device->controlTransfer(setup, static_cast<std::uint8_t*>(request->pData), done);
    if (status == kIOReturnSuccess)
        request->wLenDone = done;
    return status;
}

std::uint32_t IOUSBDeviceStruct942::maxControlTransferLength() const { return m_device->maxControlTransferLength(); }

IOReturn IOUSBDeviceStruct942::GetConfigurationDescriptorPtr(std::uint8_t index,
                                                             IOUSBConfigurationDescriptorPtr* descriptor)
{
    if (!descriptor)
        return kIOReturnBadArgument;
    // Held across both requests: a second thread asking for the same index waits, then finds the
    // kept copy.
    std::lock_guard<std::mutex> lock(m_configurationsMutex);
    auto kept = m_configurations.find(index);
    if (kept == m_configurations.end()) {
        // The header first, for wTotalLength; then the whole descriptor.
        std::vector<std::uint8_t> bytes(kConfigurationHeader);
        // 0x80 is a standard IN request to the device; wValue holds the descriptor type high and
        // the index low, so index 1 gives 0x0201.
        IOUSBDevRequest request{0x80, kGetDescriptor, static_cast<std::uint16_t>((kConfigurationType << 8) | index), 0,
                                static_cast<std::uint16_t>(bytes.size()), bytes.data(), 0};
        IOReturn status = DeviceRequest(&request);
        if (status != kIOReturnSuccess)
            return status;
        // A short answer or another descriptor type cannot be trusted for wTotalLength.
        if (request.wLenDone < kConfigurationHeader || bytes[1] != kConfigurationType)
            return kIOReturnNotFound;
        // wTotalLength is little-endian: bytes 0x22 and 0x00 give 34.
        std::uint16_t const total = static_cast<std::uint16_t>(bytes[2] | (bytes[3] << 8));
        if (total < kConfigurationHeader)
            return kIOReturnNotFound;
        // A total beyond maxControlTransferLength() makes the next DeviceRequest fail with
        // kIOReturnBadArgument.
        bytes.assign(total, 0);
        request = {0x80, kGetDescriptor, static_cast<std::uint16_t>((kConfigurationType << 8) | index), 0, total,
                   bytes.data(), 0};
        status = DeviceRequest(&request);
        if (status != kIOReturnSuccess)
            return status;
        // Checked again, since the second answer may be shorter or differ.
        if (request.wLenDone < kConfigurationHeader || bytes[1] != kConfigurationType)
            return kIOReturnNotFound;
        // Keep what arrived and say so in wTotalLength: a walk bounded by it stays inside.
        bytes.resize(request.wLenDone);
        // wLenDone is at most total, so it fits the 16-bit field.
        bytes[2] = static_cast<std::uint8_t>(request.wLenDone & 0xFF);
        bytes[3] = static_cast<std::uint8_t>(request.wLenDone >> 8);
        // Only a complete success is kept; any failure above is retried on the next call.
        kept = m_configurations.emplace(index, std::move(bytes)).first;
    }
    *descriptor = reinterpret_cast<IOUSBConfigurationDescriptorPtr>(kept->second.data());
    return kIOReturnSuccess;
}

IOCFPlugInInterface::IOCFPlugInInterface(std::shared_ptr<backend::UsbDevice> device, std::uint16_t vendor,
                                         std::uint16_t product, std::uint16_t release)
    : m_device(std::move(device)), m_vendor(vendor), m_product(product), m_release(release)
{
    core::Registry::instance().countOther(+1);
}

IOCFPlugInInterface::~IOCFPlugInInterface() { core::Registry::instance().countOther(-1); }

HRESULT IOCFPlugInInterface::QueryInterface(CFUUID interfaceId, std::unique_ptr<IOUSBDeviceStruct942>* interface)
{
    // A null out pointer also gives E_NOINTERFACE.
    if (!interface || interfaceId != CFUUID::kIOUSBDeviceInterfaceID942)
        return E_NOINTERFACE;
    *interface = std::make_unique<IOUSBDeviceStruct942>(m_device, m_vendor, m_product, m_release);
    return S_OK;
}

IOReturn IOCreatePlugInInterfaceForService(io_service_t service, CFUUID pluginType, CFUUID interfaceType,
                                           std::unique_ptr<IOCFPlugInInterface>* plugin, std::int32_t* score)
{
    // A null plugin pointer is reported as kIOReturnUnsupported, like wrong ids.
    if (!plugin || pluginType != CFUUID::kIOUSBDeviceUserClientTypeID
        || interfaceType != CFUUID::kIOCFPlugInInterfaceID)
        return kIOReturnUnsupported;
    auto node = core::Registry::instance().attachedNode(service);
    if (!node)
        return kIOReturnNoDevice;
    // An attached node without a USB device, such as a HID entry, has no plug-in here.
    if (!node->usbDevice)
        return kIOReturnUnsupported;
    *plugin = std::make_unique<IOCFPlugInInterface>(node->usbDevice, numberOf(*node, "idVendor"),
                                                    numberOf(*node, "idProduct"), numberOf(*node, "bcdDevice"));
    // score is optional and always 0.
    if (score)
        *score = 0;
    return kIOReturnSuccess;
}

} // namespace platform::iokit
