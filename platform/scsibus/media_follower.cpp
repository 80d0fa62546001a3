/*
 * Keeps the drives of a bus and the Image lines of its profile in step. `follow` reloads a changed
 * profile and hands each drive its newly named image; `publish` writes back what a drive holds
 * when it differs. Both compare against `images_`, the last agreed name per address, so only
 * differences cause work.
 */
#include "platform/scsibus/media_follower.h"

#include <sys/stat.h>

#include "platform/pc/profile_media.h"
#include "platform/scsibus/bus.h"

namespace scsibus {

bool hasRemovableMedium(pc::DeviceKind kind)
{
    return kind == pc::DeviceKind::Tape || kind == pc::DeviceKind::Cdrom || kind == pc::DeviceKind::Worm ||
           kind == pc::DeviceKind::Optical;
}

MediaFollower::MediaFollower(const pc::Profile& profile) : path_(profile.path)
{
    if (!path_.empty())
        watch_ = std::make_unique<FileWatch>(path_);
    for (const pc::TargetProfile& t : profile.targets)
        if (hasRemovableMedium(t.kind))
            images_[{t.adapter, t.id, t.lun}] = t.image;
}

void MediaFollower::follow(Bus& bus)
{
    // Most commands find the profile as it was; only a notice of a change has it looked at.
    if (path_.empty() || !watch_->mayHaveChanged())
        return;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        watch_->lookAgain();
        return;
    }
    const Snapshot now{st.st_dev, st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size};
    if (now == seen_)
        return;
    pc::Profile profile;
    std::string error;
    // A profile being edited into a state that does not load changes no medium.
    if (!pc::loadProfile(path_, profile, error)) {
        watch_->lookAgain();
        return;
    }
    // Set only after a successful load, so a profile that failed to load is not taken as seen.
    seen_ = now;
    for (const pc::TargetProfile& t : profile.targets) {
        const auto known = images_.find({t.adapter, t.id, t.lun});
        HostAdapter* adapter = bus.adapter(t.adapter);
        Target* unit = adapter ? adapter->unit(t.id, t.lun) : nullptr;
        if (known == images_.end() || known->second == t.image || !unit || unit->profile().kind != t.kind)
            continue;
        // Recorded even if the drive refuses the change; `publish` then finds the drive naming
        // another image and writes that one back.
        known->second = t.image;
        if (!unit->changeMedium(t.image, error))
            bus.addProblem(error);
    }
}

void MediaFollower::publish(Bus& bus)
{
    if (path_.empty())
        return;
    for (auto& [address, image] : images_) {
        const auto [a, id, lun] = address;
        HostAdapter* adapter = bus.adapter(a);
        const Target* unit = adapter ? adapter->unit(id, lun) : nullptr;
        if (!unit || unit->mediumImage() == image)
            continue;
        // Updated before the profile is written: the next `follow` may reload the file, but finds
        // this name already agreed and leaves the drive alone.
        image = unit->mediumImage();
        std::string error;
        if (!pc::setTargetImage(path_, a, id, lun, image, error))
            bus.addProblem(error);
    }
}

}  // namespace scsibus
