/*
 * Checks that FrameParity fills the two parity blocks of a tape frame correctly and uses them to
 * repair up to one damaged byte in each column, a column being the bytes at the same offset in all
 * blocks. The tests build a frame, encode its parity in place, flip bytes, run eccCheck and then
 * eccCorrect, and compare the result with the frame as written. The parameterised tests run once
 * for each supported kernel, and the last test holds the kernels to the byte-table results, byte
 * for byte.
 */
#include "backup/engine/frame_parity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// P1 follows the data blocks directly and P2 follows P1. With 30 data blocks of 512 bytes they
// begin at 15360 and 15872, and the frame ends with P2 at 16384.
constexpr uint32_t kP1 = kParityDataBlocks * kParityBlockSize;
constexpr uint32_t kP2 = kP1 + kParityBlockSize;

using Frame = std::vector<uint8_t>;

// Kernels that the processor cannot run are left out here, so the tests built from this list never
// call them.
std::vector<ParityKernel> supportedKernels() {
    std::vector<ParityKernel> kernels;
    for (ParityKernel k : {ParityKernel::eReference, ParityKernel::eSsse3, ParityKernel::eAvx2})
        if (isParityKernelSupported(k)) kernels.push_back(k);
    return kernels;
}

// Uses EXPECT because a gtest ASSERT needs a function returning void, and this one returns the
// object.
FrameParity tapeParity(ParityKernel kernel) {
    FrameParity parity(kernel);
    EXPECT_EQ(parity.eccInit(kParityBlockSize, kParityDataBlocks, kParitySearchLimit), 1);
    return parity;
}

Frame randomFrame(std::mt19937& rng) {
    Frame frame(kParityFrameSize);
    for (uint8_t& b : frame) b = static_cast<uint8_t>(rng());
    return frame;
}

// A failed ASSERT leaves only this helper; the calling test goes on.
void encode(const FrameParity& parity, Frame& frame) {
    ASSERT_EQ(parity.eccEncode(frame.data(), frame.data() + kP1, frame.data() + kP2), 1);
}

// Runs the read path: check, and correction when the check finds damage.
int checkAndCorrect(const FrameParity& parity, Frame& frame) {
    // The order matters: eccCheck writes into the frame, leaving the syndrome of each column where
    // P2 was, and eccCorrect runs on that state. An intact frame returns early without a
    // correction.
    if (parity.eccCheck(frame.data()) == 1) return 1;
    return parity.eccCorrect(frame.data(), frame.data() + kP1, frame.data() + kP2);
}

// The end is exclusive. Callers pass kP2, which covers the data and P1 but leaves out P2, since
// the check has overwritten it with syndromes.
bool sameThrough(const Frame& a, const Frame& b, uint32_t end) {
    return std::memcmp(a.data(), b.data(), end) == 0;
}

TEST(FrameParityTables, FollowFromRowZeroByTheStepTable) {
    const ParityTables& t = parityTables();
    EXPECT_EQ(t.step[0x00], 0x00);
    EXPECT_EQ(t.step[0x01], 0xC3);
    EXPECT_EQ(t.step[0x45], 0xE1);
    EXPECT_EQ(t.step[0xFE], 0x7F);
    // Weights combine by XOR, so the eight single-bit entries settle the whole row. 0xC0 is bits 7
    // and 6, hence 0xB4 ^ 0x5A below.
    const uint8_t rowZeroBits[8] = {0x44, 0x88, 0x97, 0xA9, 0xD5, 0x2D, 0x5A, 0xB4};
    for (int bit = 0; bit < 8; ++bit) EXPECT_EQ(t.weight[0][1 << bit], rowZeroBits[bit]);
    EXPECT_EQ(t.weight[0][0xC0], 0xB4 ^ 0x5A);
    // The values fit the rule weight[r + 1][x] = step[weight[r][x] ^ x]: here step[0x44 ^ 0x01] =
    // step[0x45] = 0xE1. Row 31 follows from row 30 in the same way, as step[x ^ x] = step[0] = 0.
    EXPECT_EQ(t.weight[1][1], 0xE1);
    // Row 30 weighs an error in P1 as itself and row 31 one in P2 as nothing, which is why the
    // search reaching 32 blocks can also name a damaged parity byte.
    for (uint32_t x = 0; x < 256; ++x) {
        EXPECT_EQ(t.weight[30][x], x);
        EXPECT_EQ(t.weight[31][x], 0);
    }
    // A weight can also be put together from the two halves of the byte: 0x5A takes entry 10 of
    // the low table and entry 5 of the high one.
    for (uint32_t r = 0; r < kParityWeightRows; ++r)
        for (uint32_t x = 0; x < 256; ++x)
            ASSERT_EQ(t.weight[r][x], t.weightLow[r][x & 15] ^ t.weightHigh[r][x >> 4])
                << "row " << r << " byte " << x;
}

TEST(FrameParityGeometry, RefusesBlocksOutsideTheFrame) {
    FrameParity parity;
    Frame frame(kParityFrameSize);
    // Until an eccInit has succeeded, encoding and checking return 0.
    EXPECT_EQ(parity.eccEncode(frame.data(), frame.data() + kP1, frame.data() + kP2), 0);
    EXPECT_EQ(parity.eccCheck(frame.data()), 0);
    EXPECT_EQ(parity.eccInit(1024, 15, 16), 0);  // P2 would start at 16384
    EXPECT_EQ(parity.eccInit(1024, 30, 32), 0);
    // 31 data blocks and two parity blocks make 33 * 512 = 16896 bytes, more than the frame holds.
    // The next case fits the frame but searches one block beyond the 32 there are.
    EXPECT_EQ(parity.eccInit(512, 31, 32), 0);
    EXPECT_EQ(parity.eccInit(512, 30, 33), 0);
    EXPECT_EQ(parity.eccInit(0, 30, 32), 0);
    // Refused calls leave the object unusable, yet a later valid eccInit still succeeds.
    EXPECT_EQ(parity.eccEncode(frame.data(), frame.data() + kP1, frame.data() + kP2), 0);
    EXPECT_EQ(parity.eccInit(512, 30, 32), 1);
    EXPECT_EQ(parity.eccEncode(frame.data(), frame.data() + kP1, frame.data() + kP2), 1);
}

class FrameParityKernel : public ::testing::TestWithParam<ParityKernel> {};

TEST_P(FrameParityKernel, ZeroFrameHasZeroParityAndIsIntact) {
    const FrameParity parity = tapeParity(GetParam());
    // The 0xEE filler stays in the parity area, so the test passes only if encode really writes
    // every byte of P1 and P2.
    Frame frame(kParityFrameSize, 0xEE);
    std::fill(frame.begin(), frame.begin() + kP1, 0);
    encode(parity, frame);
    EXPECT_EQ(frame, Frame(kParityFrameSize, 0));
    EXPECT_EQ(parity.eccCheck(frame.data()), 1);
}

TEST_P(FrameParityKernel, KnownFrameGivesKnownParity) {
    const FrameParity parity = tapeParity(GetParam());
    Frame frame(kParityFrameSize);
    for (uint32_t k = 0; k < kParityDataBlocks; ++k)
        for (uint32_t j = 0; j < kParityBlockSize; ++j)
            frame[k * kParityBlockSize + j] = static_cast<uint8_t>(k * 37 + j * 11 + 5);
    encode(parity, frame);
    // P2 covers P1 as well as the data: in column 0 the 30 data bytes XOR to 0x7B, and 0x7B ^ 0xD6
    // gives the 0xAD expected first in P2.
    const uint8_t p1[8] = {0xD6, 0xD0, 0x2F, 0xE4, 0x03, 0x9A, 0xCA, 0x4C};
    const uint8_t p2[8] = {0xAD, 0x7D, 0xA8, 0xB9, 0x48, 0xBF, 0xF5, 0x69};
    EXPECT_EQ(std::memcmp(frame.data() + kP1, p1, 8), 0);
    EXPECT_EQ(std::memcmp(frame.data() + kP2, p2, 8), 0);
    EXPECT_EQ(frame[kP1 + 511], 0x8F);
    EXPECT_EQ(frame[kP2 + 511], 0xAA);
    EXPECT_EQ(parity.eccCheck(frame.data()), 1);
}

TEST_P(FrameParityKernel, OneFlippedByteIsFoundAndRestored) {
    const FrameParity parity = tapeParity(GetParam());
    std::mt19937 rng(7);
    Frame frame = randomFrame(rng);
    encode(parity, frame);
    const Frame written = frame;
    frame[7 * kParityBlockSize + 100] ^= 0x5A;
    EXPECT_EQ(parity.eccCheck(frame.data()), 0);
    EXPECT_EQ(frame[kP2 + 100], 0x5A);  // the syndrome is the error
    EXPECT_EQ(parity.eccCorrect(frame.data(), frame.data() + kP1, frame.data() + kP2), 1);
    EXPECT_TRUE(sameThrough(frame, written, kP2));
}

TEST_P(FrameParityKernel, TwoBytesInOneColumnAreRefusedInTwoColumnsRepaired) {
    const FrameParity parity = tapeParity(GetParam());
    std::mt19937 rng(11);
    Frame written = randomFrame(rng);
    encode(parity, written);

    Frame frame = written;
    // Both errors fall in column 200, so the P2 syndrome is 0x10 ^ 0x01 = 0x11, which belongs to
    // neither block. No single-byte error explains the column and the correction is refused.
    frame[3 * kParityBlockSize + 200] ^= 0x10;
    frame[20 * kParityBlockSize + 200] ^= 0x01;
    const Frame damaged = frame;
    EXPECT_EQ(checkAndCorrect(parity, frame), 0);
    // A refused correction must leave the data and P1 just as they were before the check.
    EXPECT_TRUE(sameThrough(frame, damaged, kP2));

    frame = written;
    frame[3 * kParityBlockSize + 200] ^= 0x10;
    // One column further on, the same error is alone in its column, so both can be repaired.
    frame[20 * kParityBlockSize + 201] ^= 0x01;
    EXPECT_EQ(checkAndCorrect(parity, frame), 1);
    EXPECT_TRUE(sameThrough(frame, written, kP2));
}

// Every (block, error) pair of the 32 blocks, P1 and P2 included, spread over the columns of a
// run of random frames, each frame damaged in every column at once.
TEST_P(FrameParityKernel, EveryOneBytePerColumnDamageIsRepaired) {
    const FrameParity parity = tapeParity(GetParam());
    std::mt19937 rng(1996);
    // 32 blocks times 255 nonzero errors make 8160 pairs, which take 16 frames of 512 columns.
    constexpr uint32_t kPairs = kParitySearchLimit * 255;
    for (uint32_t first = 0; first < kPairs; first += kParityBlockSize) {
        Frame frame = randomFrame(rng);
        encode(parity, frame);
        const Frame written = frame;
        for (uint32_t j = 0; j < kParityBlockSize; ++j) {
            // The last frame starts at pair 7680 and wraps to pairs 0 to 31 for its final columns.
            // Pair 254 is error 255 in block 0 and pair 255 is error 1 in block 1; adding 1 keeps
            // the error from being zero, which would be no damage.
            const uint32_t pair = (first + j) % kPairs;
            frame[(pair / 255) * kParityBlockSize + j] ^= static_cast<uint8_t>(pair % 255 + 1);
        }
        ASSERT_EQ(checkAndCorrect(parity, frame), 1) << "pairs from " << first;
        ASSERT_TRUE(sameThrough(frame, written, kP2)) << "pairs from " << first;
    }
}

// gtest needs names that are unique and made of letters, digits or underscores, so each kernel
// gets a plain word.
INSTANTIATE_TEST_SUITE_P(Kernels, FrameParityKernel, ::testing::ValuesIn(supportedKernels()),
                         [](const ::testing::TestParamInfo<ParityKernel>& info) {
                             switch (info.param) {
                             case ParityKernel::eSsse3:
                                 return std::string("Ssse3");
                             case ParityKernel::eAvx2:
                                 return std::string("Avx2");
                             case ParityKernel::eReference:
                                 break;
                             }
                             return std::string("Reference");
                         });

// The vector forms against the byte-table form, on random frames with random damage (a few
// bytes, mostly repairable, or many, mostly refused), also for geometries whose columns do not
// fill whole vectors.
TEST(FrameParityKernels, MatchTheByteTableFormOnEveryPath) {
    struct Geometry {
        uint32_t blockSize, dataBlocks, searchLimit;
    };
    std::mt19937 rng(4137);
    // 100 and 77 leave 4 and 13 bytes over after whole vectors of 16 or 32 bytes. The search limit
    // is the data blocks plus both parity blocks.
    for (const Geometry g : {Geometry{512, 30, 32}, Geometry{100, 10, 12}, Geometry{77, 29, 31}}) {
        FrameParity reference(ParityKernel::eReference);
        ASSERT_EQ(reference.eccInit(g.blockSize, g.dataBlocks, g.searchLimit), 1);
        const uint32_t p1 = g.dataBlocks * g.blockSize;
        const uint32_t p2 = p1 + g.blockSize;
        for (ParityKernel kernel : supportedKernels()) {
            FrameParity parity(kernel);
            ASSERT_EQ(parity.eccInit(g.blockSize, g.dataBlocks, g.searchLimit), 1);
            for (int round = 0; round < 8; ++round) {
                Frame want = randomFrame(rng);
                Frame got = want;
                ASSERT_EQ(reference.eccEncode(want.data(), want.data() + p1, want.data() + p2), 1);
                ASSERT_EQ(parity.eccEncode(got.data(), got.data() + p1, got.data() + p2), 1);
                // Comparing whole frames also catches writes past the parity blocks, as the
                // smaller geometries leave random bytes there.
                ASSERT_EQ(got, want);
                const uint32_t hits = rng() % (round % 2 == 0 ? 24 : 3 * g.blockSize);
                for (uint32_t n = 0; n < hits; ++n)
                    want[(rng() % (g.dataBlocks + 2)) * g.blockSize + rng() % g.blockSize] ^=
                        static_cast<uint8_t>(rng());
                // Copied after the damage is done, so both objects start from the same bytes. The
                // comparison after the check then covers the syndromes too.
                got = want;
                ASSERT_EQ(parity.eccCheck(got.data()), reference.eccCheck(want.data()));
                ASSERT_EQ(got, want);
                ASSERT_EQ(parity.eccCorrect(got.data(), got.data() + p1, got.data() + p2),
                          reference.eccCorrect(want.data(), want.data() + p1, want.data() + p2));
                ASSERT_EQ(got, want);
            }
        }
    }
}

}  // namespace
