#pragma once
// How the media of one PC stay the same in every program that runs on it. The profile's Image
// lines say what each drive holds (pc::setTargetImage). Before each command a bus looks whether
// the profile changed (at the file itself only after the host's notice of a change) and puts
// in its drives what the profile now names; after each command it
// writes into the profile a medium a program took out. The drives themselves make the change
// as a drive does: closing (and so flushing) the old image before anyone may take it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <tuple>

#include "platform/pc/profile.h"
#include "platform/scsibus/file_watch.h"

namespace scsibus {

class Bus;

class MediaFollower {
public:
    // Follows the profile `profile` was read from; none when it has no path (a PC built in memory).
    explicit MediaFollower(const pc::Profile& profile);

    // Takes the changes made by others since the last call.
    void follow(Bus& bus);
    // Records the changes this process's drives made.
    void publish(Bus& bus);

private:
    using Address = std::tuple<uint8_t, uint8_t, uint8_t>;

    struct Snapshot {
        dev_t device = 0;
        ino_t inode = 0;
        int64_t modifiedSeconds = 0;
        int64_t modifiedNanoseconds = 0;
        int64_t size = -1;
        bool operator==(const Snapshot&) const = default;
    };

    std::string path_;
    std::unique_ptr<FileWatch> watch_;   // of the profile, when it has a path
    Snapshot seen_;
    std::map<Address, std::string> images_;   // what the profile named when last agreed on
};

// Removable media the profile names for a target of this kind.
bool hasRemovableMedium(pc::DeviceKind kind);

}  // namespace scsibus
