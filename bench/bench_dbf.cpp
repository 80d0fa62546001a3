// The title database's two round trips on a database of 500 discs of 12 tracks: loading a
// disc's titles (open, seek the disc, seek and walk its tracks, close) and saving them
// back (the same records rewritten, indexes written at the close).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/dbf/dbf_table.h"
#include "support/temp_dos_drive.h"

namespace {

// Measures loading and saving one disc's titles in a pair of dBASE tables linked by an
// eight-character key. Database writes both tables and their indexes to a temporary DOS drive
// before the timing starts. Each timed pass then opens the tables anew through open(), finds the
// disc by key, and reads or rewrites its tracks. The track rows of a disc are appended together,
// and the save depends on that when it steps through record numbers.
constexpr unsigned kDiscs = 500;
constexpr unsigned kTracks = 12;

// Pads with spaces to the full width of the key fields. Disc 250 gives 0x9000000 + 1979750 =
// 0x91E3566, which is seven digits, so its key is " 91E3566" with a leading space; a seek needs
// that same padding.
std::string hex8(unsigned long v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%8lX", v);
    return text;
}

const dbf::FieldSpec kDisc[] = {
    {"SIGNATURE", 'C', 8, 0}, {"TRACKS", 'N', 3, 0}, {"TOTAL", 'C', 8, 0}, {"ARTIST", 'C', 40, 0}, {"DISK", 'C', 40, 0}};
const dbf::FieldSpec kTrack[] = {{"KEY", 'C', 8, 0},   {"TRACK", 'N', 3, 0},  {"MODE", 'C', 3, 0},
                                 {"START", 'C', 8, 0}, {"LENGTH", 'C', 8, 0}, {"NAME", 'C', 40, 0}};

struct Database {
    Database()
    {
        dbf::Table discs, tracks;
        discs.create("C:\\DVINYRA.DBF", kDisc);
        tracks.create("C:\\TVINYRA.DBF", kTrack);
        for (unsigned d = 0; d < kDiscs; ++d) {
            const std::string key = hex8(0x9000000u + d * 7919u);
            discs.appendBlank();
            discs.assignText("SIGNATURE", key);
            discs.assignText("ARTIST", "Artist Title");
            for (unsigned t = 1; t <= kTracks; ++t) {
                tracks.appendBlank();
                tracks.assignText("KEY", key);
                tracks.assignNumber("TRACK", t);
                tracks.assignText("MODE", " 2");
                tracks.assignText("NAME", "Track Title");
            }
        }
        // The indexes are built after all rows are in. Signatures differ from disc to disc, while
        // twelve track rows share each KEY, hence the different last argument.
        discs.createIndex("C:\\DVINYRA.NDX", "SIGNATURE", true);
        tracks.createIndex("C:\\TVINYRA.NDX", "KEY", false);
    }
    // Although declared last, this member is initialised before the constructor body runs, so the
    // drive is there when the tables are created.
    test_support::TempDosDrive drive;
};

void open(dbf::Table& discs, dbf::Table& tracks)
{
    discs.open("C:\\DVINYRA.DBF");
    discs.openIndex("C:\\DVINYRA.NDX");
    tracks.open("C:\\TVINYRA.DBF");
    tracks.openIndex("C:\\TVINYRA.NDX");
}

void BM_LoadDisc(benchmark::State& state)
{
    Database db;
    const std::string key = hex8(0x9000000u + 250 * 7919u);
    for (auto _ : state) {
        dbf::Table discs, tracks;
        open(discs, tracks);
        std::string text;
        double mode = 0;
        if (discs.seek(key) == dbf::Status::ok) discs.getText("ARTIST", text);
        unsigned found = 0;
        // Nothing here compares KEY, so the limit of kTracks is what keeps the walk from running
        // on into the next disc's rows.
        for (dbf::Status s = tracks.seek(key); s == dbf::Status::ok && found < kTracks; s = tracks.skip(), ++found) {
            tracks.getNumber("MODE", mode);
            tracks.getText("NAME", text);
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_LoadDisc)->Unit(benchmark::kMicrosecond);

void BM_SaveDisc(benchmark::State& state)
{
    Database db;
    const std::string key = hex8(0x9000000u + 250 * 7919u);
    for (auto _ : state) {
        dbf::Table discs, tracks;
        open(discs, tracks);
        discs.seek(key);
        discs.assignText("DISK", "Disk Title");
        tracks.seek(key);
        // The seek gives the record number of the disc's first track, and the other eleven follow
        // it directly. With dBASE numbering from 1, disc 250 starts at 250 * 12 + 1 = 3001 and
        // ends at 3012.
        const uint32_t first = tracks.recNo();
        for (unsigned t = 0; t < kTracks; ++t) {
            tracks.go(first + t);
            tracks.assignText("NAME", "Renamed");
        }
        // Closing inside the loop keeps the cost of writing the indexes in the measured time.
        tracks.close();
        discs.close();
    }
}
BENCHMARK(BM_SaveDisc)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
