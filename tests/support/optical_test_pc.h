#pragma once
// A PC with two optical drives served by the optical-drive driver: a WORM cartridge drive at
// 0:2:0 under E: and a rewritable one at 0:5:0 under F:, on blank cartridges of 512 sectors
// in a temporary directory. More drivers (other versions, other cartridges) are added on
// letters of their own.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dlls/kalmex/kalmex.h"
#include "platform/drivers/optical_system.h"
#include "platform/scsibus/fat_volume.h"
#include "platform/scsibus/bus.h"
#include "platform/scsibus/optical_target.h"
#include "support/sim_pc.h"

namespace optical_test {

constexpr uint32_t kSectors = 512;

inline const char kOpticalPc[] = R"([ASPI]
Manager = Test ASPI

[Adapter 0]
Name = RV-TEST
ScsiId = 7

[Target 0:2]
Kind = worm
Vendor = TAVIK
Product = TEST WORM
Image = worm.img

[Target 0:5]
Kind = optical
Vendor = TAVIK
Product = TEST REWRITABLE
Image = rw.img

[Drivers]
Optical = E F
)";

class OpticalPc {
public:
    OpticalPc() : pc_(kOpticalPc, {})
    {
        std::string error;
        for (auto [name, kind] : {std::pair{"worm.img", scsibus::CartridgeClass::Worm},
                                  std::pair{"rw.img", scsibus::CartridgeClass::Rewritable}})
            if (!scsibus::OpticalCartridge::create(pc_.file(name), kind, kSectors, 512, error))
                ADD_FAILURE() << error;
        pc_.restartBus();
        drivers::resetOpticalSystem(pc_.profile());
    }
    ~OpticalPc() { drivers::resetOpticalSystem(pc::Profile{}); }

    test_support::SimPc& pc() { return pc_; }
    drivers::OpticalDriver& driver(char letter) { return *drivers::opticalSystem().driver(letter); }
    scsibus::OpticalTarget& target(uint8_t id)
    {
        return *dynamic_cast<scsibus::OpticalTarget*>(scsibus::bus().adapter(0)->unit(id, 0));
    }
    // A cartridge of its own, the image `letter`.img, under a letter of its own.
    drivers::OpticalDriver& addDriver(char letter, scsibus::CartridgeClass kind, const drivers::OpticalDriverIdentity& identity,
                                      uint32_t sectors = kSectors)
    {
        std::string error;
        const std::string path = pc_.file(std::string(1, letter) + ".img");
        if (!scsibus::OpticalCartridge::create(path, kind, sectors, 512, error))
            ADD_FAILURE() << error;
        auto cartridge = std::make_shared<scsibus::OpticalCartridge>();
        if (!cartridge->open(path, error))
            ADD_FAILURE() << error;
        return drivers::opticalSystem().addDriver(letter, cartridge, identity);
    }

    // The boot sector blank WORM cartridges were once made with, over the whole data area in
    // the family's layout, as cartridge files kept from then hold it; a `sectorsPerFat` of 0
    // gives the FAT its clusters need.
    static void writeEarlierBlankBootSector(scsibus::OpticalCartridge& c, uint16_t sectorsPerFat = 0)
    {
        scsibus::FatLayout old;
        old.sectors = c.sectorCount() - c.initialDataSector();
        old.reserved = 20;
        old.sectorsPerCluster = 4;
        old.oem = "IBM TVK6";
        old.sectorsPerFat = sectorsPerFat != 0 ? sectorsPerFat : scsibus::fatSectorsNeeded(old);
        if (c.write(c.initialDataSector(), scsibus::fatBootSector(old).data()) != scsibus::SectorResult::Ok ||
            !c.setNextAvailable(c.initialDataSector() + 1))
            ADD_FAILURE() << "the boot sector was not written";
    }

    // A WORM cartridge of `sectors` under a letter of its own (a driver for the drive at
    // 0:2:0), its marks at the end, formatted in one volume, then `written` sectors from the
    // next available one its only mark names written without the next available moving.
    std::shared_ptr<scsibus::OpticalCartridge> addWrittenWorm(char letter, uint32_t sectors, uint32_t written)
    {
        std::string error;
        const std::string path = pc_.file(std::string(1, letter) + ".img");
        scsibus::BlankFormat blank;
        blank.sectors = sectors;
        blank.marksAtEnd = true;
        if (!scsibus::OpticalCartridge::create(path, blank, error))
            ADD_FAILURE() << error;
        auto cartridge = std::make_shared<scsibus::OpticalCartridge>();
        if (!cartridge->open(path, error))
            ADD_FAILURE() << error;
        drivers::OpticalDriverIdentity identity;
        identity.id = 2;
        drivers::opticalSystem().addDriver(letter, cartridge, identity);
        KFormParams block;
        block.setDriveLetter(letter);
        block.setFatSizeCode(3);
        block.setNumberOfVolumes(1);
        if (KFORMAT(0, &block) != 0)
            ADD_FAILURE() << "the WORM cartridge was not formatted";
        const std::vector<uint8_t> data(cartridge->sectorSize(), 0x5A);
        const uint32_t first = cartridge->nextAvailable();
        for (uint32_t s = first; s < first + written; ++s)
            if (cartridge->write(s, data.data()) != scsibus::SectorResult::Ok)
                ADD_FAILURE() << "sector " << s << " was not written";
        return cartridge;
    }

private:
    test_support::SimPc pc_;
};

}  // namespace optical_test
