#pragma once
// For test programs only: chooses the simulated bus for the whole program (before anything
// lists a bus) and offers a fixture that starts each test on an empty bus with a virtual clock
// and checks at the end that no IOKit object and no simulated device was leaked.

#include "platform/darwin/VirtualClock.h"
#include "platform/iokit/Backends.h"
#include "platform/iokit/IOKitLib.h"
#include "platform/iokit/sim/Bus.h"

#include <gtest/gtest.h>

namespace platform::iokit::sim {

inline bool const s_simulatedBusChosen = chooseBus("sim");

class SimBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Bus::instance().removeAll();
        m_objects = IOKitOutstandingObjects();
        m_devices = Device::liveCount();
    }
    void TearDown() override
    {
        Bus::instance().removeAll();
        EXPECT_EQ(IOKitOutstandingObjects(), m_objects) << "IOKit objects leaked";
        EXPECT_EQ(Device::liveCount(), m_devices) << "simulated devices leaked";
    }

    platform::darwin::VirtualClock m_clock;
    platform::darwin::ScopedClock m_installed{m_clock};

private:
    std::size_t m_objects = 0;
    long m_devices = 0;
};

} // namespace platform::iokit::sim
