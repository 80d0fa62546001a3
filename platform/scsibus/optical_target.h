#pragma once
// An optical drive on the bus (WORM, erasable WORM or rewritable cartridge): READ and WRITE
// (6 and 10), SEEK (6 and 10), SEND DIAGNOSTIC (the self test), READ CAPACITY and START STOP
// UNIT (an eject) on the OpticalCartridge that the optical-drive driver shares.
// The profile's Image names the cartridge image; an empty Image is an empty drive, and an
// empty image file a blank cartridge (WORM in a worm drive, else rewritable).
#include <memory>

#include "platform/scsibus/optical_cartridge.h"
#include "platform/scsibus/target.h"

namespace scsibus {

class OpticalTarget : public Target {
public:
    explicit OpticalTarget(const pc::TargetProfile& profile);
    ~OpticalTarget() override;

    const std::shared_ptr<OpticalCartridge>& cartridge() const { return cartridge_; }
    // Takes the cartridge of `path` (empty: ejects it); false with the reason. A cartridge
    // whose lock flags are set stays in.
    bool insert(const std::string& path, std::string& error);
    void eject();
    std::string mediumImage() const override { return imagePath_; }
    bool changeMedium(const std::string& path, std::string& error) override { return insert(path, error); }

private:
    // An empty image is a blank cartridge of the drive's class.
    BlankFormat blankFormat() const;
    bool ready(Sense& why) const override;

    void read6(Request& request);
    void read10(Request& request);
    void write6(Request& request);
    void write10(Request& request);
    void transfer(Request& request, uint32_t sector, uint32_t count, bool write);
    void readCapacity(Request& request);
    void seek6(Request& request);
    void seek10(Request& request);
    void seek(Request& request, uint32_t sector);
    void startStopUnit(Request& request);

    std::shared_ptr<OpticalCartridge> cartridge_;
    std::string imagePath_;   // the cartridge in the drive, usable or not
};

}  // namespace scsibus
