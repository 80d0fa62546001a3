// The CD player's hot path: the poll. Every tick reads the Q-channel through a simulated
// real-mode interrupt with the request and its control block copied below 1 MB and back;
// a whole tick also follows the drive and redraws the times.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "cdplayer/cdrom_layer.h"
#include "cdplayer/main_window.h"
#include "cdplayer/player_state.h"
#include "platform/dos/arena.h"
#include "platform/dos/clock.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/interrupts.h"
#include "platform/drivers/cdrom_extensions.h"
#include "platform/host/session.h"
#include "platform/scsibus/cd_image_writer.h"
#include "platform/win/dialog_manager.h"

namespace {

// A drive D: playing a disc of two long tone tracks, and a C: drive for the program.
class BenchPc {
public:
    BenchPc() : dir_(std::filesystem::temp_directory_path() / ("tavik-bench-player-" + std::to_string(::getpid())))
    {
        dos::resetArena();
        dos::resetInterrupts();
        dos::clock().setVirtual(dos::DateTime{});
        std::filesystem::create_directories(dir_ / "c" / "TAVIK");
        dos::drives().mount('C', (dir_ / "c").string(), dos::DriveKind::fixed);
        scsibus::ToneDiscSpec spec;
        spec.tones = {{60, 440}, {60, 550}};
        std::string error;
        const std::string cue = (dir_ / "bench.cue").string();
        scsibus::writeToneDisc(cue, spec, error);
        unit_ = std::make_shared<scsibus::CdromUnit>();
        unit_->insert(cue, error);
        extensions_.addDrive('D', std::make_shared<drivers::CdromDeviceDriver>(unit_, drivers::CdromDriverIdentity{}));
        extensions_.install();
    }
    ~BenchPc()
    {
        dos::drives().unmount('C');
        std::filesystem::remove_all(dir_);
    }

    // Keeps the disc playing, from the start again when it has played through.
    void keepPlaying()
    {
        if (unit_->audioState() != scsibus::AudioState::Playing)
            unit_->play(0, 8000);
    }

private:
    std::filesystem::path dir_;
    std::shared_ptr<scsibus::CdromUnit> unit_;
    drivers::CdromExtensions extensions_;
};

void qChannelThroughTheBridge(benchmark::State& state)
{
    BenchPc pc;
    QChannelInfo q;
    for (auto _ : state) {
        pc.keepPlaying();
        dos::clock().advance(10);
        benchmark::DoNotOptimize(GetQChannelInfo(3, q));
    }
}
BENCHMARK(qChannelThroughTheBridge);

void pollTickWhilePlaying(benchmark::State& state)
{
    host::Session session;
    BenchPc pc;
    win::setMessageBoxHook([](const win::MessageBoxCall&) { return IDOK; });
    ResetPlayerState();
    if (StartPlayer(GetModuleHandle("VINYRA"), 0, const_cast<char*>(""), SW_SHOWNORMAL) != 0) {
        state.SkipWithError("the player did not start");
        return;
    }
    for (auto _ : state) {
        pc.keepPlaying();
        dos::clock().advance(500);
        Poll(MainWindow);
    }
    PostMessage(MainWindow, WM_CLOSE, 0, 0);
    RunPlayer();
}
BENCHMARK(pollTickWhilePlaying);

}  // namespace

BENCHMARK_MAIN();
