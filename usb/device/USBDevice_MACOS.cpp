/*
 * Implements the IOKit back end of a USB device. connect makes a device interface for a service
 * through a plug-in and keeps its own retained reference to that service; disconnect releases
 * both, and both take the recursive lock. Device information comes from the interface's vendor,
 * product and release getters. When strings are wanted, one standard GET_DESCRIPTOR reads the
 * device descriptor, whose string indices pick string descriptors that are read and converted from
 * UTF-16 to UTF-8. The static helpers take no lock and work on whatever interface they are given.
 */
#include "usb/device/USBDevice_MACOS.h"

#include <boost/locale/encoding_utf.hpp>

#include <algorithm>
#include <cstdio>

namespace ZV::ZHL2 {
namespace {

namespace iokit = platform::iokit;

constexpr std::uint8_t kGetDescriptor = 6;
constexpr std::size_t kDeviceDescriptorLength = 18; // USB 2.0, 9.6.1

// One GET_DESCRIPTOR on the default pipe (USB 2.0, 9.4.3).
iokit::IOReturn getDescriptor(IOUSBDeviceStruct942* device, std::uint16_t value, std::uint8_t* buffer,
                              std::uint16_t length, std::uint32_t& done)
{
    // bmRequestType 0x80 is a standard device-to-host request to the device. wIndex is 0 and
    // wLenDone starts at 0 for the device to fill.
    iokit::IOUSBDevRequest request{0x80, kGetDescriptor, value, 0, length, buffer, 0};
    iokit::IOReturn const status = device->DeviceRequest(&request);
    // done is copied even on failure; callers look at status first.
    done = request.wLenDone;
    return status;
}

} // namespace

USBDevice::OSImpl::~OSImpl() { disconnect(); }

bool USBDevice::OSImpl::connect(unsigned service)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The interface is made before anything held is touched, so a failed connect leaves the
    // current service and interface as they were.
    auto device = getUSBDeviceInterfaceFor(service);
    if (!device)
        return false;
    // Connecting a connected back end must not strand the old service reference and interface.
    disconnect();
    m_deviceInterface = std::move(device);
    m_service = service;
    // The back end's own reference, which disconnect releases; the caller's reference is not
    // consumed.
    iokit::IOObjectRetain(service);
    return true;
}

void USBDevice::OSImpl::disconnect()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_service) {
        iokit::IOObjectRelease(m_service);
        m_service = 0;
    }
    m_deviceInterface.reset();
}

bool USBDevice::OSImpl::getDeviceInfo(USBDeviceInfo& info) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return getDeviceInfo(m_deviceInterface.get(), info, true);
}

bool USBDevice::OSImpl::getDriverVersion(std::string&) const { return false; }

bool USBDevice::OSImpl::getDriverVersion(unsigned&) const { return false; }

std::unique_ptr<IOUSBDeviceStruct942> USBDevice::OSImpl::getUSBDeviceInterfaceFor(unsigned service)
{
    std::unique_ptr<iokit::IOCFPlugInInterface> plugin;
    std::int32_t score = 0;
    // score is not used after this call.
    if (iokit::IOCreatePlugInInterfaceForService(service, iokit::CFUUID::kIOUSBDeviceUserClientTypeID,
                                                 iokit::CFUUID::kIOCFPlugInInterfaceID, &plugin, &score)
            != iokit::kIOReturnSuccess
        || !plugin)
        return nullptr;
    std::unique_ptr<IOUSBDeviceStruct942> device;
    // plugin is a unique_ptr and goes out of scope at return, so it is held only until the device
    // interface exists.
    iokit::HRESULT const result = plugin->QueryInterface(iokit::CFUUID::kIOUSBDeviceInterfaceID942, &device);
    if (result != iokit::S_OK || !device) {
        std::printf("Couldn't create a USB device interface (%08x)\n", static_cast<unsigned>(result));
        return nullptr;
    }
    return device;
}

bool USBDevice::OSImpl::getDeviceInfo(IOUSBDeviceStruct942* device, USBDeviceInfo& info, bool withStrings)
{
    if (!device)
        return false;
    device->GetDeviceVendor(&info.m_vendorId);
    device->GetDeviceProduct(&info.m_productId);
    device->GetDeviceReleaseNumber(&info.m_releaseNumber);
    if (!withStrings)
        return true;

    std::uint8_t descriptor[256] = {};
    std::uint32_t done = 0;
    // 0x0100 puts descriptor type 1 (device) in the high byte and index 0 in the low. The 256-byte
    // buffer allows more than the 18 bytes of the descriptor.
    Status const status = getDescriptor(device, 0x0100, descriptor, sizeof descriptor, done);
    if (status != 0) {
        std::printf("getDeviceDescriptor() failed with status 0x%x (%s)\n", status, USBDevice::statusAsString(status));
        return false;
    }
    // Both what the descriptor claims and what arrived must cover the 18 bytes read below.
    if (descriptor[0] < kDeviceDescriptorLength || done < kDeviceDescriptorLength)
        return false;

    std::string* const texts[] = {&info.m_manufacturer, &info.m_product, &info.m_serialNumber};
    for (int i = 0; i < 3; ++i) {
        // Bytes 14, 15 and 16. Index 0 means the device has no such string.
        unsigned char const index = descriptor[14 + i]; // iManufacturer, iProduct, iSerialNumber
        std::u16string text;
        // A missing or unreadable string clears the field rather than failing the read, so no old
        // text survives.
        if (index != 0 && getDescriptorString(device, index, text))
            *texts[i] = boost::locale::conv::utf_to_utf<char>(text, boost::locale::conv::skip);
        else
            texts[i]->clear();
    }
    return true;
}

bool USBDevice::OSImpl::getDescriptorString(IOUSBDeviceStruct942* device, unsigned char index, std::u16string& text)
{
    if (!device)
        return false;
    // 512 bytes, although bLength can claim at most 255.
    std::uint8_t descriptor[512] = {};
    std::uint32_t done = 0;
    // No language is chosen: wIndex 0.
    Status const status = getDescriptor(device, static_cast<std::uint16_t>(0x0300 | index), descriptor,
                                        sizeof descriptor, done);
    // Needs the two header bytes to have arrived, type 3, and a bLength of at least 2. bLength 0
    // or 1 fails here rather than underflowing below.
    if (status != 0 || done < 2 || descriptor[1] != 3 || descriptor[0] < 2)
        return false;
    text.clear();
    // Only the bytes that arrived count, whatever bLength claims; an odd byte is dropped.
    std::size_t const length = std::min<std::size_t>(descriptor[0], done);
    // Example: with bLength 5 and 5 bytes done, length is 5 and units is 1, so only the first unit
    // is kept. With bLength 200 and 6 bytes done, length is 6 and units is 2.
    std::size_t const units = (length - 2) / 2;
    text.reserve(units);
    for (std::size_t i = 0; i < units; ++i)
        text.push_back(static_cast<char16_t>(descriptor[2 + 2 * i] | (descriptor[3 + 2 * i] << 8)));
    return true;
}

} // namespace ZV::ZHL2
