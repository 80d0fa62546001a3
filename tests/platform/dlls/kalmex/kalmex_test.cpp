// The format DLL on the simulated cartridges: the low-level check, the low-level format, both
// layouts of the high-level format in one or more volumes, the volume table and the texts.
#include "platform/dlls/kalmex/kalmex.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/scsibus/fat_volume.h"
#include "support/optical_test_pc.h"
#include "tavikdvr.h"

namespace {

using optical_test::OpticalPc;

KFormParams block(char letter, uint16_t volumes = 1, uint16_t dos = 0, uint16_t twoFats = 0, uint16_t fatCode = 3)
{
    KFormParams p;
    p.setDriveLetter(letter);
    p.setFatSizeCode(fatCode);
    p.setNumberOfVolumes(volumes);
    p.setDosMediaFormat(dos);
    p.setTwoFats(twoFats);
    char label[12];
    for (uint16_t i = 0; i < KFormParams::kLabels; ++i) {
        std::snprintf(label, sizeof label, "VOLUME_00%02u", i + 1u);
        p.setVolumeLabel(i, label);
    }
    return p;
}

std::vector<uint8_t> sector(scsibus::OpticalCartridge& c, uint32_t n)
{
    std::vector<uint8_t> bytes(c.sectorSize());
    EXPECT_EQ(c.read(n, bytes.data()), scsibus::SectorResult::Ok) << "sector " << n;
    return bytes;
}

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
    EXPECT_FALSE(rewritable().isWritten(rewritable().initialDataSector()));
    EXPECT_EQ(KFCHECKLOWFORMAT(&p), kKalmexNeedsLowLevel);
    TavikMediaFormat format = 9;
    EXPECT_EQ(ScsiTavikDrive('F').getMediaFormat(format), 0) << "no file system until the high-level format";

    KFormParams w = block('E');
    EXPECT_EQ(KFCHECKLOWFORMAT(&w), 0);
    EXPECT_EQ(KFDOLOWFORMAT(0, &w), kKalmexWriteOnce);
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
        ASSERT_EQ(KFDOLOWFORMAT(0, &p), 0);
        ASSERT_EQ(KFORMAT(0, &p), 0);
        const std::vector<uint8_t> boot = sector(rewritable(), rewritable().initialDataSector());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(boot.data() + 3), 8), c.oem);
        EXPECT_EQ(boot[14], c.reserved);
        EXPECT_EQ(boot[16], c.fats);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(boot.data() + 43), 11), "VOLUME_0001");
        EXPECT_EQ(boot[510], 0x55);
        // The first FAT begins with the media byte; the root directory holds the volume label.
        const uint32_t fat = rewritable().initialDataSector() + c.reserved;
        EXPECT_EQ(sector(rewritable(), fat)[0], 0xF0);
        const std::vector<uint8_t> root = sector(rewritable(), fat + 128u * c.fats);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(root.data()), 11), "VOLUME_0001");
        EXPECT_EQ(root[11], 0x08);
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
    const uint32_t next = static_cast<uint32_t>(bytes[10] | bytes[11] << 8 | bytes[12] << 16 | bytes[13] << 24);
    EXPECT_EQ(next, 65 + layout.systemSectors());
    EXPECT_EQ(worm().nextAvailable(), next);
    EXPECT_TRUE(worm().isWritten(65 + layout.reserved)) << "the FAT's first sector";
    EXPECT_FALSE(worm().isWritten(next));
    EXPECT_EQ(KFORMAT(0, &p), kKalmexAlreadyFormatted);
    EXPECT_EQ(KFCHECKLOWFORMAT(&p), kKalmexNoRoom);
    EXPECT_EQ(worm().lastMarkSector(), mark) << "nothing more written";
}

TEST_F(KalmexTest, RefusalsLeaveTheCartridgeAsItWas)
{
    const std::vector<uint8_t> before = sector(rewritable(), rewritable().initialDataSector());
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
    EXPECT_EQ(table.getVolumeSectors(1), 223u);
    EXPECT_EQ(table.getVolumeCount(2), 0) << "a third of the cartridge holds no 64 KB FAT";
    EXPECT_EQ(table.find(2), 1);
    EXPECT_EQ(table.find(3), -1);
    EXPECT_EQ(table.getVolumeCount(KFormVolumeTable::kEntries), 0);

    KFormParams none = block('Q');
    EXPECT_EQ(KFormVolumeTable(KFINFO(&none)).getVolumeCount(0), 0);
}

// What other FAT tools make of a volume: fsck.fat's and mdir's verdicts and mdir's listing.
struct ToolVerdict {
    int fsck = -1;
    int mdir = -1;
    std::string fsckOutput;
    std::string listing;
};

ToolVerdict checkWithFatTools(const std::string& image, const scsibus::OpticalCartridge& c, uint32_t start,
                              uint32_t sectors, const std::string& dir)
{
    const uint64_t offset = scsibus::kCartridgeHeaderLength + (c.sectorCount() + 511u) / 512u * 512u +
                            uint64_t{start} * c.sectorSize();
    std::ifstream in(image, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::vector<char> bytes(uint64_t{sectors} * c.sectorSize());
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const std::string volume = dir + "/volume.img";
    std::ofstream(volume, std::ios::binary | std::ios::trunc).write(bytes.data(), in.gcount());
    const std::string listing = dir + "/mdir.txt";
    ToolVerdict v;
    v.fsck = std::system(("fsck.fat -n '" + volume + "' > '" + listing + "' 2>&1").c_str());
    std::ifstream checked(listing);
    v.fsckOutput.assign(std::istreambuf_iterator<char>(checked), {});
    v.mdir = std::system(("mdir -i '" + image + "@@" + std::to_string(offset) + "' :: > '" +
                          listing + "' 2>&1").c_str());
    std::ifstream text(listing);
    v.listing.assign(std::istreambuf_iterator<char>(text), {});
    return v;
}

TEST_F(KalmexTest, EveryVolumePassesTheFatToolsAndTakesNoRoomItDoesNotUse)
{
    // A rewritable cartridge of the default size, for 16-bit FATs.
    std::string error;
    const std::string big = pc.pc().file("big.img");
    ASSERT_TRUE(scsibus::OpticalCartridge::create(big, scsibus::CartridgeClass::Rewritable, 65536, 512, error)) << error;
    auto bigCartridge = std::make_shared<scsibus::OpticalCartridge>();
    ASSERT_TRUE(bigCartridge->open(big, error)) << error;
    drivers::opticalSystem().addDriver('G', bigCartridge, drivers::OpticalDriverIdentity{});
    // A write-once one of the same size, as the default PC's.
    const std::string bigWorm = pc.pc().file("bigworm.img");
    ASSERT_TRUE(scsibus::OpticalCartridge::create(bigWorm, scsibus::CartridgeClass::Worm, 65536, 512, error)) << error;
    auto bigWormCartridge = std::make_shared<scsibus::OpticalCartridge>();
    ASSERT_TRUE(bigWormCartridge->open(bigWorm, error)) << error;
    drivers::opticalSystem().addDriver('H', bigWormCartridge, drivers::OpticalDriverIdentity{});
    // Its blank boot sector has a FAT for each of its 16,339 clusters, and a geometry.
    const std::vector<uint8_t> blankBoot = sector(*bigCartridge, bigCartridge->initialDataSector());
    EXPECT_EQ(blankBoot[22] | blankBoot[23] << 8, 64);
    EXPECT_EQ(blankBoot[24], 32);
    EXPECT_EQ(blankBoot[26], 64);

    struct Case {
        const char* what;
        char letter;
        std::string image;
        KFormParams block;
        const char* label;   // in mdir's listing
    };
    const Case cases[] = {
        {"family layout, 12-bit FAT", 'F', pc.pc().file("rw.img"), block('F'), "is VOLUME_0001"},
        {"DOS layout, two 4 KB FATs, two volumes", 'F', pc.pc().file("rw.img"), block('F', 2, 1, 1, 6), "is VOLUME_0001"},
        {"three volumes of 16-bit FATs", 'G', big, block('G', 3), "is VOLUME_0001"},
        {"write-once, the family layout", 'E', pc.pc().file("worm.img"), block('E'), "has no label"},
        {"write-once, 16-bit FAT", 'H', bigWorm, block('H'), "has no label"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KFormParams p = c.block;
        ASSERT_EQ(KFORMAT(0, &p), 0);
        scsibus::OpticalCartridge& cartridge = *pc.driver(c.letter).cartridge();
        const uint16_t volumes = p.getNumberOfVolumes();
        const uint32_t each = (cartridge.sectorCount() - cartridge.initialDataSector()) / volumes;
        for (uint16_t i = 0; i < volumes; ++i) {
            const ToolVerdict v = checkWithFatTools(c.image, cartridge, cartridge.initialDataSector() + i * each, each,
                                                    pc.pc().file(""));
            EXPECT_EQ(v.fsck, 0) << "volume " << i << ": " << v.fsckOutput;
            EXPECT_EQ(v.mdir, 0) << v.listing;
            if (i == 0) {
                EXPECT_NE(v.listing.find(c.label), std::string::npos) << v.listing;
            }
        }
    }
    // Sectors never written take no room on the host.
    struct stat st {};
    ASSERT_EQ(::stat(big.c_str(), &st), 0);
    EXPECT_LT(uint64_t(st.st_blocks) * 512, 1024u * 1024u);
}

TEST(KalmexText, MessagesAreCutToTheBufferAndAlwaysEnd)
{
    char text[256];
    KFERRMSG(kKalmexWriteProtected, text, sizeof text);
    EXPECT_STREQ(text, "The cartridge is write protected.");
    KFERRMSG(0x77, text, sizeof text);
    EXPECT_STREQ(text, "Format error 119.");
    char small[8];
    std::memset(small, 'x', sizeof small);
    KFERRMSG(kKalmexWriteProtected, small, sizeof small);
    EXPECT_STREQ(small, "The car");
    KFERRMSG(kKalmexWriteProtected, small, 0);
    EXPECT_EQ(small[0], 'T');
}

}  // namespace
