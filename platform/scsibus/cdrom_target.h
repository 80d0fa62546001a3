#pragma once
// A CD-ROM drive on the bus: the SCSI-2 CD-ROM commands on a CdromUnit that the DOS CD-ROM
// device driver shares. The profile's Image names the disc's CUE sheet (cd_image.md); an
// empty Image is an empty drive.
#include <memory>

#include "platform/scsibus/cdrom_unit.h"
#include "platform/scsibus/target.h"

namespace scsibus {

class CdromTarget : public Target {
public:
    explicit CdromTarget(const pc::TargetProfile& profile);
    ~CdromTarget() override;

    const std::shared_ptr<CdromUnit>& unit() const { return unit_; }
    std::string mediumImage() const override { return discPath_; }
    bool changeMedium(const std::string& path, std::string& error) override;

private:
    bool ready(Sense& why) const override;

    void read6(Request& request);
    void read10(Request& request);
    void read(Request& request, uint32_t block, uint32_t count);
    void readCapacity(Request& request);
    void readToc(Request& request);
    void readSubChannel(Request& request);
    void playAudio10(Request& request);
    void playAudioMsf(Request& request);
    void play(Request& request, uint32_t start, uint32_t count);
    void pauseResume(Request& request);
    void startStopUnit(Request& request);
    void preventAllowRemoval(Request& request);
    void seek10(Request& request);

    std::shared_ptr<CdromUnit> unit_;
    std::string discPath_;   // the disc's CUE sheet; empty once a program ejected it
};

}  // namespace scsibus
