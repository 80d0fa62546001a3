#pragma once
// A C: drive on a temporary directory, the clock on a fixed day, and the player's two
// field lists.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/dbf/dbf_table.h"
#include "support/temp_dos_drive.h"
#include "support/virtual_clock.h"

namespace dbf_test {

inline const std::array<dbf::FieldSpec, 5> kDiscFields{{
    {"SIGNATURE", 'C', 8, 0},
    {"TRACKS", 'N', 3, 0},
    {"TOTAL", 'C', 8, 0},
    {"ARTIST", 'C', 40, 0},
    {"DISK", 'C', 40, 0},
}};

inline const std::array<dbf::FieldSpec, 6> kTrackFields{{
    {"KEY", 'C', 8, 0},
    {"TRACK", 'N', 3, 0},
    {"MODE", 'C', 3, 0},
    {"START", 'C', 8, 0},
    {"LENGTH", 'C', 8, 0},
    {"NAME", 'C', 40, 0},
}};

inline std::string hex8(unsigned long v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%8lX", v);
    return text;
}

class DbfTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::setVirtualClock(1994, 5, 17, 10, 30); }

    // A track file of `keys` x `tracks` records appended in a scrambled key order.
    void fillTracks(dbf::Table& t, unsigned keys, unsigned tracks)
    {
        for (unsigned i = 0; i < keys; ++i) {
            const unsigned k = (i * 7919u) % keys;
            for (unsigned n = 1; n <= tracks; ++n) {
                ASSERT_EQ(t.appendBlank(), dbf::Status::ok);
                ASSERT_EQ(t.assignText("KEY", hex8(0x10000u + k * 0x35u)), dbf::Status::ok);
                ASSERT_EQ(t.assignNumber("TRACK", n), dbf::Status::ok);
            }
        }
        ASSERT_EQ(t.flush(), dbf::Status::ok);
    }

    test_support::TempDosDrive drive;
};

}  // namespace dbf_test
