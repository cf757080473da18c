/*
 * Checks the static device table. Each named filter's fields are compared with literal values,
 * then the layout of the four class rows and the target row. Both DFU lookups are tested,
 * including ids that must find nothing.
 */
#include "usb/db/USBDeviceDB.h"

#include <gtest/gtest.h>

using namespace ZV::ZHL2;
namespace db = ZV::ZHL2::USBDeviceDB;

namespace {

TEST(USBDeviceDB, Filters)
{
    // The filter is held by reference, so the test reads the very objects the table points to.
    struct Case {
        USBDeviceFilter const& filter;
        eUSBDeviceType type;
        char const* guid;
        char const* className;
        std::uint16_t vendor;
        std::uint16_t product;
    } const cases[] = {
        {db::USBDevices, eUSBDeviceTypeGeneric, "usb-guid-magic", "IOUSBDevice", 0, 0},
        {db::HIDDevices, eUSBDeviceTypeHID, "hid-guid-magic", "IOHIDDevice", 0, 0},
        {db::ZVUSBDevices, eUSBDeviceTypeGeneric, "usb-guid-magic", "IOUSBDevice", db::kVendorId, 0},
        {db::ZVHIDDevices, eUSBDeviceTypeHID, "hid-guid-magic", "IOHIDDevice", db::kVendorId, 0},
        {db::VireoPilotaQ7DFU, eUSBDeviceTypeVendor, "zvdfu-guid-magic", "IOUSBDevice", db::kVendorId,
         db::kVireoPilotaQ7ProductId},
        {db::VireoPilotaQ7, eUSBDeviceTypeHID, "hid-guid-magic", "IOHIDDevice", db::kVendorId,
         db::kVireoPilotaQ7ProductId},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.filter.m_type, c.type) << c.guid;
        EXPECT_EQ(c.filter.m_guid, c.guid);
        EXPECT_EQ(c.filter.m_className, c.className);
        EXPECT_EQ(c.filter.m_vendorId, c.vendor);
        EXPECT_EQ(c.filter.m_productId, c.product);
    }
    EXPECT_EQ(db::ZViAPGUID, "zviap-guid-magic");
    EXPECT_EQ(db::ZVBulkDisplayGUID, "zvbd-guid-magic");
}

TEST(USBDeviceDB, ClassRowsAndTheTargetRow)
{
    // Rows 0 to 4 are indexed below, so the size is asserted first to stop the test before any
    // out-of-range read.
    ASSERT_GE(db::devices.size(), 5u);
    char const* const classNames[] = {"USB Devices", "HID Devices", "ZV USB Devices", "ZV HID Devices"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(db::devices[i].m_names.at(0), classNames[i]);
        EXPECT_EQ(db::devices[i].m_productId, 0);
        EXPECT_EQ(db::devices[i].m_layout, nullptr);
        // 0xFF comes from kClassValues, the values every class row shares.
        EXPECT_EQ(db::devices[i].m_values.m_bytes[0], 0xFF);
        EXPECT_EQ(db::devices[i].m_values.m_byte, 0xFF);
    }
    auto const& target = db::devices[4];
    EXPECT_STREQ(target.m_names.at(0), "Vireo Pilota Q7");
    EXPECT_STREQ(target.m_names.at(1), "pq7");
    EXPECT_STREQ(target.m_names.at(2), "PQ-Q7");
    ASSERT_EQ(target.m_filters.size(), 2u);
    EXPECT_EQ(target.m_filters[0], &db::VireoPilotaQ7DFU);
    EXPECT_EQ(target.m_filters[1], &db::VireoPilotaQ7);
    EXPECT_EQ(target.m_productId, db::kVireoPilotaQ7ProductId);
    EXPECT_EQ(target.m_extra[1], 0x04);
    EXPECT_EQ(target.m_values.m_words[0], 0x0101);
}

TEST(USBDeviceDB, ApplicationModeLookup)
{
    std::uint16_t const v = db::kVendorId, p = db::kVireoPilotaQ7ProductId;
    EXPECT_EQ(db::dfuFilterForApplicationMode(v, p), &db::VireoPilotaQ7DFU);
    EXPECT_EQ(db::dfuFilterForApplicationMode(v, 0), nullptr);
    EXPECT_EQ(db::dfuFilterForApplicationMode(0, p), nullptr);
    // Flipping the vendor id's lowest bit gives another vendor, which the target row's first
    // filter does not match.
    EXPECT_EQ(db::dfuFilterForApplicationMode(static_cast<std::uint16_t>(v ^ 1), p), nullptr);
    // Adding 0x10 keeps the low four bits clear but gives a product id the table does not hold.
    EXPECT_EQ(db::dfuFilterForApplicationMode(v, static_cast<std::uint16_t>(p + 0x10)), nullptr);
}

TEST(USBDeviceDB, DFUModeLookup)
{
    std::uint16_t const p = db::kVireoPilotaQ7ProductId;
    EXPECT_EQ(db::dfuProductIdOf(p), (p & 0xFFF0) | 2);
    // The round trip holds because the target id's low four bits are clear, as the header's
    // static_assert requires.
    EXPECT_EQ(db::applicationProductIdOf(db::dfuProductIdOf(p)), p);
    EXPECT_EQ(db::dfuFilterForDFUMode(db::dfuProductIdOf(p)), &db::VireoPilotaQ7DFU);
    EXPECT_EQ(db::dfuFilterForDFUMode(p), &db::VireoPilotaQ7DFU) << "the low bits are masked";
    // Class rows hold no vendor-kind filter either, so they could not be returned even without the
    // early zero check.
    EXPECT_EQ(db::dfuFilterForDFUMode(0x0002), nullptr) << "a masked id of 0 finds nothing, not a class row";
    EXPECT_EQ(db::dfuFilterForDFUMode(0x000F), nullptr);
}

} // namespace
