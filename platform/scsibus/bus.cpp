/*
 * Keeps the one simulated bus, builds it from a machine profile and completes its posted SRBs. The
 * constructor makes the adapters first and then attaches a target to each unit the profile
 * describes. Posted addresses wait in a queue until pumpPosted takes them from the front, executes
 * them and calls their post routines. The free functions share a single bus pointer, which bus()
 * fills on first use, resetBus replaces and MediaTurn only looks at.
 */
#include "platform/scsibus/bus.h"

#include <algorithm>

#include "platform/dos/arena.h"
#include "platform/dos/far_pointers.h"
#include "platform/pc/machine_profile.h"
#include "platform/scsibus/cdrom_target.h"
#include "platform/scsibus/disk_target.h"
#include "platform/scsibus/optical_target.h"
#include "platform/scsibus/srb_fields.h"
#include "platform/scsibus/tape_target.h"

namespace scsibus {

namespace {

std::unique_ptr<Target> makeTarget(const pc::TargetProfile& t)
{
    switch (t.kind) {
    case pc::DeviceKind::Disk:
        return std::make_unique<DiskTarget>(t);
    case pc::DeviceKind::Cdrom:
        return std::make_unique<CdromTarget>(t);
    case pc::DeviceKind::Tape:
        return std::make_unique<TapeTarget>(t);
    case pc::DeviceKind::Worm:
    case pc::DeviceKind::Optical:
        return std::make_unique<OpticalTarget>(t);
    case pc::DeviceKind::Other:
        break;
    }
    // The devices that only identify themselves.
    return std::make_unique<Target>(t);
}

std::unique_ptr<Bus>& current()
{
    static std::unique_ptr<Bus> bus;
    return bus;
}

}  // namespace

Bus::Bus(const pc::Profile& profile)
    : aspiInstalled_(profile.aspiInstalled), managerName_(profile.aspiManagerName), media_(profile)
{
    for (const pc::AdapterProfile& a : profile.adapters)
        adapters_.push_back(std::make_unique<HostAdapter>(a));
    for (const pc::TargetProfile& t : profile.targets) {
        // An entry that names an adapter the profile lacks, or an id or LUN out of range, is
        // skipped and adds no problem line. The adapter check also keeps the indexing below in
        // bounds.
        if (t.adapter >= adapters_.size() || t.id >= pc::kMaxTargetIds || t.lun >= pc::kMaxLuns)
            continue;
        std::unique_ptr<Target> target = makeTarget(t);
        if (!target->problem().empty())
            addProblem(std::to_string(t.adapter) + ":" + std::to_string(t.id) + ":" + std::to_string(t.lun) + ": " +
                       target->problem());
        adapters_[t.adapter]->attach(t.id, t.lun, std::move(target));
    }
}

bool Bus::queuedHere(uint32_t srbRealModeAddress) const
{
    return std::find(posted_.begin(), posted_.end(), srbRealModeAddress) != posted_.end();
}

unsigned Bus::pumpPosted()
{
    // A post routine may end up here again; the nested call returns 0, so completions stay in
    // queue order.
    if (pumping_)
        return 0;
    pumping_ = true;
    unsigned done = 0;
    // The count is taken once: with two SRBs queued and the first one's routine queueing a third,
    // the loop runs twice and the third waits for the next pump.
    for (size_t n = posted_.size(); n > 0 && !posted_.empty(); --n) {
        const uint32_t address = posted_.front();
        // Off the queue before it runs, so isQueued is already false for this address when its
        // post routine is called.
        posted_.pop_front();
        executeSrb(*this, address);
        uint8_t* srb = dos::arena().atRealMode(address, srb_field::kPostRoutine + 4);
        // The SRB belongs to its post routine from here on.
        if (srb) {
            if (const dos::FarRoutine routine = dos::farPointers().routine(getDword(srb + srb_field::kPostRoutine)))
                routine(srb);
        }
        ++done;
    }
    pumping_ = false;
    return done;
}

Bus& bus()
{
    std::unique_ptr<Bus>& bus = current();
    if (!bus) {
        pc::Profile profile;
        std::string error;
        if (pc::readMachineProfile(profile, error)) {
            bus = std::make_unique<Bus>(profile);
        } else {
            bus = std::make_unique<Bus>(pc::Profile{});
            bus->addProblem(error);
        }
    }
    return *bus;
}

Bus* builtBus()
{
    return current().get();
}

MediaTurn::MediaTurn()
{
    // Uses builtBus() because bus() would build a bus just to follow its media.
    if (Bus* bus = builtBus())
        bus->followMedia();
}

MediaTurn::~MediaTurn()
{
    if (Bus* bus = builtBus())
        bus->publishMedia();
}

void resetBus(const pc::Profile& profile)
{
    current().reset();
    current() = std::make_unique<Bus>(profile);
}

}  // namespace scsibus
