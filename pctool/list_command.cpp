// The listing asks the PC the way a program does: a host inquiry per adapter and an
// INQUIRY to every id and LUN, each an SRB in conventional memory sent through the
// ASPI manager, so it shows what the programs will see.
#include <iomanip>

#include "aspi.h"
#include "pctool/pctool_commands.h"
#include "platform/machine/machine_startup.h"
#include "platform/scsibus/bus.h"
#include "platform/scsibus/media_follower.h"

namespace tavikpc {

namespace {

// Indexed by the peripheral device type code of the INQUIRY data, so the order is fixed: code 0 is
// direct access, 5 is CD-ROM, 9 is communications.
constexpr const char* kPeripheralTypes[] = {
    "direct access", "sequential access", "printer", "processor", "write-once", "CD-ROM",
    "scanner", "optical memory", "medium changer", "communications",
};

// Codes past the table are shown by number, so 31 becomes "type 31".
std::string typeName(uint8_t type)
{
    if (type < std::size(kPeripheralTypes))
        return kPeripheralTypes[type];
    return "type " + std::to_string(type);
}

// Tries all 64 id and LUN pairs of one adapter and prints a line for each unit that is there.
void listUnits(AspiManager::ScsiManager& manager, uint8_t adapter, std::ostream& out)
{
    // Counts units that are present, including those that fail INQUIRY, so "no devices" appears
    // only when every pair was skipped.
    unsigned found = 0;
    for (uint8_t target = 0; target < 8; ++target) {
        for (uint8_t lun = 0; lun < 8; ++lun) {
            ScsiInquiryCdb cdb;
            ScsiInquiryData inquiry;
            ScsiSenseData sense;
            AspiIoSrb srb(adapter, 0x08, target, lun, cdb, inquiry, sense, nullptr);
            const uint8_t status = manager.aspiRequest(srb);
            // These two statuses count as nobody at this address: the pair is passed over without
            // a line.
            if (status == 0x81 || status == 0x82)
                continue;
            ++found;
            out << "  " << int(adapter) << ":" << int(target) << ":" << int(lun) << "  ";
            // Status 1 is the one taken as success; with any other the data block is not looked
            // at.
            if (status != 1) {
                out << "does not answer INQUIRY (SRB status " << std::hex << std::setw(2) << std::setfill('0')
                    << int(status) << std::dec << std::setfill(' ') << ")\n";
                continue;
            }
            // The answer is fetched from the SRB's own data block before any of its fields are
            // read.
            inquiry = srb.getDataBlock();
            // One byte more than the 8, 16 and 4 characters of the INQUIRY fields, for the closing
            // zero.
            char vendor[9], product[17], revision[5];
            // The low five bits of byte 0 are the device type; the upper three are masked off.
            out << std::left << std::setw(18) << typeName(inquiry.getByte(0) & 0x1F) << std::setw(9)
                << inquiry.getVendorId(vendor) << std::setw(17) << inquiry.getProductId(product)
                << inquiry.getRevisionLevel(revision) << std::right << "\n";
        }
    }
    if (found == 0)
        out << "  no devices\n";
}

}  // namespace

int listCommand(const Arguments& args, std::ostream& out, std::ostream& err)
{
    if (!args.empty()) {
        err << "usage: tavikpc list\n";
        return 2;
    }
    pc::Profile profile;
    std::string error;
    if (!machine::openMachineProfile(profile, error)) {
        err << "tavikpc: " << error << "\n";
        return 1;
    }
    // The bus is set up from the profile before the ASPI manager object exists and before any SRB
    // is sent.
    scsibus::resetBus(profile);
    out << "Simulated PC: " << profile.path << "\n";
    // Problems are reported but do not stop the listing.
    for (const std::string& problem : scsibus::bus().problems())
        out << "Problem: " << problem << "\n";

    AspiManager aspi;
    // A PC without a manager is a valid result, so the exit code is 0; the media list is left out
    // too.
    if (!AspiManager::ScsiManager::_aspiInstalled || !AspiManager::_scsiMgr) {
        out << "No ASPI manager is installed.\n";
        return 0;
    }
    const unsigned adapters = AspiManager::_numberOfHostAdapters;
    for (unsigned a = 0; a < adapters; ++a) {
        AspiHostInquirySrb inquiry(static_cast<uint8_t>(a));
        char manager[17], name[17];
        if (AspiManager::_scsiMgr->aspiRequest(inquiry) != 1) {
            out << "Host adapter " << a << ": does not answer\n";
            continue;
        }
        // The manager's name comes with each adapter's answer but is printed once, from adapter 0.
        if (a == 0)
            out << "ASPI manager: " << inquiry.getAspiManagerName(manager) << ", " << adapters
                << (adapters == 1 ? " host adapter\n" : " host adapters\n");
        out << "Host adapter " << a << ": " << inquiry.getHostAdapterName(name) << ", SCSI id "
            << int(inquiry.getByte(9)) << "\n";
        listUnits(*AspiManager::_scsiMgr, static_cast<uint8_t>(a), out);
    }
    // What each drive with a removable medium holds, for the whole PC.
    out << "Media:\n";
    // Taken from the profile and not through ASPI, so a drive appears here even when its adapter
    // did not answer.
    for (const pc::TargetProfile& t : profile.targets)
        if (scsibus::hasRemovableMedium(t.kind))
            out << "  " << int(t.adapter) << ":" << int(t.id) << ":" << int(t.lun) << "  "
                << (t.image.empty() ? std::string("empty") : t.image) << "\n";
    return 0;
}

}  // namespace tavikpc
