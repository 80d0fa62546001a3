#pragma once
// A dBASE III .NDX index on one character field: 512-byte blocks, block 0 the header
// (root block, block count, key length, keys per block, key type, key record size, the
// unique mark and the key expression), the others B-tree nodes. A node holds an entry
// count and entries of left-child block, record number and key; a leaf's children are 0,
// an inner node has one more child than keys and stores record number 0. The entries
// are kept in memory in (key, record) order and the file is rewritten from them, so it
// is always a balanced tree other dBASE tools can walk.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/dbf_status.h"

namespace dbf {

constexpr size_t kBlockSize = 512;

// Header offsets.
constexpr size_t kNdxRoot = 0;
constexpr size_t kNdxBlocks = 4;
constexpr size_t kNdxKeyLength = 12;
constexpr size_t kNdxKeysPerBlock = 14;
constexpr size_t kNdxKeyType = 16;   // 0 character
constexpr size_t kNdxKeyRecordSize = 18;
constexpr size_t kNdxUnique = 23;
constexpr size_t kNdxExpression = 24;
constexpr size_t kNdxMaxExpression = 220;

// Node offsets.
constexpr size_t kNodeCount = 0;
constexpr size_t kNodeEntries = 4;
constexpr size_t kEntryChild = 0;
constexpr size_t kEntryRecord = 4;
constexpr size_t kEntryKey = 8;

struct IndexEntry {
    std::string key;
    uint32_t record = 0;
};

class Index {
public:
    Index() = default;
    ~Index();
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

    // Writes a new index file (replacing one of that name) from `entries`, which need not be sorted.
    Status create(const std::string& path, const std::string& expression, uint16_t keyLength, bool unique,
                  std::vector<IndexEntry> entries, std::string& why);
    // Reads an index file; record numbers above `recordCount` make it corrupt.
    Status open(const std::string& path, uint32_t recordCount, std::string& why);
    // Replaces every entry and rewrites the file.
    Status rebuild(std::vector<IndexEntry> entries, std::string& why);
    Status close();

    // Moves a record's key; false when a unique index already held the new key (the record is then left out).
    bool replace(std::string_view oldKey, std::string_view newKey, uint32_t record);
    bool insert(std::string_view key, uint32_t record);
    Status write(std::string& why);   // when something changed since the last write

    // The position of the first entry not less than (key, record); a key shorter than the
    // index's matches as a prefix.
    size_t lowerBound(std::string_view key, uint32_t record) const;
    const std::vector<IndexEntry>& entries() const { return entries_; }

    const std::string& path() const { return path_; }
    const std::string& expression() const { return expression_; }
    uint16_t keyLength() const { return keyLength_; }
    bool unique() const { return unique_; }

    // The whole file as bytes, header block first.
    std::vector<uint8_t> image() const;

private:
    uint16_t keyRecordSize() const { return static_cast<uint16_t>((keyLength_ + 8 + 3) / 4 * 4); }
    uint16_t keysPerBlock() const { return static_cast<uint16_t>((kBlockSize - 8) / keyRecordSize()); }
    void sortEntries();
    bool readNode(const std::vector<uint8_t>& file, uint32_t block, int depth, std::vector<bool>& seen,
                  std::string& why);

    std::string path_;
    int handle_ = -1;
    std::string expression_;
    uint16_t keyLength_ = 0;
    bool unique_ = false;
    bool dirty_ = false;
    std::vector<IndexEntry> entries_;
};

}  // namespace dbf
