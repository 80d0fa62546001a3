// The tape device's hot paths: a file's data packed into frames with parity and written, and
// read back frame by frame with the parity check, in the 4096-byte pieces the engine moves.
#include "backup/engine/media_info.h"
#include "backup/engine/tape_device.h"

#include "support/sim_pc.h"
#include "support/temp_dos_drive.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The text starts right after the parenthesis so that the first line is not blank. Target 0:2 must
// match the device's address in Bench, and the image name the file given to SimPc.
constexpr char kTapePc[] = R"([ASPI]
Manager = Bench ASPI

[Adapter 0]
Name = RV-BENCH

[Target 0:2]
Kind = tape
Vendor = TAVIK
Product = SIM TAPE
Image = tape.tap
)";

constexpr uint32_t kPiece = 4096;
constexpr uint32_t kFileBytes = 4u * 1024 * 1024;

// The members are built in declaration order before the constructor body runs, so the simulated PC
// exists before the device that is addressed on it.
struct Bench {
    Bench()
    {
        // Vendor and product are padded to 8 and 16 characters, the widths of the SCSI INQUIRY
        // fields, and name the tape in kTapePc.
        drive.writeHostFile("TAPEDRV.DAT", "1\"TAVIK   SIM TAPE        \"0\n");
        TapeDevice::setDriveTablePath("C:\\TAPEDRV.DAT");
        TapeDevice::allocTransferBuffer();
        // The device takes over the media info, so the setters below work on its own copy through
        // the reference.
        device.exchangeMediaInfo(std::make_unique<MediaInfo>());
        MediaInfo& media = *device.getMediaInfo();
        media.setTapeName("BENCH");
        media.setSetName("SET");
        media.setEccFlag(1);
        media.setVolumeNumber(1);
        media.setSetVolume(1);
        media.setSetDateTime(0x2A6F, 0x1000);
        device.prepareNewSet();
    }
    ~Bench() { TapeDevice::freeTransferBuffer(); }

    // A set holding one file of kFileBytes.
    void writeSet()
    {
        device.openSet(2, 0);
        device.writeSetStart();
        FileRecordData record;
        record.setName("BENCH.BIN");
        record.setSize(kFileBytes);
        device.writeFile(record);
        uint32_t written = 0;
        // 1024 pieces of 4096 bytes add up to exactly the size announced in the record.
        for (uint32_t at = 0; at < kFileBytes; at += kPiece)
            device.writeData(data.data(), kPiece, &written);
        device.writeSetEnd();
        device.finishSet();
        device.closeSet(1, 0);
    }

    test_support::TempDosDrive drive;
    test_support::SimPc pc{kTapePc, {{"tape.tap", 256u * 1024 * 1024, 0x13}}};
    TapeDevice device{0, 2, 0};
    std::vector<uint8_t> data = std::vector<uint8_t>(kPiece, 0x5A);
};

void writeParityFrames(benchmark::State& state)
{
    Bench bench;
    for (auto _ : state) {
        state.PauseTiming();
        // Each set needs its own preparation, which is kept out of the timing.
        bench.device.prepareNewSet();
        state.ResumeTiming();
        bench.writeSet();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kFileBytes});
}
BENCHMARK(writeParityFrames)->Unit(benchmark::kMillisecond);

void readParityFrames(benchmark::State& state)
{
    Bench bench;
    // One set is written before timing; every turn opens it again and reads it from the start.
    bench.writeSet();
    std::vector<uint8_t> piece(kPiece);
    for (auto _ : state) {
        bench.device.openSet(0, 0);
        // Steps over the file's record, which writeSet put ahead of the data.
        bench.device.skipRecord();
        uint32_t got = 0;
        for (uint32_t at = 0; at < kFileBytes; at += kPiece)
            bench.device.readData(piece.data(), kPiece, &got);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kFileBytes});
}
BENCHMARK(readParityFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
