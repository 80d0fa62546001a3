// The format DLL on the simulated cartridges: the low-level check, the low-level format, both
// layouts of the high-level format in one or more volumes, the volume table and the texts.
#include "platform/dlls/kalmex/kalmex.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/scsibus/fat_volume.h"
#include "support/cartridge_fat_tools.h"
#include "support/optical_test_pc.h"
#include "tavikdvr.h"

namespace {

using optical_test::OpticalPc;

// Fills a parameter block for one drive. By default it asks for one volume with a single 64 KB FAT
// in the family layout, not the DOS one. All labels are set, whatever the number of volumes, so a
// test can tell by the label which volume a boot sector belongs to.
KFormParams block(char letter, uint16_t volumes = 1, uint16_t dos = 0, uint16_t twoFats = 0, uint16_t fatCode = 3)
{
    KFormParams p;
    p.setDriveLetter(letter);
    p.setFatSizeCode(fatCode);
    p.setNumberOfVolumes(volumes);
    p.setDosMediaFormat(dos);
    p.setTwoFats(twoFats);
    // Eleven characters, the size of a FAT label, and the closing zero.
    char label[12];
    for (uint16_t i = 0; i < KFormParams::kLabels; ++i) {
        std::snprintf(label, sizeof label, "VOLUME_00%02u", i + 1u);
        p.setVolumeLabel(i, label);
    }
    return p;
}

// Reads one raw sector past the file system, so that the tests compare what is really on the
// cartridge.
std::vector<uint8_t> sector(scsibus::OpticalCartridge& c, uint32_t n)
{
    std::vector<uint8_t> bytes(c.sectorSize());
    EXPECT_EQ(c.read(n, bytes.data()), scsibus::SectorResult::Ok) << "sector " << n;
    return bytes;
}

// A fresh machine for each test, with a write-once cartridge in E and a rewritable one in F. Both
// are small, which is why FAT sizes soon matter.
struct KalmexTest : testing::Test {
    OpticalPc pc;
    scsibus::OpticalCartridge& worm() { return *pc.driver('E').cartridge(); }
    scsibus::OpticalCartridge& rewritable() { return *pc.driver('F').cartridge(); }
};

TEST_F(KalmexTest, ALowLevelFormatEmptiesARewritableCartridgeAndTheCheckAsksForOne)
{
    KFormParams p = block('F');
    EXPECT_EQ(KFCHECKLOWFORMAT(&p), 0) << "a cartridge with its boot sector";
    EXPECT_EQ(KFDOLOWFORMAT(0, &p), 0);
    // Even the boot sector is gone, which is what the check below then reports.
    EXPECT_FALSE(rewritable().isWritten(rewritable().initialDataSector()));
    EXPECT_EQ(KFCHECKLOWFORMAT(&p), kKalmexNeedsLowLevel);
    TavikMediaFormat format = 9;
    EXPECT_EQ(ScsiTavikDrive('F').getMediaFormat(format), 0) << "no file system until the high-level format";

    KFormParams w = block('E');
    EXPECT_EQ(KFCHECKLOWFORMAT(&w), 0);
    EXPECT_EQ(KFDOLOWFORMAT(0, &w), kKalmexWriteOnce);
    // No driver answers to Q. The check and the format report this with different codes.
    KFormParams none = block('Q');
    EXPECT_EQ(KFCHECKLOWFORMAT(&none), kKalmexIncompatible);
    EXPECT_EQ(KFDOLOWFORMAT(0, &none), kKalmexNoDrive);
}

TEST_F(KalmexTest, BothLayoutsAreWrittenAndRecognisedByTheDrive)
{
    struct Case {
        uint16_t dos, twoFats;
        const char* oem;
        uint8_t reserved, fats;
        TavikMediaFormat format;
    };
    for (const Case& c : {Case{0, 0, "IBM TVK6", 20, 1, 3}, Case{1, 1, "MSDOS5.0", 1, 2, 4}}) {
        KFormParams p = block('F', 1, c.dos, c.twoFats);
        // The low-level format clears what the previous case wrote, so each layout is recognised
        // by its own boot sector.
        ASSERT_EQ(KFDOLOWFORMAT(0, &p), 0);
        ASSERT_EQ(KFORMAT(0, &p), 0);
        // Offsets used below: 3 for the maker's name, 14 for the reserved sectors, 16 for the
        // number of FATs, 43 for the label and 510 for the signature.
        const std::vector<uint8_t> boot = sector(rewritable(), rewritable().initialDataSector());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(boot.data() + 3), 8), c.oem);
        EXPECT_EQ(boot[14], c.reserved);
        EXPECT_EQ(boot[16], c.fats);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(boot.data() + 43), 11), "VOLUME_0001");
        EXPECT_EQ(boot[510], 0x55);
        // The first FAT begins with the media byte; the root directory holds the volume label.
        const uint32_t fat = rewritable().initialDataSector() + c.reserved;
        EXPECT_EQ(sector(rewritable(), fat)[0], 0xF0);
        // A 64 KB FAT takes 128 sectors of 512 bytes, so the root begins 20 + 128 = 148 sectors
        // after the boot sector in the family layout and 1 + 2 * 128 = 257 in the DOS one.
        const std::vector<uint8_t> root = sector(rewritable(), fat + 128u * c.fats);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(root.data()), 11), "VOLUME_0001");
        EXPECT_EQ(root[11], 0x08);
        // A zero first byte ends the directory, so the label is its only entry.
        EXPECT_EQ(root[32], 0x00);
        TavikMediaFormat format = 0;
        ASSERT_EQ(ScsiTavikDrive('F').getMediaFormat(format), 1);
        EXPECT_EQ(format, c.format);
    }
}

TEST_F(KalmexTest, VolumesAreCountedByTheDriverAndZeroingClearsOldData)
{
    std::vector<uint8_t> old(512, 0x5A);
    const uint32_t data = rewritable().initialDataSector() + 300;
    ASSERT_EQ(rewritable().write(data, old.data()), scsibus::SectorResult::Ok);
    KFormParams p = block('F', 2);
    p.setZeroMedia(1);
    ASSERT_EQ(KFORMAT(0, &p), 0);
    EXPECT_EQ(sector(rewritable(), data), std::vector<uint8_t>(512, 0));
    // The volumes share the data area equally, rounded down: 447 / 2 puts the second boot sector
    // 223 sectors after the first.
    const uint32_t second = rewritable().initialDataSector() + (rewritable().sectorCount() - rewritable().initialDataSector()) / 2;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sector(rewritable(), second).data() + 43), 11), "VOLUME_0002");
    TavikDriverStatus status;
    ASSERT_EQ(ScsiTavikDrive('F').ioctlDriverStatus(status), 1);
    EXPECT_EQ(status.getNumberOfPartitionsOnCartridge(), 2);
}

TEST_F(KalmexTest, AWriteOnceCartridgeGetsItsOriginalCheckpointOnce)
{
    KFormParams p = block('E');
    ASSERT_EQ(KFORMAT(0, &p), 0);
    // Marks are written downwards from the top of the cartridge, so the first new one lies just
    // below the initial mark.
    const uint32_t mark = worm().initialHistoryMarkSector() - 1;
    EXPECT_EQ(worm().lastMarkSector(), mark);
    uint8_t bytes[scsibus::kHistoryMarkLength];
    worm().markAt(mark, bytes);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes), "Tavik/ckp");
    EXPECT_EQ(bytes[26], 0) << "type 0: the original checkpoint";
    EXPECT_EQ(bytes[43], 3) << "written with the driver's version";
    // The checkpoint names the first sector past the system area the blank boot sector lays out.
    scsibus::FatLayout layout;
    ASSERT_TRUE(scsibus::readFatBootSector(sector(worm(), 65).data(), 512, layout));
    // The sector number is stored low byte first in bytes 10 to 13.
    const uint32_t next = static_cast<uint32_t>(bytes[10] | bytes[11] << 8 | bytes[12] << 16 | bytes[13] << 24);
    EXPECT_EQ(next, 65 + layout.systemSectors());
    // The driver must go on writing just where the checkpoint says, or new data would meet the
    // system area or leave a gap.
    EXPECT_EQ(worm().nextAvailable(), next);
    EXPECT_TRUE(worm().isWritten(65 + layout.reserved)) << "the FAT's first sector";
    EXPECT_FALSE(worm().isWritten(next));
    // The sectors cannot be written twice, so a second format has to be refused before it writes
    // anything.
    EXPECT_EQ(KFORMAT(0, &p), kKalmexAlreadyFormatted);
    EXPECT_EQ(KFCHECKLOWFORMAT(&p), kKalmexNoRoom);
    EXPECT_EQ(worm().lastMarkSector(), mark) << "nothing more written";
}

TEST_F(KalmexTest, RefusalsLeaveTheCartridgeAsItWas)
{
    const std::vector<uint8_t> before = sector(rewritable(), rewritable().initialDataSector());
    // Each FAT would take 256 sectors, 512 together. The block itself is valid, so the answer is
    // about size; the two blocks after it are refused for their contents.
    KFormParams big = block('F', 1, 1, 1, 5);
    EXPECT_EQ(KFORMAT(0, &big), kKalmexTooSmall) << "two 128 KB FATs do not fit 447 sectors";
    KFormParams zero = block('F', 0);
    EXPECT_EQ(KFORMAT(0, &zero), kKalmexBadBlock);
    KFormParams odd = block('F', 1, 0, 0, 4);
    EXPECT_EQ(KFORMAT(0, &odd), kKalmexBadBlock);
    ASSERT_TRUE(rewritable().setWriteProtect(0x80));
    KFormParams p = block('F');
    EXPECT_EQ(KFORMAT(0, &p), kKalmexWriteProtected);
    EXPECT_EQ(KFDOLOWFORMAT(0, &p), kKalmexWriteProtected);
    // Protection is lifted again before the final comparison, which shows that no refused call
    // touched the boot sector.
    ASSERT_TRUE(rewritable().setWriteProtect(0));
    EXPECT_EQ(sector(rewritable(), rewritable().initialDataSector()), before);
}

TEST_F(KalmexTest, TheVolumeTableListsEveryCountThatFitsAndEnds)
{
    KFormParams p = block('F');
    KFormVolumeTable table(KFINFO(&p));
    EXPECT_EQ(table.getVolumeCount(0), 1);
    EXPECT_EQ(table.getVolumeSectors(0), 447u);
    EXPECT_EQ(table.getPhysicalPerLogical(0), 1);
    EXPECT_EQ(table.getSectorsPerCluster(0), 1);
    EXPECT_EQ(table.getVolumeCount(1), 2);
    // 447 / 2 rounded down, the same share the format uses.
    EXPECT_EQ(table.getVolumeSectors(1), 223u);
    // 447 / 3 gives 149 sectors; 20 reserved ones and a 128-sector FAT leave a single sector for
    // the root directory and all data.
    EXPECT_EQ(table.getVolumeCount(2), 0) << "a third of the cartridge holds no 64 KB FAT";
    // The search takes a number of volumes and returns its row, counted from 0, or -1 when that
    // number is not offered.
    EXPECT_EQ(table.find(2), 1);
    EXPECT_EQ(table.find(3), -1);
    // A row past the end reads as zero, just like the row that ends the list, so a caller can loop
    // until it meets a zero.
    EXPECT_EQ(table.getVolumeCount(KFormVolumeTable::kEntries), 0);

    KFormParams none = block('Q');
    // A missing drive gives an empty table, not an error.
    EXPECT_EQ(KFormVolumeTable(KFINFO(&none)).getVolumeCount(0), 0);
}

// Adds larger cartridges and has the volumes examined by outside FAT tools, which work on the
// image file and not through the driver.
struct KalmexFatTools : KalmexTest {
    // A blank cartridge of its own under `letter`; the path of its image.
    std::string addCartridge(char letter, scsibus::CartridgeClass kind, uint32_t sectors)
    {
        pc.addDriver(letter, kind, drivers::OpticalDriverIdentity{}, sectors);
        return pc.pc().file(std::string(1, letter) + ".img");
    }
    void expectVolumesPass(char letter, const std::string& image, uint16_t volumes, const char* label)
    {
        test_support::expectVolumesPassFatTools(*pc.driver(letter).cartridge(), image, volumes, label, pc.pc().file(""));
    }
};

TEST_F(KalmexFatTools, EveryVolumePassesTheFatToolsAndTakesNoRoomItDoesNotUse)
{
    // Cartridges of the default size, for 16-bit FATs.
    const std::string big = addCartridge('G', scsibus::CartridgeClass::Rewritable, 65536);
    const std::string bigWorm = addCartridge('H', scsibus::CartridgeClass::Worm, 65536);
    const std::string wormInVolumes = addCartridge('I', scsibus::CartridgeClass::Worm, 65536);
    // A rewritable one has a blank boot sector with a FAT for each of its 16,339 clusters,
    // and a geometry; a write-once one has nothing written, so that the format lays it out.
    const std::vector<uint8_t> blankBoot = sector(*pc.driver('G').cartridge(), 65);
    // 64 sectors hold 64 * 512 / 2 = 16,384 entries of 16 bits, enough for the 16,339 clusters and
    // the two entries at the start that belong to no cluster. 63 sectors would hold 16,128, too
    // few.
    EXPECT_EQ(blankBoot[22] | blankBoot[23] << 8, 64);
    EXPECT_EQ(blankBoot[24], 32);
    EXPECT_EQ(blankBoot[26], 64);
    EXPECT_FALSE(pc.driver('H').cartridge()->isWritten(65));

    struct Case {
        const char* what;
        char letter;
        std::string image;
        KFormParams block;
    };
    // F is formatted twice, so its second case also shows that a new layout replaces an older one.
    // The write-once cartridges appear once each, since they cannot be formatted again.
    const Case cases[] = {
        {"family layout, 12-bit FAT", 'F', pc.pc().file("rw.img"), block('F')},
        {"DOS layout, two 4 KB FATs, two volumes", 'F', pc.pc().file("rw.img"), block('F', 2, 1, 1, 6)},
        {"three volumes of 16-bit FATs", 'G', big, block('G', 3)},
        {"write-once, the family layout", 'E', pc.pc().file("worm.img"), block('E')},
        {"write-once, 16-bit FAT", 'H', bigWorm, block('H')},
        {"write-once, four volumes of 16-bit FATs", 'I', wormInVolumes, block('I', 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The format takes a pointer it may write through, and the cases are const, so it gets a
        // copy.
        KFormParams p = c.block;
        ASSERT_EQ(KFORMAT(0, &p), 0);
        expectVolumesPass(c.letter, c.image, p.getNumberOfVolumes(), "is VOLUME_0001");
    }
    // Sectors never written take no room on the host.
    struct stat st {};
    ASSERT_EQ(::stat(big.c_str(), &st), 0);
    // The host counts blocks of 512 bytes whatever its own block size. The image is nominally
    // 65,536 * 512 bytes, or 32 MB, so staying below 1 MB shows that it is sparse even after three
    // volumes were formatted.
    EXPECT_LT(uint64_t(st.st_blocks) * 512, 1024u * 1024u);
}

// Blank write-once cartridges were once made with a boot sector over their whole data area.
// On a WORM cartridge that sector stands: the cartridge takes the one volume it lays out, and
// none when its FAT maps too few clusters; an erasable WORM cartridge writes it again.
TEST_F(KalmexFatTools, AWormCartridgeHoldingABootSectorTakesTheOneVolumeItDescribes)
{
    struct Case {
        const char* what;
        scsibus::CartridgeClass kind;
        // A FAT of 8 sectors holds 8 * 512 / 2 = 2048 entries, far fewer than the clusters of a
        // cartridge this size.
        uint16_t sectorsPerFat;   // 0: as many as its clusters need
        uint16_t volumes;         // of the table and of the format
        uint16_t result;
        // Null where the format is refused, as no volume is examined then. The standing boot
        // sector of the first case cannot be rewritten, so the label from the block does not get
        // into it.
        const char* label;
    };
    const Case cases[] = {
        {"a FAT for every cluster", scsibus::CartridgeClass::Worm, 0, 1, 0, "has no label"},
        {"too small a FAT", scsibus::CartridgeClass::Worm, 8, 16, kKalmexAlreadyFormatted, nullptr},
        {"erasable", scsibus::CartridgeClass::ErasableWorm, 0, 16, 0, "is VOLUME_0001"},
    };
    char letter = 'G';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string image = addCartridge(letter, c.kind, 65536);
        scsibus::OpticalCartridge& cartridge = *pc.driver(letter).cartridge();
        OpticalPc::writeEarlierBlankBootSector(cartridge, c.sectorsPerFat);
        KFormParams p = block(letter, c.volumes);
        KFormVolumeTable table(KFINFO(&p));
        // Row n stands for n + 1 volumes, so 16 volumes are found in row 15, and the row after it
        // must be empty.
        EXPECT_EQ(table.find(c.volumes), c.volumes - 1);
        EXPECT_EQ(table.getVolumeCount(c.volumes), 0);
        if (c.volumes == 1) {
            EXPECT_EQ(table.getVolumeSectors(0), 65536u - 65u) << "the volume the boot sector lays out";
            EXPECT_EQ(table.getSectorsPerCluster(0), 4);
            // The refused format runs first, on the same cartridge that the accepted one then
            // uses. It must therefore leave both the marks and the next free sector alone; 66 is
            // the one right after the boot sector.
            KFormParams two = block(letter, 2);
            EXPECT_EQ(KFORMAT(0, &two), kKalmexOneVolume);
            EXPECT_EQ(cartridge.lastMarkSector(), cartridge.initialHistoryMarkSector()) << "nothing written";
            EXPECT_EQ(cartridge.nextAvailable(), 66u);
        }
        ASSERT_EQ(KFORMAT(0, &p), c.result);
        if (c.result == 0)
            expectVolumesPass(letter, image, c.volumes, c.label);
        else
            EXPECT_FALSE(cartridge.isWritten(65 + 20)) << "no FAT written";
        // Each case needs a cartridge of its own, because a write-once one keeps what the case
        // before wrote.
        ++letter;
    }
    char text[256];
    KFERRMSG(kKalmexOneVolume, text, sizeof text);
    EXPECT_STREQ(text, "The write-once cartridge already holds a boot sector, so it takes one volume only.");
}

TEST(KalmexText, MessagesAreCutToTheBufferAndAlwaysEnd)
{
    char text[256];
    KFERRMSG(kKalmexWriteProtected, text, sizeof text);
    EXPECT_STREQ(text, "The cartridge is write protected.");
    // A code without a text of its own still gives a message, with the number in decimal: 0x77 is
    // 119.
    KFERRMSG(0x77, text, sizeof text);
    EXPECT_STREQ(text, "Format error 119.");
    char small[8];
    // Leaves no zero byte in the buffer, so the one that ends the text must come from the call.
    std::memset(small, 'x', sizeof small);
    KFERRMSG(kKalmexWriteProtected, small, sizeof small);
    // Seven characters and the closing zero fill the eight bytes.
    EXPECT_STREQ(small, "The car");
    // With size 0 not even the closing zero may be written, so the T of the previous call is still
    // there.
    KFERRMSG(kKalmexWriteProtected, small, 0);
    EXPECT_EQ(small[0], 'T');
}

}  // namespace
