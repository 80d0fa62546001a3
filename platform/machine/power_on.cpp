/*
 * Passes a restart of the PC on to the devices: when the two counts in the state folder differ,
 * the units of the bus get a unit attention and the count is recorded, so one restart is reported
 * once.
 */
#include "platform/machine/power_on.h"

#include <filesystem>
#include <fstream>

#include "platform/pc/machine_state.h"
#include "platform/scsibus/sense.h"

namespace machine {

namespace {

constexpr const char kDevicesOn[] = "/devices-on";

uint32_t devicesOnCount(const std::string& stateDirectory)
{
    // Stays 0 when the file is absent, which matches a PC never restarted.
    uint32_t count = 0;
    std::ifstream(stateDirectory + kDevicesOn) >> count;
    return count;
}

}  // namespace

void powerOnUnits(scsibus::Bus& bus)
{
    for (uint8_t a = 0; a < bus.adapterCount(); ++a)
        for (uint8_t id = 0; id < pc::kMaxTargetIds; ++id)
            for (uint8_t lun = 0; lun < pc::kMaxLuns; ++lun)
                if (scsibus::Target* unit = bus.adapter(a)->unit(id, lun))
                    unit->raiseUnitAttention(scsibus::kResetOccurred);
}

bool catchUpPowerOn(scsibus::Bus& bus, const std::string& stateDirectory)
{
    const uint32_t count = pc::powerOnCountOf(stateDirectory);
    // With power-on at 3 and devices-on at 2, the units are raised and 3 is stored.
    if (count == devicesOnCount(stateDirectory))
        return false;
    powerOnUnits(bus);
    recordPowerOn(stateDirectory, count);
    return true;
}

void recordPowerOn(const std::string& stateDirectory, uint32_t count)
{
    std::error_code ec;
    std::filesystem::create_directories(stateDirectory, ec);
    std::ofstream(stateDirectory + kDevicesOn, std::ios::trunc) << count << "\n";
}

}  // namespace machine
