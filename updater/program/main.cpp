// The VPQ7 Updater program. On the simulated USB bus (ZV_USB_BUS=sim) it first plugs the
// simulated device that the ZV_SIM_* settings describe (updater/sim/SimulatedDevice.h) and, at
// exit, reports that device's state when asked to.

#include "ui/shell/ApplicationMain.h"
#include "updater/VPQ7_ALL/VPQ7UpdaterAppModule.h"
#include "updater/sim/SimulatedDevice.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::string error;
    auto const simulated = ZV::sim::SimulatedDevice::plugFromEnvironment(error);
    if (!error.empty()) {
        std::fprintf(stderr, "VPQ7 Updater: %s\n", error.c_str());
        return 2;
    }
    int const result = ZV::UIA::applicationMain(argc, argv);
    if (simulated && !simulated->writeReportIfAsked())
        std::fprintf(stderr, "VPQ7 Updater: the simulated device's report could not be written\n");
    // A library that did not start ends the program with a failure status (the message was
    // written at the time).
    return ZV::theModule.getStartFailure().empty() ? result : 1;
}
