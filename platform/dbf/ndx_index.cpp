/*
 * Keeps an index in memory as one vector of key and record pairs, sorted by key and then by
 * record, and converts between that vector and the block tree on disk. Opening reads the file
 * whole, checks its header and walks the tree, gathering the leaf entries into the vector. Lookups
 * are binary searches and changes edit the vector and mark it dirty, so neither touches the disk.
 * Writing lays out a complete new tree from the vector instead of patching blocks, and closing
 * writes first if changes are pending.
 */
#include "platform/dbf/ndx_index.h"

#include <algorithm>
#include <cstring>

#include "platform/dbf/dbf_io.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/le_bytes.h"

namespace dbf {

namespace {

constexpr int kMaxDepth = 16;
constexpr uint16_t kMaxKeyLength = 100;

// Keys compare as unsigned bytes, and equal keys fall back to the record number: ("ADAMS", 7)
// comes before ("ADAMS", 9). lowerBound searches by this same order, so the two must change
// together.
bool entryLess(const IndexEntry& a, const IndexEntry& b)
{
    if (int c = a.key.compare(b.key); c != 0) return c < 0;
    return a.record < b.record;
}

bool readWholeFile(int handle, std::vector<uint8_t>& out)
{
    const int64_t size = dos::filelength(handle);
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    return readAt(handle, 0, out.data(), out.size());
}

}  // namespace

// Pending changes are still written here, but the status is lost; a caller that must know whether
// the write succeeded calls close itself.
Index::~Index() { close(); }

// The handle is released even when the write fails, and the write's status is what the caller
// gets. Closing an index that is not open returns ok.
Status Index::close()
{
    if (handle_ < 0) return Status::ok;
    std::string ignored;
    const Status s = write(ignored);
    dos::close(handle_);
    handle_ = -1;
    return s;
}

void Index::sortEntries() { std::sort(entries_.begin(), entries_.end(), entryLess); }

// The index open before is closed ahead of the argument checks, so a refused call still leaves
// this object closed. The key length, expression and unique flag must be set before rebuild,
// because the image it writes is laid out from them.
Status Index::create(const std::string& path, const std::string& expression, uint16_t keyLength, bool unique,
                     std::vector<IndexEntry> entries, std::string& why)
{
    close();
    if (keyLength == 0 || keyLength > kMaxKeyLength || expression.empty() || expression.size() > kNdxMaxExpression) {
        why = path + ": keys are 1 to 100 bytes on an expression of at most 220 characters";
        return Status::badField;
    }
    handle_ = dos::sopen(path, dos::oRdWr | dos::oBinary | dos::oCreat | dos::oTrunc, dos::shDenyWR);
    if (handle_ < 0) {
        why = path + ": cannot create the index file";
        return Status::createFailed;
    }
    path_ = path;
    expression_ = expression;
    keyLength_ = keyLength;
    unique_ = unique;
    return rebuild(std::move(entries), why);
}

Status Index::rebuild(std::vector<IndexEntry> entries, std::string& why)
{
    entries_ = std::move(entries);
    sortEntries();
    // Sorting has put equal keys side by side with the lowest record first, so a unique index
    // keeps the lowest record for each key.
    if (unique_)
        entries_.erase(std::unique(entries_.begin(), entries_.end(),
                                   [](const IndexEntry& a, const IndexEntry& b) { return a.key == b.key; }),
                       entries_.end());
    dirty_ = true;
    return write(why);
}

// The new handle stays local until every check has passed; a refusal closes it and leaves the
// index closed.
Status Index::open(const std::string& path, uint32_t recordCount, std::string& why)
{
    close();
    const int handle = dos::sopen(path, dos::oRdWr | dos::oBinary, dos::shDenyWR);
    if (handle < 0) {
        why = path + ": cannot open the index file";
        return Status::openFailed;
    }
    std::vector<uint8_t> file;
    const bool read = readWholeFile(handle, file);
    auto refuse = [&](const std::string& reason) {
        dos::close(handle);
        why = path + ": " + reason;
        entries_.clear();
        return Status::corrupt;
    };
    if (!read) {
        dos::close(handle);
        why = path + ": cannot read the index file";
        return Status::readFailed;
    }
    // Two full blocks guarantee that the fixed header reads below stay inside the buffer.
    if (file.size() < 2 * kBlockSize) return refuse("shorter than a header and a root block");
    const uint8_t* h = file.data();
    // Stored before the other checks because readNode cuts keys out of the blocks by this length.
    keyLength_ = dos::leWord(h + kNdxKeyLength);
    if (keyLength_ == 0 || keyLength_ > kMaxKeyLength) return refuse("key length " + std::to_string(keyLength_) + " is impossible");
    if (dos::leWord(h + kNdxKeyType) != 0) return refuse("only character keys are supported");
    if (dos::leWord(h + kNdxKeyRecordSize) != keyRecordSize()) return refuse("key record size does not match the key length");
    const uint16_t perBlock = dos::leWord(h + kNdxKeysPerBlock);
    if (perBlock == 0 || kNodeEntries + size_t{perBlock} * keyRecordSize() > kBlockSize)
        return refuse("keys per block " + std::to_string(perBlock) + " do not fit a block");
    const uint8_t* e = h + kNdxExpression;
    // The search stops at the end of the header block, so an unterminated expression cannot run on
    // into the nodes.
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(e, 0, kBlockSize - kNdxExpression));
    if (end == nullptr) return refuse("the key expression has no end");
    std::string expression(reinterpret_cast<const char*>(e), static_cast<size_t>(end - e));
    while (!expression.empty() && expression.back() == ' ') expression.pop_back();
    while (!expression.empty() && expression.front() == ' ') expression.erase(0, 1);
    if (expression.empty()) return refuse("the key expression is empty");
    expression_ = expression;
    unique_ = h[kNdxUnique] != 0;

    entries_.clear();
    // The division rounds down, so a partial block at the end of the file has no slot here and
    // readNode refuses any pointer to it.
    std::vector<bool> seen(file.size() / kBlockSize, false);
    std::string reason;
    if (!readNode(file, dos::leDword(h + kNdxRoot), 0, seen, reason)) return refuse(reason);
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].record == 0 || entries_[i].record > recordCount)
            return refuse("record " + std::to_string(entries_[i].record) + " is not in the data file");
        // Only keys are compared, so equal keys may arrive with their records in any order; the
        // sort below then puts them in the record order that lowerBound relies on.
        if (i > 0 && entries_[i].key < entries_[i - 1].key) return refuse("keys out of order");
    }
    sortEntries();
    handle_ = handle;
    path_ = path;
    dirty_ = false;
    return Status::ok;
}

// Appends the entries below a block in tree order, depth first. Only leaves supply entries; the
// keys in inner nodes are not read. On failure, entries already gathered stay in the vector, and
// open clears them.
bool Index::readNode(const std::vector<uint8_t>& file, uint32_t block, int depth, std::vector<bool>& seen,
                     std::string& why)
{
    if (block == 0 || block >= seen.size()) {
        why = "block " + std::to_string(block) + " lies outside the file";
        return false;
    }
    // A block may be visited once, which stops cycles and shared subtrees, and the depth limit
    // bounds the recursion.
    if (seen[block] || depth > kMaxDepth) {
        why = "block " + std::to_string(block) + " is reached twice";
        return false;
    }
    seen[block] = true;
    const uint8_t* node = file.data() + size_t{block} * kBlockSize;
    const uint32_t count = dos::leDword(node + kNodeCount);
    const size_t rs = keyRecordSize();
    // The first slot decides the kind of node: a zero child means a leaf. An inner node has one
    // more child than keys, so a count of 3 means 4 slots there.
    const bool leaf = dos::leDword(node + kNodeEntries + kEntryChild) == 0;
    const size_t slots = leaf ? count : size_t{count} + 1;
    // Testing the count alone first keeps the multiplication from overflowing on an absurd value.
    if (count > kBlockSize || kNodeEntries + slots * rs > kBlockSize) {
        why = "block " + std::to_string(block) + " claims " + std::to_string(count) + " keys";
        return false;
    }
    for (size_t i = 0; i < slots; ++i) {
        const uint8_t* entry = node + kNodeEntries + i * rs;
        const uint32_t child = dos::leDword(entry + kEntryChild);
        if (leaf) {
            if (child != 0) {
                why = "leaf block " + std::to_string(block) + " has a child";
                return false;
            }
            entries_.push_back(
                IndexEntry{std::string(reinterpret_cast<const char*>(entry + kEntryKey), keyLength_), dos::leDword(entry + kEntryRecord)});
        } else if (!readNode(file, child, depth + 1, seen, why)) {
            return false;
        }
    }
    return true;
}

// Builds the tree bottom up: leaves first, then levels of parents until a single block remains,
// which becomes the root.
std::vector<uint8_t> Index::image() const
{
    struct Node {
        uint32_t block;
        const IndexEntry* last;   // the greatest entry below it; null for an empty leaf
    };
    const size_t perBlock = keysPerBlock();
    const size_t rs = keyRecordSize();
    std::vector<uint8_t> file(kBlockSize, 0);
    // Growing the file may move its buffer, so node pointers are taken only after the call and not
    // kept across the next one.
    auto newBlock = [&file]() {
        file.resize(file.size() + kBlockSize, 0);
        return static_cast<uint32_t>(file.size() / kBlockSize - 1);
    };
    // A key shorter than the key length is followed by the block's zero bytes, and readNode will
    // return it with those zeros included.
    auto putKey = [this](uint8_t* entry, const std::string& key) {
        std::memcpy(entry + kEntryKey, key.data(), std::min<size_t>(key.size(), keyLength_));
    };

    // Leaves, filled evenly.
    std::vector<Node> level;
    // An empty index still gets one empty leaf, since open needs a root block.
    const size_t leaves = std::max<size_t>(1, (entries_.size() + perBlock - 1) / perBlock);
    size_t next = 0;
    for (size_t l = 0; l < leaves; ++l) {
        // Dividing what remains by the leaves that remain spreads entries evenly: 10 entries at 4
        // per block make 3 leaves of 3, 3 and 4.
        const size_t take = (entries_.size() - next) / (leaves - l);
        const uint32_t block = newBlock();
        uint8_t* node = file.data() + size_t{block} * kBlockSize;
        dos::putLeDword(node + kNodeCount, static_cast<uint32_t>(take));
        for (size_t i = 0; i < take; ++i) {
            uint8_t* entry = node + kNodeEntries + i * rs;
            dos::putLeDword(entry + kEntryRecord, entries_[next + i].record);
            putKey(entry, entries_[next + i].key);
        }
        next += take;
        level.push_back(Node{block, take > 0 ? &entries_[next - 1] : nullptr});
    }
    // Inner levels: up to perBlock children, each but the last with its greatest key.
    while (level.size() > 1) {
        std::vector<Node> upper;
        // With 4 children per block, 9 leaves get 3 parents, and those get one root.
        const size_t nodes = (level.size() + perBlock - 1) / perBlock;
        size_t at = 0;
        for (size_t n = 0; n < nodes; ++n) {
            const size_t take = (level.size() - at) / (nodes - n);
            const uint32_t block = newBlock();
            uint8_t* node = file.data() + size_t{block} * kBlockSize;
            // The count is of keys, one fewer than the children, which is how readNode interprets
            // it.
            dos::putLeDword(node + kNodeCount, static_cast<uint32_t>(take - 1));
            for (size_t i = 0; i < take; ++i) {
                uint8_t* entry = node + kNodeEntries + i * rs;
                dos::putLeDword(entry + kEntryChild, level[at + i].block);
                // The last child's greatest key is not stored here; it travels up in the node's
                // last pointer for the level above. That pointer is null only for the single leaf
                // of an empty index, which never enters this loop.
                if (i + 1 < take) putKey(entry, level[at + i].last->key);
            }
            at += take;
            upper.push_back(Node{block, level[at - 1].last});
        }
        level = std::move(upper);
    }

    uint8_t* h = file.data();
    dos::putLeDword(h + kNdxRoot, level.front().block);
    dos::putLeDword(h + kNdxBlocks, static_cast<uint32_t>(file.size() / kBlockSize));
    dos::putLeWord(h + kNdxKeyLength, keyLength_);
    dos::putLeWord(h + kNdxKeysPerBlock, static_cast<uint16_t>(perBlock));
    dos::putLeWord(h + kNdxKeyType, 0);
    dos::putLeWord(h + kNdxKeyRecordSize, static_cast<uint16_t>(rs));
    h[kNdxUnique] = unique_ ? 1 : 0;
    // The terminating zero that open looks for comes from the zero-filled block.
    std::memcpy(h + kNdxExpression, expression_.data(), expression_.size());
    return file;
}

Status Index::write(std::string& why)
{
    if (!dirty_) return Status::ok;
    if (handle_ < 0) {
        why = path_ + ": the index is not open";
        return Status::notOpen;
    }
    // The nodes before the header, so the root is named only once its tree is on disk.
    const std::vector<uint8_t> file = image();
    // The size is set last, to cut off blocks left over from a larger earlier tree. If any step
    // fails the index stays dirty, so a later write tries again.
    if (!writeAt(handle_, kBlockSize, file.data() + kBlockSize, file.size() - kBlockSize) ||
        !writeAt(handle_, 0, file.data(), kBlockSize) || dos::chsize(handle_, static_cast<int64_t>(file.size())) != 0) {
        why = path_ + ": cannot write the index file";
        return Status::writeFailed;
    }
    dirty_ = false;
    return Status::ok;
}

// Finds the first entry not less than the key and record. A key shorter than the key length
// matches as a prefix and ignores the record; a longer one is cut. With keys of 5 bytes and
// entries ADAMS 3, ADAMS 7, BAKER 2, searching for ADAMS with record 7 gives 1, and B with any
// record gives 2.
size_t Index::lowerBound(std::string_view key, uint32_t record) const
{
    const size_t m = std::min<size_t>(key.size(), keyLength_);
    const bool prefix = m < keyLength_;
    auto less = [&](const IndexEntry& e, int) {
        if (int c = std::string_view(e.key).substr(0, m).compare(key.substr(0, m)); c != 0) return c < 0;
        return !prefix && e.record < record;
    };
    return static_cast<size_t>(std::lower_bound(entries_.begin(), entries_.end(), 0, less) - entries_.begin());
}

bool Index::insert(std::string_view key, uint32_t record)
{
    // Record 0 sorts before every real record, so this lands on the first entry with the key,
    // whichever record holds it.
    const size_t at = lowerBound(key, 0);
    if (unique_ && at < entries_.size() && entries_[at].key == key) return false;
    const size_t pos = lowerBound(key, record);
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(pos), IndexEntry{std::string(key), record});
    dirty_ = true;
    return true;
}

// The old entry may be absent: in a unique index where records 3 and 7 share a key, only one is
// listed, and changing the other simply inserts its new key. A false result means a unique index
// already holds the new key; the old entry has been removed by then, so the record is no longer
// listed.
bool Index::replace(std::string_view oldKey, std::string_view newKey, uint32_t record)
{
    const size_t at = lowerBound(oldKey, record);
    if (at < entries_.size() && entries_[at].key == oldKey && entries_[at].record == record) {
        if (oldKey == newKey) return true;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        dirty_ = true;
    }
    return insert(newKey, record);
}

}  // namespace dbf
