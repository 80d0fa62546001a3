/*
 * Pairs the profile's CD-ROM targets with its drive letters and gives each pair a device driver on
 * the target's own unit, entered in the extensions. Mismatches between targets and letters are
 * collected as text, and the rest still works. One system lives in a function-local static, built
 * on first use or replaced by resetCdromSystem().
 */
#include "platform/drivers/cdrom_system.h"

#include <algorithm>
#include <tuple>

#include "platform/pc/machine_profile.h"
#include "platform/scsibus/cdrom_target.h"

namespace drivers {

namespace {

std::unique_ptr<CdromSystem>& current()
{
    static std::unique_ptr<CdromSystem> system;
    return system;
}

std::string addressOf(const pc::TargetProfile& t)
{
    return std::to_string(t.adapter) + ":" + std::to_string(t.id) + ":" + std::to_string(t.lun);
}

}  // namespace

CdromSystem::CdromSystem(const pc::Profile& profile, scsibus::Bus& bus)
{
    std::vector<const pc::TargetProfile*> cdroms;
    for (const pc::TargetProfile& t : profile.targets)
        if (t.kind == pc::DeviceKind::Cdrom)
            cdroms.push_back(&t);
    // Letters follow the bus address, whatever order the profile lists the targets in.
    std::sort(cdroms.begin(), cdroms.end(), [](const pc::TargetProfile* a, const pc::TargetProfile* b) {
        return std::tie(a->adapter, a->id, a->lun) < std::tie(b->adapter, b->id, b->lun);
    });
    size_t letter = 0;
    for (const pc::TargetProfile* t : cdroms) {
        scsibus::HostAdapter* adapter = bus.adapter(t->adapter);
        auto* target = adapter ? dynamic_cast<scsibus::CdromTarget*>(adapter->unit(t->id, t->lun)) : nullptr;
        // A target missing from the bus, or not a CD-ROM there, uses up no letter; the next one
        // gets it.
        if (target == nullptr)
            continue;
        if (letter >= profile.cdromLetters.size()) {
            problems_.push_back(addressOf(*t) + ": no CdExtensions letter serves this CD-ROM drive");
            continue;
        }
        CdromDriverIdentity identity;
        identity.adapter = t->adapter;
        identity.id = t->id;
        identity.lun = t->lun;
        extensions_.addDrive(profile.cdromLetters[letter++], std::make_shared<CdromDeviceDriver>(target->unit(), identity));
    }
    for (; letter < profile.cdromLetters.size(); ++letter)
        problems_.push_back(std::string(1, profile.cdromLetters[letter]) + ": no CD-ROM drive for this letter");
    // Hooked last, when the drive table is complete.
    extensions_.install();
}

CdromSystem& cdromSystem()
{
    if (!current()) {
        pc::Profile profile;
        std::string error;
        // A failed read may have filled part of the profile, so it is replaced by a default one.
        if (!pc::readMachineProfile(profile, error))
            profile = pc::Profile{};
        current() = std::make_unique<CdromSystem>(profile, scsibus::bus());
    }
    return *current();
}

void resetCdromSystem(const pc::Profile& profile)
{
    // The old system goes first, so two sets of extensions are not hooked on INT 2Fh at once.
    current().reset();
    current() = std::make_unique<CdromSystem>(profile, scsibus::bus());
}

}  // namespace drivers
