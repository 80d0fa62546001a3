#pragma once
// Directory nodes of the selection tree, loaded lazily from the disk or from the
// current list's catalog, with the counters that say how much of a directory is
// selected and the propagation of tag changes down a subtree and up its ancestors.
#include <cstdint>
#include <memory>
#include <string>

#include "backup/engine/count_pair.h"
#include "backup/engine/file_node.h"
#include "platform/rwtools/rwslist.h"

// The file nodes of one directory in the order they were read.
class FileList : public RWSlistCollectables {
public:
    enum Action : int {
        eDeleteAll = 1,
        eToggleAll = 3,
        eSelectAll = 4,
        eDeselectAll = 5,
        eClearAll = 6,
        eCountSelected = 7,
    };

    FileList() : iterator_(*this) {}
    ~FileList() override;

    void apply(int action);
    CountPair computeSelected();
    FileNode* first();
    FileNode* next();

private:
    RWSlistCollectablesIterator iterator_;
    CountPair selected_;
};

class DirectoryNode : public FileNode {
public:
    explicit DirectoryNode(uint16_t tagBits = 0);
    DirectoryNode(const FileRecordData& data, uint16_t tagBits);
    // Deletes its file list and every directory below it.
    ~DirectoryNode() override;

    int test() override;
    void propagateTag(uint16_t mode) override;
    void select(bool propagate) override;
    void deselect(bool propagate) override;

    uint16_t getDepth() const { return depth_; }
    void setDepth(uint16_t depth) { depth_ = depth; }
    DirectoryNode* getFirstChild() const { return firstChild_; }
    DirectoryNode* getNextSibling() const { return nextSibling_; }
    // Unlinks a child from the sibling chain; the caller deletes it.
    void removeChild(DirectoryNode* child);

    // "C:\DOS\TEMP"; the root gives "C:". A letter of 0 gives the relative path alone.
    std::string getFullPath(char driveLetter) const;
    // "\DOS\TEMP"; empty for the root.
    std::string getRelativePath() const;
    // From the root's name ("C:\"), else the current drive's; 0 when neither has one.
    char getDriveLetter() const;

    int loadChildren(bool fileList);
    int loadFiles();
    bool isLoaded() const { return getFlags(kNodeLoaded) != 0; }
    bool hasSubdirectories();
    uint32_t countSubdirectories();
    uint32_t countFiles();

    int setExpanded() { setFlags(kNodeExpanded, kNodeExpanded); return 1; }
    int setCollapsed() { setFlags(0, kNodeExpanded); return 0; }
    bool isExpanded() const { return getFlags(kNodeExpanded) != 0; }

    // Without a file list the walk refills the current list's scratch node; only one
    // such walk runs at a time.
    FileNode* firstFile();
    FileNode* nextFile();
    FileNode* firstFileOf(const std::string& path);

    uint32_t computeSelectedTotals(uint32_t* bytes);
    uint32_t getSelectedTotals(uint32_t* bytes);
    uint32_t getEntryTotals(uint32_t* bytes) const { return entryTotals_.get(bytes); }
    // Selected files, writing the count of at least partly selected subdirectories.
    uint32_t getSelectionCounts(uint32_t* subdirectories) const { return selectionCounts_.get(subdirectories); }
    void setSelectionCounts(uint32_t files, uint32_t subdirectories) { selectionCounts_.set(files, subdirectories); }

    void updateTagState();
    // 2 release unexpanded scan-only file lists, 4 select, 5 deselect; over the directory,
    // its subtree and its following siblings' subtrees.
    void walkSubtree(int mode);
    void releaseFileList(int mode);
    int createFileList();
    FileList* getFileList() const { return fileList_.get(); }
    bool appendFile(FileNode* file, bool count);
    void addChild(DirectoryNode* child, bool sorted);

private:
    // The directory's DOS path on the current drive.
    std::string searchPath() const;
    uint16_t childTagBits(bool fromCatalog) const;
    uint16_t fileTagBits() const { return getTagState() == 2 ? 2 : 0; }
    int loadChildrenFromDisk(bool fileList);
    int loadChildrenFromCatalog(bool fileList);
    void clearFileTags();
    void visit(int mode);

    uint16_t depth_ = 0;
    DirectoryNode* firstChild_ = nullptr;
    DirectoryNode* nextSibling_ = nullptr;
    std::unique_ptr<FileList> fileList_;
    CountPair selectedTotals_;
    CountPair entryTotals_;
    CountPair selectionCounts_;
};
