#pragma once
// The medium in a drive, as the profile records it for the whole PC: tavikpc's insert and
// eject commands and a program that ejects a medium change the target's Image line, and every
// running program's bus follows the file (platform/scsibus/media_follower.h).
#include <string>

#include "platform/pc/profile.h"

namespace pc {

// Rewrites the Image line of the target at adapter:id:lun in the profile at `path` (none when
// `image` is empty). Writers of one PC take turns under a lock in its state folder; the file
// is replaced through a temporary one beside it only once that is complete. False with the
// reason.
bool setTargetImage(const std::string& path, uint8_t adapter, uint8_t id, uint8_t lun, const std::string& image,
                    std::string& error);

}  // namespace pc
