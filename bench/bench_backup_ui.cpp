// The file pane filled with a folder of 2000 files, sorted by name and by size, and
// painted; the folder pane expanding a tree of 400 folders.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "backup/engine/directory_node.h"
#include "backup/engine/drive_list.h"
#include "backup/ui/file_list_box.h"
#include "backup/ui/folder_list_box.h"
#include "backup/ui/view_options.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/interrupts.h"
#include "platform/host/session.h"
#include "platform/win/resources.h"

namespace {

// Times the panes against real folders in a temporary directory mounted as drive C:. Panes builds
// the folders, the drive list and the frame window once, and panes() hands that one instance to
// all three benchmarks, so the setup stays outside the timed loops. Each benchmark creates its own
// list box under the shared frame and then repeats a fill, a paint or an expansion.
// ViewOptions::current() is shared as well, so both file pane benchmarks reset it before they set
// what they need.
class Panes {
public:
    Panes()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavik-bench-ui-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(root_ / "MANY");
        // 10007 is prime, so the products give 2000 different names in scattered order: 1 gives
        // F7919.DAT, 2 gives F5831.DAT. Sizes run from 0 to 96 bytes and repeat, so the sort by
        // size meets many ties.
        for (int i = 0; i < 2000; ++i)
            std::ofstream(root_ / "MANY" / ("F" + std::to_string((i * 7919) % 10007) + ".DAT"), std::ios::binary)
                << std::string(static_cast<size_t>(i % 97), 'x');
        for (int a = 0; a < 20; ++a)
            for (int b = 0; b < 20; ++b) std::filesystem::create_directories(root_ / "TREE" / ("A" + std::to_string(a)) / ("B" + std::to_string(b)));
        dos::resetDrives();
        dos::resetInterrupts();
        dos::MountOptions options;
        options.attributes = dos::AttributeStore::sideFile;
        dos::drives().mount('C', root_.string(), dos::DriveKind::fixed, "BENCH", options);
        dos::drives().setCurrentDrive(2);
        // The selection model has to exist before the drive list is built on it; the destructor
        // takes the same steps backwards, frame first, then list, then model.
        initSelectionModel();
        list_ = std::make_unique<DriveList>();
        list_->getCurrentDrive()->loadRoot(false, 0);
        frame_ = std::make_unique<zAppFrame>(nullptr, new zSizer(0, 0, 640, 480), WS_OVERLAPPEDWINDOW, "Bench");
        frame_->show();
    }
    ~Panes()
    {
        frame_.reset();
        list_.reset();
        termSelectionModel();
        dos::resetDrives();
        std::error_code ignored;
        // The error_code overload reports a failed removal instead of throwing, which matters
        // because an exception leaving a destructor ends the program.
        std::filesystem::remove_all(root_, ignored);
    }
    // Walks the root's children in sibling order and returns null when no name matches. It relies
    // on the constructor having loaded the root.
    DirectoryNode* child(const char* name)
    {
        for (DirectoryNode* d = list_->getCurrentDrive()->getRoot()->getFirstChild(); d; d = d->getNextSibling())
            if (d->getName() == name) return d;
        return nullptr;
    }

    // Members are built in declaration order, so the session exists before the app and the frame,
    // and is destroyed after them.
    host::Session session{640, 480};
    zApp app{win::moduleInstance("STOWBY")};
    std::filesystem::path root_ = {};
    std::unique_ptr<DriveList> list_;
    std::unique_ptr<zAppFrame> frame_;
};

Panes& panes()
{
    static Panes p;
    return p;
}

void BM_FileListFillAndSort(benchmark::State& state)
{
    Panes& p = panes();
    ViewOptions::current() = ViewOptions();
    ViewOptions::current().setSortKey(static_cast<uint16_t>(state.range(0)));
    DirectoryNode* many = p.child("MANY");
    FileListBox files(p.list_->getCurrentDrive(), many, p.frame_.get(), new zSizer(0, 0, 600, 400), 300);
    for (auto _ : state) {
        // Setting the same directory again repeats the whole fill with the chosen sort key.
        files.setDirectory(many);
        benchmark::DoNotOptimize(files.count());
    }
    state.SetItemsProcessed(state.iterations() * files.count());
}
BENCHMARK(BM_FileListFillAndSort)->Arg(kSortByName)->Arg(kSortBySize)->Unit(benchmark::kMillisecond);

void BM_FileListPaint(benchmark::State& state)
{
    Panes& p = panes();
    ViewOptions::current() = ViewOptions();
    ViewOptions::current().setAllDetails(true);
    FileListBox files(p.list_->getCurrentDrive(), p.child("MANY"), p.frame_.get(), new zSizer(0, 0, 600, 400), 301);
    ShowWindow(files.hwnd(), SW_SHOW);
    for (auto _ : state) {
        // UpdateWindow paints only when part of the window is invalid, so without this call later
        // passes would time nothing.
        files.invalidate();
        UpdateWindow(files.hwnd());
    }
}
BENCHMARK(BM_FileListPaint)->Unit(benchmark::kMicrosecond);

void BM_FolderExpandAll(benchmark::State& state)
{
    Panes& p = panes();
    FolderListBox folders(p.frame_.get(), new zSizer(0, 0, 300, 400), WS_CHILD, 302, p.list_->getCurrentDrive(),
                          p.list_.get());
    for (auto _ : state) {
        folders.fill();
        folders.expandAll();
        benchmark::DoNotOptimize(folders.count());
    }
    // The count is taken after the last expansion, so the rate is in rows of the expanded tree.
    state.SetItemsProcessed(state.iterations() * folders.count());
}
BENCHMARK(BM_FolderExpandAll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
