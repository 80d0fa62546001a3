/*
 * Finds a drive in the PC's profile by SCSI address and changes the image it holds. findDrive
 * loads the profile and hands back a pointer into it; setImage takes the file's path and the
 * drive's address from those two, so findDrive must succeed first.
 */
#include "platform/pc/tool/profile_edit.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

#include "platform/pc/machine_profile.h"
#include "platform/pc/profile_media.h"

namespace tavikpc {

bool findDrive(const std::string& address, pc::DeviceKind kind, const char* what, pc::Profile& profile,
               const pc::TargetProfile*& target, std::ostream& err)
{
    std::string error;
    if (!pc::loadProfile(pc::profilePath(), profile, error)) {
        err << "tavikpc: " << error << "\n";
        return false;
    }
    // The LUN stays 0 when the address has no third number, so 0:5 and 0:5:0 name the same unit.
    unsigned a = 0, t = 0, l = 0;
    char c1 = 0, c2 = 0;
    std::istringstream in(address);
    bool parsed = static_cast<bool>(in >> a >> c1 >> t) && c1 == ':';
    if (parsed && in >> c2)
        parsed = c2 == ':' && static_cast<bool>(in >> l);
    // Reading the last number must run into the end of the text; in 0:5:0:1 a colon is left over
    // and the address is refused.
    if (!parsed || !in.eof()) {
        err << "tavikpc: \"" << address << "\" is not a SCSI address such as 0:5 or 0:5:0\n";
        return false;
    }
    for (const pc::TargetProfile& p : profile.targets) {
        if (p.adapter == a && p.id == t && p.lun == l) {
            if (p.kind != kind) {
                err << "tavikpc: " << address << " is not a " << what << "\n";
                return false;
            }
            // Points into profile.targets, so it holds only while the caller's profile lives and
            // that vector is unchanged.
            target = &p;
            return true;
        }
    }
    err << "tavikpc: the PC has no device at " << address << "\n";
    return false;
}

bool setImage(const pc::Profile& profile, const pc::TargetProfile& target, const std::string& image,
              std::ostream& err)
{
    std::string error;
    if (pc::setTargetImage(profile.path, target.adapter, target.id, target.lun, image, error))
        return true;
    err << "tavikpc: " << error << "\n";
    return false;
}

}  // namespace tavikpc
