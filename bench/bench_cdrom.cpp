// CD-ROM device-driver requests as the tools program and the CD player send them: a request
// block in conventional memory, Busgate, INT 2Fh 1510h, the driver's answer from the disc image.
#include "cdioctl.h"

#include "platform/dos/arena.h"
#include "platform/dos/clock.h"
#include "platform/dos/interrupts.h"
#include "platform/drivers/cdrom_extensions.h"
#include "platform/scsibus/cd_image_writer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

// A drive D: on a disc of a 200-sector data track and two tone tracks.
class BenchDrive {
public:
    BenchDrive() : dir_(std::filesystem::temp_directory_path() / ("tavik-bench-cd-" + std::to_string(::getpid())))
    {
        dos::resetArena();
        dos::resetInterrupts();
        dos::clock().setVirtual(dos::DateTime{});
        std::filesystem::create_directories(dir_);
        scsibus::ToneDiscSpec spec;
        spec.dataSectors = 200;
        spec.tones = {{4, 440}, {4, 550}};
        std::string error;
        std::string cue = (dir_ / "bench.cue").string();
        scsibus::writeToneDisc(cue, spec, error);
        unit_ = std::make_shared<scsibus::CdromUnit>();
        unit_->insert(cue, error);
        extensions_.addDrive('D', std::make_shared<drivers::CdromDeviceDriver>(unit_, drivers::CdromDriverIdentity{}));
        extensions_.install();
    }
    ~BenchDrive() { std::filesystem::remove_all(dir_); }

    scsibus::CdromUnit& unit() { return *unit_; }

private:
    std::filesystem::path dir_;
    std::shared_ptr<scsibus::CdromUnit> unit_;
    drivers::CdromExtensions extensions_;
};

void qChannelWhilePlaying(benchmark::State& state)
{
    BenchDrive bench;
    ScsiCdromDrive drive('D', 0, 0, 0);
    HsgAddress start(200u);
    drive.ioctlPlayAudio(start, 600);
    CdromQChannelData q;
    for (auto _ : state) {
        dos::clock().advance(10);
        benchmark::DoNotOptimize(drive.ioctlQChannelInfo(q));
        if (bench.unit().audioState() != scsibus::AudioState::Playing)
            drive.ioctlPlayAudio(start, 600);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(qChannelWhilePlaying);

void readLong16Sectors(benchmark::State& state)
{
    BenchDrive bench;
    ScsiCdromDrive drive('D', 0, 0, 0);
    ScsiData buffer(16 * 2048, eConventionalMemory);
    HsgAddress start(16u);
    for (auto _ : state)
        benchmark::DoNotOptimize(drive.ioctlReadLong(start, 16, buffer, 0, 0, 0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 16 * 2048);
}
BENCHMARK(readLong16Sectors);

}  // namespace

BENCHMARK_MAIN();
