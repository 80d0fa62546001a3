/*
 * Feeds profile text to the parser and checks both outcomes: the fields filled from a good
 * profile, and the exact error for a bad one. Most of the tests work on strings held in memory,
 * with a made-up path that serves only as the error prefix and as the base for relative file
 * names. The last test goes through the loader instead, to cover a file that cannot be read.
 */
#include "platform/pc/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Nothing is read from this path. Its folder, /pcs/lab, is what relative images and drive
// directories are joined to, and the whole path starts each expected error.
constexpr const char kPath[] = "/pcs/lab/pc.ini";

// The sample mixes spellings on purpose: section names, keys and kinds vary in case, a target
// appears with and without its LUN, and paths are both relative and absolute. Targets are out of
// id order, so the indexes used below also pin that the parser keeps them in file order.
const char kGood[] = R"(; a lab machine
[PC]
DOS = 5.00
Windows = 3.11

[ASPI]
Manager = Lab ASPI

[Adapter 0]
Name = RV-2000 SCSI
ScsiId = 7
Unique = 00 C8 00 00 23

[Adapter 1]
Name = Second Bus
ScsiId = 0

[Target 0:0]
Kind = disk
Vendor = TAVIK
Product = SIM DISK
Image = media/d.img
BlockSize = 1024
BiosDrive = 0x81

[target 1:3:2]
kind = Other
type = 0x08
vendor = ACME
product = CHANGER
revision = 2.1
removable = yes

[Target 1:5]
Kind = cdrom
Vendor = TAVIK
Product = SIM CD-ROM

[Target 1:6]
Kind = tape
Vendor = TAVIK
Product = SIM QIC
Image = tapes/q.tap
Setmarks = no
EjectCommand = yes
UnloadEjects = no
LoadTime = 2500

[Target 1:4]
Kind = optical
Vendor = TAVIK
Product = SIM FIXED MO
Removable = no

[Drives]
c = drive_c
D = /srv/dos/d

[Drivers]
Optical = E, F
CdExtensions = G
)";

TEST(Profile, ReadsEverySectionOfAGoodProfile)
{
    pc::Profile p;
    std::string error;
    ASSERT_TRUE(pc::parseProfile(kGood, kPath, p, error)) << error;
    EXPECT_EQ(p.path, kPath);
    EXPECT_EQ(p.dos.major, 5);
    // The fraction is read as hundredths: 5.00 gives minor 0 and 3.11 gives minor 11.
    EXPECT_EQ(p.dos.minor, 0);
    EXPECT_EQ(p.windows.minor, 11);
    EXPECT_TRUE(p.aspiInstalled);
    EXPECT_EQ(p.aspiManagerName, "Lab ASPI");

    ASSERT_EQ(p.adapters.size(), 2u);
    EXPECT_EQ(p.adapters[0].name, "RV-2000 SCSI");
    EXPECT_EQ(p.adapters[0].unique[1], 0xC8);
    EXPECT_EQ(p.adapters[0].unique[4], 0x23);
    // The profile gives five bytes, indexes 0 to 4, so index 5 shows that the rest of the field is
    // filled with zero.
    EXPECT_EQ(p.adapters[0].unique[5], 0x00);
    // Id 0 is a valid adapter id and must not be taken for a missing one; the targets on this
    // adapter use ids 3 to 6, so none collides with it.
    EXPECT_EQ(p.adapters[1].scsiId, 0);

    ASSERT_EQ(p.targets.size(), 5u);
    const pc::TargetProfile& disk = p.targets[0];
    EXPECT_EQ(disk.kind, pc::DeviceKind::Disk);
    // The type follows from the kind for every kind but other: disk gives 0, tape 1 and cdrom 5.
    // Only a target of kind other takes it from its Type key, as 0x08 does below.
    EXPECT_EQ(disk.peripheralType, 0);
    EXPECT_EQ(disk.image, "/pcs/lab/media/d.img");
    EXPECT_EQ(disk.blockSize, 1024u);
    EXPECT_EQ(disk.biosDrive, 0x81);
    // The disk section has no Revision key, so this is the default.
    EXPECT_EQ(disk.revision, "1.00");
    const pc::TargetProfile& other = p.targets[1];
    EXPECT_EQ(other.adapter, 1);
    EXPECT_EQ(other.id, 3);
    // The third number of [target 1:3:2] is the LUN.
    EXPECT_EQ(other.lun, 2);
    EXPECT_EQ(other.kind, pc::DeviceKind::Other);
    EXPECT_EQ(other.peripheralType, 8);
    EXPECT_TRUE(other.removable);
    EXPECT_EQ(other.revision, "2.1");
    EXPECT_EQ(p.targets[2].kind, pc::DeviceKind::Cdrom);
    EXPECT_EQ(p.targets[2].peripheralType, 5);
    // Neither the CD-ROM nor the tape section has a Removable key, so these values are defaults of
    // the kind.
    EXPECT_TRUE(p.targets[2].removable);
    const pc::TargetProfile& tape = p.targets[3];
    EXPECT_EQ(tape.kind, pc::DeviceKind::Tape);
    EXPECT_EQ(tape.peripheralType, 1);
    EXPECT_TRUE(tape.removable);
    EXPECT_FALSE(tape.setmarks);
    EXPECT_TRUE(tape.ejectCommand);
    EXPECT_FALSE(tape.unloadEjects);
    EXPECT_EQ(tape.loadMilliseconds, 2500u);
    // The disk has no tape keys and may not have them, yet its tape fields still hold their
    // defaults. That makes the two false values read from the tape section above meaningful.
    EXPECT_TRUE(p.targets[0].setmarks);
    EXPECT_TRUE(p.targets[0].unloadEjects);
    EXPECT_EQ(std::filesystem::path(tape.image).filename(), "q.tap");
    // An optical drive is removable unless the profile says otherwise.
    EXPECT_EQ(p.targets[4].kind, pc::DeviceKind::Optical);
    EXPECT_FALSE(p.targets[4].removable);

    ASSERT_EQ(p.drives.size(), 2u);
    EXPECT_EQ(p.drives[0].letter, 'C');
    // The letter was written in lower case and comes back in upper case. A relative directory is
    // joined to the profile's folder, while the absolute one on the next drive is kept unchanged.
    EXPECT_EQ(p.drives[0].directory, "/pcs/lab/drive_c");
    EXPECT_EQ(p.drives[1].directory, "/srv/dos/d");
    // The list "E, F" is reduced to bare letters, without the comma and space.
    EXPECT_EQ(p.opticalLetters, "EF");
    EXPECT_EQ(p.cdromLetters, "G");
}

TEST(Profile, WithoutAnAspiSectionThePcHasNoAspiManager)
{
    pc::Profile p;
    std::string error;
    // This text has CR LF line ends, so a CR left on a value would make the versions unreadable. A
    // single digit after the point counts as tens: 6.2 means 6.20 and 3.1 means 3.10.
    ASSERT_TRUE(pc::parseProfile("[PC]\r\nDOS = 6.2\r\nWindows = 3.1\r\n", kPath, p, error)) << error;
    EXPECT_EQ(p.dos.minor, 20);
    EXPECT_EQ(p.windows.minor, 10);
    EXPECT_FALSE(p.aspiInstalled);
    EXPECT_TRUE(p.adapters.empty());
}

// One refused profile and the error it must give, compared in full, so any change of wording in
// the parser has to be repeated here.
struct BadCase {
    const char* text;
    const char* message;  // the whole error after the path
};

const char kAdapter[] = "[ASPI]\nManager = M\n[Adapter 0]\nName = A\n";

TEST(Profile, BadInputIsRefusedWithItsLineAndReason)
{
    const std::string a = kAdapter;
    const BadCase cases[] = {
        {"Manager = X\n", "1: a key before the first [Section]"},
        {"[PC\n", "1: a section header must end with ']'"},
        {"[PC]\njunk\n", "2: expected \"Key = Value\" or a [Section]"},
        {"[PC]\n= 3\n", "2: the key is missing before '='"},
        {"[PC]\nDOS = six\n", "2: DOS must be a version such as 6.22, not \"six\""},
        {"[PC]\nWindows = 3.100\n", "2: Windows must be a version such as 6.22, not \"3.100\""},
        {"[PC]\nColour = red\n", "2: unknown key Colour in [PC]"},
        {"[PC]\n[pc]\n", "2: section [pc] appears twice"},
        {"[Floppy]\n", "1: unknown section [Floppy]"},
        {"[ASPI]\nInstalled = maybe\n", "2: Installed must be yes or no, not \"maybe\""},
        {"[ASPI]\nInstalled = yes\n", "1: [ASPI] needs a Manager name when Installed = yes"},
        {"[ASPI]\nManager = 12345678901234567\n",
         "2: Manager must be 1 to 16 printable characters, not \"12345678901234567\""},
        {"[ASPI]\nManager = M\nmanager = N\n", "3: key manager appears twice in [ASPI]"},
        {"[Adapter 1]\nName = A\n", "1: [Adapter 1] must follow [Adapter 0]: adapters are numbered from 0 without gaps"},
        {"[Adapter 9]\n", "1: an adapter section is [Adapter N] with N from 0 to 7, not [Adapter 9]"},
        {"[Adapter 0]\nScsiId = 7\n", "1: [Adapter 0] needs a Name"},
        {"[Adapter 0]\nName = A\nScsiId = 8\n", "3: ScsiId must be 0 to 7, not \"8\""},
        {"[Adapter 0]\nName = A\nUnique = 00 XY\n",
         "3: Unique holds hexadecimal bytes such as \"00 C8 20\"; \"XY\" is not one"},
        {"[Adapter 0]\nName = A\nUnique = 0 1 2 3 4 5 6 7 8 9 A B C D E F 10\n", "3: Unique holds at most 16 bytes"},
        {"[Target 0]\n", "1: a target section is [Target A:T] or [Target A:T:L] (adapter, id 0-7, LUN 0-7), not [Target 0]"},
        {"[Target 0:8]\n", "1: a target section is [Target A:T] or [Target A:T:L] (adapter, id 0-7, LUN 0-7), not [Target 0:8]"},
        {"[Target 0:1]\nVendor = V\nProduct = P\n", "1: [Target 0:1] needs a Kind"},
        {"[Target 0:1]\nKind = robot\n", "2: Kind must be disk, tape, worm, cdrom, optical or other, not \"robot\""},
        {"[Target 0:1]\nKind = other\nVendor = V\nProduct = P\n", "1: [Target 0:1] of kind other needs a Type"},
        {"[Target 0:1]\nKind = other\nType = 32\n", "3: Type must be a peripheral device type from 0 to 31, not \"32\""},
        {"[Target 0:1]\nKind = disk\nType = 3\nImage = x\nVendor = V\nProduct = P\n",
         "1: [Target 0:1]: Type belongs to kind other only; a disk has its own"},
        {"[Target 0:1]\nKind = disk\nVendor = V\nProduct = P\n", "1: [Target 0:1] of kind disk needs an Image"},
        {"[Target 0:1]\nKind = other\nType = 3\nImage = x\nVendor = V\nProduct = P\n",
         "1: [Target 0:1]: a target of kind other has no Image"},
        {"[Target 0:1]\nKind = other\nType = 3\nProduct = P\n", "1: [Target 0:1] needs a Vendor and a Product"},
        {"[Target 0:1]\nVendor = NINECHARS\n", "2: Vendor must be at most 8 printable characters, not \"NINECHARS\""},
        {"[Target 0:1]\nRevision = 1.0.0\n", "2: Revision must be at most 4 printable characters, not \"1.0.0\""},
        {"[Target 0:1]\nBlockSize = 500\n", "2: BlockSize must be 512, 1024, 2048 or 4096, not \"500\""},
        {"[Target 0:1]\nBiosDrive = 3\n", "2: BiosDrive must be a hard-disk number from 0x80 to 0xFF, not \"3\""},
        {"[Target 0:1]\nLoadTime = 1s\n", "2: LoadTime is milliseconds from 0 to 600000, not \"1s\""},
        {"[Target 0:1]\nKind = disk\nImage = x\nVendor = V\nProduct = P\nSetmarks = no\n",
         "6: Setmarks, EjectCommand, UnloadEjects and LoadTime belong to tape drives"},
        {"[Target 0:1]\nKind = other\nType = 3\nVendor = V\nProduct = P\n",
         "1: the target is on adapter 0, which the profile does not define"},
        {"[Target 0:1]\nKind = other\nType = 3\nVendor = V\nProduct = P\n[Target 0:1:0]\nKind = other\nType = 3\n"
         "Vendor = V\nProduct = P\n",
         "6: [Target 0:1:0] is the same target as the section on line 1"},
        {"[Drives]\nCD = /x\n", "2: a drive is named by one letter, not \"CD\""},
        {"[Drives]\nC =\n", "2: drive C: needs a host directory"},
        {"[Drivers]\nOptical = E9\n", "2: Optical lists drive letters such as \"E F\", not \"E9\""},
        {"[Drivers]\nFloppy = A\n", "2: unknown key Floppy in [Drivers]"},
        {"[Drivers]\nOpticalVersion = 4.0\n", "2: OpticalVersion must be a version 2.xx or 3.xx, not \"4.0\""},
        {"[Drivers]\nOptical = E\n[Drives]\nE = /x\n", "4: drive E: is already given on line 2"},
    };
    // The profile and the error string are fresh for each case, so nothing left by an earlier
    // failure can satisfy a later check. The case text is printed because the loop gives no other
    // clue to which one failed.
    for (const BadCase& c : cases) {
        pc::Profile p;
        std::string error;
        EXPECT_FALSE(pc::parseProfile(c.text, kPath, p, error)) << c.text;
        EXPECT_EQ(error, std::string(kPath) + ":" + c.message) << c.text;
    }
    const BadCase adapterCases[] = {
        {"[Target 0:7]\nKind = other\nType = 3\nVendor = V\nProduct = P\n",
         "5: the target has id 7, which adapter 0 uses itself"},
    };
    for (const BadCase& c : adapterCases) {
        pc::Profile p;
        std::string error;
        EXPECT_FALSE(pc::parseProfile(a + c.text, kPath, p, error)) << c.text;
        EXPECT_EQ(error, std::string(kPath) + ":" + c.message) << c.text;
    }
}

TEST(Profile, AMissingFileIsReportedByName)
{
    pc::Profile p;
    std::string error;
    // An unreadable file has no line to blame, so the error is the path and the reason without a
    // number.
    EXPECT_FALSE(pc::loadProfile("/nonexistent/pc.ini", p, error));
    EXPECT_EQ(error, "/nonexistent/pc.ini: cannot be read");
}

}  // namespace
