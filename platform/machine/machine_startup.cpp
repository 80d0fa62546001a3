#include "platform/machine/machine_startup.h"

#include <filesystem>
#include <memory>

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_environment.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/dos_version.h"
#include "platform/drivers/cdrom_system.h"
#include "platform/drivers/optical_system.h"
#include "platform/machine/power_on.h"
#include "platform/pc/machine_profile.h"
#include "platform/pc/machine_state.h"
#include "platform/scsibus/cd_image_writer.h"

namespace machine {

namespace {

struct Started {
    Machine machine;
    std::string stateDirectory;  // empty when the profile could not be read
    std::string mounted;         // the DOS letters this start-up mounted
};

std::unique_ptr<Started>& current()
{
    static std::unique_ptr<Started> started;
    return started;
}

void addProblems(Machine& m, const std::vector<std::string>& problems)
{
    m.problems.insert(m.problems.end(), problems.begin(), problems.end());
}

void mountDrives(Started& s)
{
    for (const pc::DriveMapping& d : s.machine.profile.drives) {
        const dos::DriveKind kind = d.letter <= 'B' ? dos::DriveKind::removable : dos::DriveKind::fixed;
        if (dos::drives().mount(d.letter, d.directory, kind))
            s.mounted += d.letter;
        else
            s.machine.problems.push_back(std::string(1, d.letter) + ": cannot be a DOS drive on " + d.directory);
    }
}

// A CD-ROM letter is a read-only DOS drive, present while its drive holds a disc; DOS
// reaching it reads the disc, as the extensions would to find its files, so the driver
// takes a new disc as seen. Its directory stays empty: the disc's contents are reached
// through the CD-ROM extensions.
void mountCdromLetters(Started& s)
{
    for (char letter : s.machine.profile.cdromLetters) {
        if (drivers::cdromSystem().extensions().driver(letter) == nullptr)
            continue;
        const std::string dir = s.stateDirectory + "/cdrom/" + letter;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        dos::MountOptions options;
        options.readOnly = true;
        options.readMedium = [letter] {
            drivers::CdromDeviceDriver* driver = drivers::cdromSystem().extensions().driver(letter);
            if (driver == nullptr || !driver->unit().hasDisc())
                return false;
            driver->discRead();
            return true;
        };
        if (dos::drives().mount(letter, dir, dos::DriveKind::cdrom, "", options))
            s.mounted += letter;
        else
            s.machine.problems.push_back(std::string(1, letter) + ": cannot be a CD-ROM drive on " + dir);
    }
}

// The variables the boot drive's AUTOEXEC.BAT sets are every program's environment.
void readEnvironment()
{
    dos::ResolvedPath autoexec;
    if (dos::resolvePath("C:\\AUTOEXEC.BAT", autoexec) == 0)
        dos::environment().readBatchFile(autoexec.hostPath);
}

// The drivers of a running PC hold its media open; they go before the bus is rebuilt.
void releaseDrivers()
{
    drivers::resetOpticalSystem(pc::Profile{});
    drivers::resetCdromSystem(pc::Profile{});
}

const Machine& start(const pc::Profile* chosen)
{
    resetMachine();
    auto s = std::make_unique<Started>();
    std::string error;
    if (chosen)
        s->machine.profile = *chosen;
    else if (!machine::openMachineProfile(s->machine.profile, error))
        s->machine.problems.push_back(error);

    releaseDrivers();
    scsibus::resetBus(s->machine.profile);
    addProblems(s->machine, scsibus::bus().problems());
    drivers::resetCdromSystem(s->machine.profile);
    addProblems(s->machine, drivers::cdromSystem().problems());
    drivers::resetOpticalSystem(s->machine.profile);
    addProblems(s->machine, drivers::opticalSystem().problems());

    const pc::Profile& profile = s->machine.profile;
    dos::setSystemVersions({profile.dos.major, profile.dos.minor, profile.windows.major, profile.windows.minor});
    dos::environment().clear();
    if (!profile.path.empty()) {
        s->stateDirectory = pc::stateDirectoryOf(profile.path);
        mountDrives(*s);
        readEnvironment();
        mountCdromLetters(*s);
        catchUpPowerOn(scsibus::bus(), s->stateDirectory);
        pc::setPowerOnListener([dir = s->stateDirectory](uint32_t count) {
            powerOnUnits(scsibus::bus());
            recordPowerOn(dir, count);
        });
    }
    current() = std::move(s);
    return current()->machine;
}

}  // namespace

namespace {

// The default PC's audio CD, unless there is one.
bool addDefaultDisc(const std::string& path, std::string& error)
{
    const std::filesystem::path disc = std::filesystem::absolute(path).parent_path() / pc::kDefaultCdImage;
    std::error_code ec;
    if (std::filesystem::exists(disc, ec))
        return true;
    scsibus::ToneDiscSpec spec;
    spec.tones = scsibus::defaultTones();
    return scsibus::writeToneDisc(disc.string(), spec, error);
}

}  // namespace

bool createDefaultMachine(const std::string& path, std::string& error)
{
    return pc::createDefaultProfile(path, error) && addDefaultDisc(path, error);
}

bool openMachineProfile(pc::Profile& profile, std::string& error)
{
    const std::string path = pc::profilePath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return createDefaultMachine(path, error) && pc::loadProfile(path, profile, error);
    if (!pc::loadProfile(path, profile, error))
        return false;
    // A default PC made by an earlier version gains what the default PC has since.
    return !pc::isDefaultLayout(profile) || (pc::addDefaultFiles(path, error) && addDefaultDisc(path, error));
}

const Machine& startMachine()
{
    if (const std::unique_ptr<Started>& s = current()) {
        if (!s->stateDirectory.empty())
            catchUpPowerOn(scsibus::bus(), s->stateDirectory);
        return s->machine;
    }
    return start(nullptr);
}

const Machine& startMachine(const pc::Profile& profile) { return start(&profile); }

void resetMachine()
{
    std::unique_ptr<Started>& s = current();
    if (!s)
        return;
    pc::setPowerOnListener(nullptr);
    for (char letter : s->mounted)
        dos::drives().unmount(letter);
    releaseDrivers();
    s.reset();
}

}  // namespace machine
