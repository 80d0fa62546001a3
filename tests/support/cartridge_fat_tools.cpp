/*
 * Runs fsck.fat and mdir on volumes inside a cartridge image and keeps their results and printed
 * text. The volume check cuts the data area into equal runs, reads each boot sector through the
 * cartridge object, then passes the run to the tool check, which works on the image file itself.
 * The scratch files are reused from volume to volume.
 */
#include "support/cartridge_fat_tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/scsibus/fat_volume.h"

namespace test_support {

namespace {

// A file that cannot be opened gives an empty string.
std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

FatToolVerdict checkWithFatTools(const std::string& image, const scsibus::OpticalCartridge& c, uint32_t start,
                                 uint32_t sectors, const std::string& dir)
{
    // Sector data starts after the header and an area as long as the sector count rounded up to
    // 512 bytes: 1000 sectors take 1024 bytes there. The start is widened first so that the
    // product cannot overflow 32 bits.
    const uint64_t offset = scsibus::kCartridgeHeaderLength + (c.sectorCount() + 511u) / 512u * 512u +
                            uint64_t{start} * c.sectorSize();
    std::ifstream in(image, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::vector<char> bytes(uint64_t{sectors} * c.sectorSize());
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const std::string volume = dir + "/volume.img";
    // Writes just the bytes that were read, should the image end early. The temporary stream
    // closes at the end of the statement, so the copy is complete before fsck.fat opens it.
    std::ofstream(volume, std::ios::binary | std::ios::trunc).write(bytes.data(), in.gcount());
    const std::string output = dir + "/fat_tool.txt";
    FatToolVerdict v;
    v.fsck = std::system(("fsck.fat -n '" + volume + "' > '" + output + "' 2>&1").c_str());
    v.fsckOutput = fileText(output);
    // This truncates the same output file, so the fsck.fat text must have been read by now.
    v.mdir = std::system(("mdir -i '" + image + "@@" + std::to_string(offset) + "' :: > '" + output + "' 2>&1").c_str());
    v.listing = fileText(output);
    return v;
}

void expectVolumesPassFatTools(scsibus::OpticalCartridge& c, const std::string& image, uint16_t volumes,
                               const std::string& label, const std::string& dir)
{
    // Sectors left by the division belong to no run: 1000 in 3 volumes gives 333 each and leaves
    // one over. The number of volumes must not be zero.
    const uint32_t each = (c.sectorCount() - c.initialDataSector()) / volumes;
    for (uint16_t i = 0; i < volumes; ++i) {
        SCOPED_TRACE("volume " + std::to_string(i + 1));
        const uint32_t start = c.initialDataSector() + i * each;
        std::vector<uint8_t> boot(c.sectorSize());
        scsibus::FatLayout layout;
        ASSERT_EQ(c.read(start, boot.data()), scsibus::SectorResult::Ok);
        ASSERT_TRUE(scsibus::readFatBootSector(boot.data(), c.sectorSize(), layout));
        EXPECT_LE(layout.sectors, each);
        const FatToolVerdict v = checkWithFatTools(image, c, start, each, dir);
        EXPECT_EQ(v.fsck, 0) << v.fsckOutput;
        EXPECT_EQ(v.mdir, 0) << v.listing;
        if (i == 0) {
            EXPECT_NE(v.listing.find(label), std::string::npos) << v.listing;
        }
    }
}

}  // namespace test_support
