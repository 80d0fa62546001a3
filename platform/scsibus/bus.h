#pragma once
// The simulated SCSI side of the PC: the ASPI manager's host adapters and their units,
// built from the profile, with the queue of posted SRBs, the request trace and the faults
// planted by tests. One machine state, reached through bus().
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/profile.h"
#include "platform/scsibus/fault_injection.h"
#include "platform/scsibus/host_adapter.h"
#include "platform/scsibus/media_follower.h"
#include "platform/scsibus/request_trace.h"

namespace scsibus {

// Codes with which callAspi refuses an SRB (it never reached the ASPI manager).
constexpr uint16_t kRefusedNoManager = 0x0001;      // the PC has no ASPI manager
constexpr uint16_t kRefusedOutsideMemory = 0x0002;  // the address is not in conventional memory
constexpr uint16_t kRefusedPending = 0x0003;        // the SRB is still queued from an earlier call

class Bus {
public:
    explicit Bus(const pc::Profile& profile);

    bool aspiInstalled() const { return aspiInstalled_; }
    const std::string& managerName() const { return managerName_; }
    uint8_t adapterCount() const { return static_cast<uint8_t>(adapters_.size()); }
    HostAdapter* adapter(uint8_t number) { return number < adapters_.size() ? adapters_[number].get() : nullptr; }

    // What could not be set up (an image missing or in use), one line each, naming the unit.
    const std::vector<std::string>& problems() const { return problems_; }
    void addProblem(std::string problem) { problems_.push_back(std::move(problem)); }

    RequestTrace& trace() { return trace_; }
    FaultInjection& faults() { return faults_; }

    void queuePosted(uint32_t srbRealModeAddress) { posted_.push_back(srbRealModeAddress); }
    bool isQueued(uint32_t srbRealModeAddress) const { return !posted_.empty() && queuedHere(srbRealModeAddress); }
    // Completes the SRBs queued before the call (not those their post routines queue).
    unsigned pumpPosted();

    // Around every command to a unit, through the bus or a driver: the media changes made
    // elsewhere on the PC are taken before it, those its drives made are recorded after it.
    void followMedia() { media_.follow(*this); }
    void publishMedia() { media_.publish(*this); }

private:
    bool queuedHere(uint32_t srbRealModeAddress) const;

    bool aspiInstalled_;
    std::string managerName_;
    std::vector<std::unique_ptr<HostAdapter>> adapters_;
    std::vector<std::string> problems_;
    RequestTrace trace_;
    FaultInjection faults_;
    std::deque<uint32_t> posted_;
    MediaFollower media_;
    bool pumping_ = false;
};

// The PC's bus, built on first use from the machine profile (pc::readMachineProfile);
// when that cannot be read the PC has no ASPI manager and the reason is its one problem.
Bus& bus();
// The bus when one has been built; null before its first use.
Bus* builtBus();
// Replaces the bus by one built from `profile` (tests, and tools that chose a profile).
// The old bus is gone first, so its images are free for the new one.
void resetBus(const pc::Profile& profile);

// One request to a unit as the PC's media go: the bus's followMedia now and its publishMedia
// when the request is done (nothing while no bus was built).
class MediaTurn {
public:
    MediaTurn();
    ~MediaTurn();
    MediaTurn(const MediaTurn&) = delete;
    MediaTurn& operator=(const MediaTurn&) = delete;
};

// Executes the SRB at the real-mode address to its end, posted or not (no post routine).
void executeSrb(Bus& bus, uint32_t srbRealModeAddress);

}  // namespace scsibus
