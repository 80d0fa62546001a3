/*
 * Pairs the profile's Optical letters with the optical units found on the SCSI bus and keeps a
 * driver object for each pairing. The pairing happens once, in the constructor, and a mismatch is
 * recorded as text instead of failing. Later lookups search the same driver list by letter. The
 * shared instance is built on first use from the machine profile, or replaced outright by a reset.
 */
#include "platform/drivers/optical_system.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "platform/pc/machine_profile.h"
#include "platform/scsibus/optical_target.h"

namespace drivers {

namespace {

std::unique_ptr<OpticalSystem>& current()
{
    static std::unique_ptr<OpticalSystem> system;
    return system;
}

}  // namespace

OpticalSystem::OpticalSystem(const pc::Profile& profile, scsibus::Bus& bus)
{
    std::vector<const pc::TargetProfile*> opticals;
    for (const pc::TargetProfile& t : profile.targets)
        if (t.kind == pc::DeviceKind::Worm || t.kind == pc::DeviceKind::Optical)
            opticals.push_back(&t);
    // Letters follow bus order, not profile order: with targets 0:5:0 and 0:2:0, the first letter
    // goes to 0:2:0.
    std::sort(opticals.begin(), opticals.end(), [](const pc::TargetProfile* a, const pc::TargetProfile* b) {
        return std::tie(a->adapter, a->id, a->lun) < std::tie(b->adapter, b->id, b->lun);
    });
    size_t letter = 0;
    for (const pc::TargetProfile* t : opticals) {
        scsibus::HostAdapter* adapter = bus.adapter(t->adapter);
        auto* target = adapter ? dynamic_cast<scsibus::OpticalTarget*>(adapter->unit(t->id, t->lun)) : nullptr;
        // A target without an optical unit at its address takes no letter, so the next drive moves
        // up to it.
        if (target == nullptr)
            continue;
        const std::string address =
            std::to_string(t->adapter) + ":" + std::to_string(t->id) + ":" + std::to_string(t->lun);
        if (letter >= profile.opticalLetters.size()) {
            problems_.push_back(address + ": no Optical letter serves this optical drive");
            continue;
        }
        OpticalDriverIdentity identity;
        identity.major = profile.opticalVersion.major;
        identity.minor = profile.opticalVersion.minor;
        identity.adapter = t->adapter;
        identity.id = t->id;
        identity.lun = t->lun;
        addDriver(profile.opticalLetters[letter++], target->cartridge(), identity);
    }
    for (; letter < profile.opticalLetters.size(); ++letter)
        problems_.push_back(std::string(1, profile.opticalLetters[letter]) + ": no optical drive for this letter");
    // The CD-ROM drivers get no cartridge and report version 2.10, since minor keeps its default
    // of 10.
    OpticalDriverIdentity cdrom;
    cdrom.type = kCdromDriverType;
    cdrom.major = 2;
    for (char cdromLetter : profile.cdromLetters)
        addDriver(cdromLetter, nullptr, cdrom);
}

OpticalDriver* OpticalSystem::driver(char letter)
{
    // addDriver stores letters in upper case, so 'e' finds the driver of 'E'.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (auto& d : drivers_)
        if (d->letter() == upper)
            return d.get();
    return nullptr;
}

OpticalDriver& OpticalSystem::addDriver(char letter, std::shared_ptr<scsibus::OpticalCartridge> cartridge,
                                        const OpticalDriverIdentity& identity)
{
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    drivers_.push_back(std::make_unique<OpticalDriver>(upper, std::move(cartridge), identity));
    // The reference survives later additions: the vector moves its pointers, not the drivers.
    return *drivers_.back();
}

OpticalSystem& opticalSystem()
{
    if (!current()) {
        pc::Profile profile;
        std::string error;
        if (!pc::readMachineProfile(profile, error))
            profile = pc::Profile{};
        current() = std::make_unique<OpticalSystem>(profile, scsibus::bus());
    }
    return *current();
}

void resetOpticalSystem(const pc::Profile& profile)
{
    // The old drivers and their interrupt hooks go before the new ones are constructed. References
    // obtained from the old system end here.
    current().reset();
    current() = std::make_unique<OpticalSystem>(profile, scsibus::bus());
}

}  // namespace drivers
