#pragma once
// Changes of the PC's profile that the medium commands make.
#include <ostream>
#include <string>

#include "platform/pc/profile.h"

namespace tavikpc {

// The target of `kind` at "A:T" or "A:T:L" in the PC's profile, loaded into `profile`;
// `what` names the kind in the complaint about a device of another kind.
bool findDrive(const std::string& address, pc::DeviceKind kind, const char* what, pc::Profile& profile,
               const pc::TargetProfile*& target, std::ostream& err);

// Puts `image` in the target's drive for the whole PC (pc::setTargetImage; none when empty).
bool setImage(const pc::Profile& profile, const pc::TargetProfile& target, const std::string& image,
              std::ostream& err);

}  // namespace tavikpc
