#pragma once
// Decides for every file the user has neither tagged nor untagged whether it belongs
// to the selection: archive bit, excluded attributes, a window of dates and a list of
// 8.3 wildcard patterns used as an include or an exclude list.
#include <cstdint>

#include "platform/rwtools/rwslist.h"

class FileNode;
class FileRecordData;

class SelectionCriteria {
public:
    static constexpr uint16_t kDefaultAfterDate = 33;       // 1 January 1980
    static constexpr uint16_t kDefaultBeforeDate = 61343;   // 31 December 2099

    SelectionCriteria();
    SelectionCriteria(const SelectionCriteria& other);
    SelectionCriteria& operator=(const SelectionCriteria&) = delete;
    ~SelectionCriteria();

    void setArchiveOnly(uint16_t flag);
    uint16_t getArchiveOnly() const { return archiveOnly_; }

    void setExcludeReadOnly(uint16_t flag) { setMaskBit(0x01, flag); }
    void setExcludeHidden(uint16_t flag) { setMaskBit(0x02, flag); }
    void setExcludeSystem(uint16_t flag) { setMaskBit(0x04, flag); }
    void setExcludeArchive(uint16_t flag) { setMaskBit(0x20, flag); }
    uint16_t getExcludeReadOnly() const { return maskBit(0x01); }
    uint16_t getExcludeHidden() const { return maskBit(0x02); }
    uint16_t getExcludeSystem() const { return maskBit(0x04); }
    uint16_t getExcludeArchive() const { return maskBit(0x20); }

    // Triples are (years since 1980, month, day).
    void setAfterDate(uint16_t years, uint16_t month, uint16_t day);
    void setBeforeDate(uint16_t years, uint16_t month, uint16_t day);
    uint16_t getAfterDate(uint16_t* years, uint16_t* month, uint16_t* day) const;
    uint16_t getBeforeDate(uint16_t* years, uint16_t* month, uint16_t* day) const;
    void setAfterDateWord(uint16_t date);
    void setBeforeDateWord(uint16_t date);

    int addPattern(const char* text);
    void removePattern(const char* text);
    const char* firstPattern();
    const char* nextPattern();

    void setExcludeMode(uint16_t flag);
    uint16_t getExcludeMode() const { return excludeMode_; }
    void setChanged(uint16_t flag) { changed_ = flag; }
    bool isChanged() const { return changed_ != 0; }

    bool isActive() const;

    // The file test of a file node: its tag state (0 criteria, 1 tagged, 2 untagged),
    // its record and its parent directory's tag state. 0 not selected, 1 selected,
    // 3 excluded by the criteria.
    int test(uint16_t tagState, const FileRecordData& file, uint16_t parentTagState) const;
    // The same for a node of the selection tree, with its parent directory's tag state.
    int test(const FileNode& node) const;

    // The wildcard match of a pattern against an upper-case file name.
    static bool matches(const char* pattern, const char* name);

private:
    void setMaskBit(uint8_t bit, uint16_t flag);
    uint16_t maskBit(uint8_t bit) const { return (excludedMask_ & bit) ? 1 : 0; }

    uint16_t archiveOnly_ = 0;
    uint8_t excludedMask_ = 0;
    uint16_t afterDate_ = kDefaultAfterDate;
    uint16_t beforeDate_ = kDefaultBeforeDate;
    RWSlistCollectables* patterns_;
    RWSlistCollectablesIterator* patternIterator_ = nullptr;
    uint16_t changed_ = 0;
    uint16_t excludeMode_ = 0;
};
