#pragma once
// The file list's columns and order: sort key, reverse flag and the four detail columns.
#include <cstdint>

class FileNode;

constexpr uint16_t kSortByName = 0, kSortByType = 1, kSortBySize = 2, kSortByDate = 3;
constexpr int kDetailDate = 0, kDetailTime = 1, kDetailSize = 2, kDetailAttributes = 3;

// Column widths in pixels.
constexpr int kNameColumnWidth = 110, kSizeColumnWidth = 80, kDateColumnWidth = 80, kTimeColumnWidth = 60,
              kAttributesColumnWidth = 30;

class ViewOptions {
public:
    ViewOptions();

    uint16_t getSortKey() const { return sortKey; }
    void setSortKey(uint16_t key);
    bool isReversed() const { return reverse != 0; }
    void toggleReverse();

    bool getDetail(int which) const;
    void setDetail(int which, bool on);
    void setAllDetails(bool on);
    bool anyDetails() const;
    bool allDetails() const;

    // Negative, 0 or positive as a comes before, with or after b in the list.
    int compare(const FileNode& a, const FileNode& b) const;
    int getDetailsWidth() const;

    // The program's one instance.
    static ViewOptions& current();

private:
    using Compare = int (*)(const FileNode&, const FileNode&);

    uint16_t sortKey = kSortByName;
    uint8_t reverse = 0;
    uint8_t details[4] = {};
    int16_t sign = 1;
    Compare comparison;
};
