// Optical-drive driver requests as the tools program sends them: a block in conventional
// memory, Busgate, INT 21h 4405h, the driver's answer from the cartridge image.
#include "tavikdvr.h"

#include "platform/dos/arena.h"
#include "platform/dos/interrupts.h"
#include "platform/drivers/optical_driver.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// A rewritable cartridge under E: with 16 sectors written from logical sector 0.
class BenchDrive {
public:
    BenchDrive()
        : dir_(std::filesystem::temp_directory_path() / ("tavik-bench-optical-" + std::to_string(::getpid())))
    {
        // Both benchmarks run in one process, so the DOS state left by the one before is cleared
        // before this drive's driver is made.
        dos::resetArena();
        dos::resetInterrupts();
        std::filesystem::create_directories(dir_);
        const std::string path = (dir_ / "bench.img").string();
        std::string error;
        scsibus::OpticalCartridge::create(path, scsibus::CartridgeClass::Rewritable, 4096, 512, error);
        // The fixture and the driver share this cartridge, which opens the image file just
        // created.
        cartridge_ = std::make_shared<scsibus::OpticalCartridge>();
        cartridge_->open(path, error);
        driver_ = std::make_unique<drivers::OpticalDriver>('E', cartridge_, drivers::OpticalDriverIdentity{});
    }
    ~BenchDrive()
    {
        // The driver goes before the directory that holds its cartridge's image; cartridge_ itself
        // is released only after this body.
        driver_.reset();
        std::filesystem::remove_all(dir_);
    }

private:
    std::filesystem::path dir_;
    std::shared_ptr<scsibus::OpticalCartridge> cartridge_;
    std::unique_ptr<drivers::OpticalDriver> driver_;
};

void readSixteenLogicalSectors(benchmark::State& state)
{
    BenchDrive bench;
    TavikDriver driver('E');
    IoctlErr err;
    // 16 * 512 = 8192 bytes. The buffer is made after bench, whose constructor resets the arena.
    ScsiData buffer(16 * 512, eConventionalMemory);
    std::memset(buffer.getDataPointer(), 0x5A, buffer.getLength());
    // The write takes the same 1 and 16 as the timed read, so the loop reads back the 0x5A bytes
    // put there here.
    driver.ioctlWriteLogicalSectors(1, 16, buffer, err);
    for (auto _ : state)
        benchmark::DoNotOptimize(driver.ioctlReadLogicalSectors(1, 16, buffer, err));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 16 * 512);
}
BENCHMARK(readSixteenLogicalSectors);

// The letter must match the one BenchDrive gives its driver. One status object is reused for all
// turns, and no byte count is set, so the result is the time per call.
void driverStatus(benchmark::State& state)
{
    BenchDrive bench;
    TavikDriver driver('E');
    TavikDriverStatus status;
    for (auto _ : state)
        benchmark::DoNotOptimize(driver.ioctlDriverStatus(status));
}
BENCHMARK(driverStatus);

}  // namespace
BENCHMARK_MAIN();
