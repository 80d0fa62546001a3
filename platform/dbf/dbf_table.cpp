/*
 * Keeps one data file open with one current record in memory, and its indexes in step. Assignments
 * change only record_; stored_ holds the record as last read or written, and flushRecord writes
 * the difference out and moves the index keys from the stored to the new ones. Moving, seeking,
 * appending and index building all call flushRecord first. recNo_ 0 means no current record,
 * handle_ below 0 a closed table, and selected_ -1 record order. The header's date and the index
 * files are brought up to date by flush, which close calls.
 */
#include "platform/dbf/dbf_table.h"

#include <algorithm>

#include "platform/dbf/dbf_io.h"
#include "platform/dos/clock.h"
#include "platform/dos/dos_files.h"

namespace dbf {

namespace {

void today(uint8_t date[3])
{
    const dos::DateTime now = dos::clock().now();
    // The year is one byte counted from 1900, so 2024 is stored as 124; years outside 1900 to 2155
    // are held at the nearest end.
    date[0] = static_cast<uint8_t>(std::clamp(now.year - 1900, 0, 255));
    date[1] = now.month;
    date[2] = now.day;
}

}  // namespace

// The status of this close is lost; a caller who must know whether the last changes were written
// calls close itself.
Table::~Table() { close(); }

// Hands the status back so that a caller can record the reason and return in one statement.
Status Table::fail(Status s, const std::string& reason)
{
    error_ = reason;
    return s;
}

// Records count from 1, so callers keep 0 out. With a header of 97 and records of 16 bytes, record
// 3 starts at 97 + 2 * 16 = 129. The 64-bit arithmetic keeps large files from overflowing.
int64_t Table::recordOffset(uint32_t record) const
{
    return int64_t{header_.headerLength} + int64_t{record - 1} * header_.recordLength;
}

// Leaves no current record: getting and assigning then report eof, and skip does too until another
// call loads a record.
void Table::clearRecord()
{
    recNo_ = 0;
    record_.assign(header_.recordLength, ' ');
    stored_ = record_;
    recordChanged_ = false;
}

Status Table::create(const std::string& path, std::span<const FieldSpec> fields)
{
    close();
    Header header;
    std::string why;
    // The fields are checked before the file is made, so a bad list leaves nothing on the disk.
    if (!layOut(fields, header, why)) return fail(Status::badField, path + ": " + why);
    // oExcl makes an existing file an error, so create never overwrites data.
    const int handle = dos::sopen(path, dos::oRdWr | dos::oBinary | dos::oCreat | dos::oExcl, dos::shDenyWR);
    if (handle < 0) return fail(Status::createFailed, path + ": cannot create the data file (it may exist already)");
    uint8_t date[3];
    today(date);
    std::vector<uint8_t> bytes = encodeHeader(header, date);
    bytes.push_back(kEndOfFile);
    if (!writeAt(handle, 0, bytes.data(), bytes.size())) {
        dos::close(handle);
        // A half-written file would block the next create with the same name.
        dos::remove(path);
        return fail(Status::writeFailed, path + ": cannot write the new data file");
    }
    dos::close(handle);
    // The handle is closed and the file opened again, so a new table gets its state and its checks
    // from open.
    return open(path);
}

Status Table::open(const std::string& path)
{
    close();
    const int handle = dos::sopen(path, dos::oRdWr | dos::oBinary, dos::shDenyWR);
    if (handle < 0) return fail(Status::openFailed, path + ": cannot open the data file");
    // Until handle_ is set below, the handle belongs to this function, so every refusal has to
    // close it.
    auto refuse = [&](Status s, const std::string& reason) {
        dos::close(handle);
        return fail(s, path + ": " + reason);
    };
    const int64_t size = dos::filelength(handle);
    uint8_t first[kFileHeaderSize];
    if (size < static_cast<int64_t>(kFileHeaderSize) || !readAt(handle, 0, first, sizeof first))
        return refuse(Status::corrupt, "shorter than a data-file header");
    const uint16_t hlen = headerLength(first);
    // At least 32 bytes, so that decodeHeader can look at the version and refuse a header length
    // that is too small, even 0.
    std::vector<uint8_t> bytes(std::max<size_t>(hlen, kFileHeaderSize));
    if (hlen > size || !readAt(handle, 0, bytes.data(), hlen))
        return refuse(Status::corrupt, "the header runs past the end of the file");
    Header header;
    std::string why;
    if (!decodeHeader(bytes, header, why)) return refuse(Status::corrupt, why);
    // The end-of-file mark is not required, and extra bytes are accepted: 10 records of 16 bytes
    // after a header of 97 need 257 bytes.
    const int64_t needed = int64_t{header.headerLength} + int64_t{header.recordCount} * header.recordLength;
    if (needed > size)
        return refuse(Status::corrupt, "truncated: the header counts " + std::to_string(header.recordCount) +
                                           " records but the file holds " +
                                           std::to_string((size - header.headerLength) / header.recordLength));
    // The members change only now, after every check, so a refused file leaves the table closed.
    handle_ = handle;
    path_ = path;
    header_ = std::move(header);
    fileChanged_ = false;
    error_.clear();
    clearRecord();
    // The first record becomes current; if it cannot be read, the status says so but the table
    // stays open.
    return header_.recordCount > 0 ? load(1) : Status::ok;
}

Status Table::close()
{
    if (handle_ < 0) return Status::ok;
    // Must come before the indexes and the handle are closed, as it still writes through them.
    // Closing goes on after a failure, and the first bad status is returned.
    Status s = flush();
    for (OpenIndex& i : indexes_) {
        const Status c = i.index->close();
        if (s == Status::ok) s = c;
    }
    indexes_.clear();
    selected_ = -1;
    dos::close(handle_);
    handle_ = -1;
    return s;
}

Status Table::writeHeaderStamp()
{
    uint8_t first[kFileHeaderSize];
    // Reads the 32 bytes back first, so that those the stamp does not set are written unchanged.
    if (!readAt(handle_, 0, first, sizeof first)) return fail(Status::readFailed, path_ + ": cannot read the header");
    uint8_t date[3];
    today(date);
    stampHeader(first, header_.recordCount, date);
    if (!writeAt(handle_, 0, first, sizeof first)) return fail(Status::writeFailed, path_ + ": cannot write the header");
    return Status::ok;
}

// Runs all its steps even when one fails and returns the first bad status.
Status Table::flush()
{
    if (handle_ < 0) return fail(Status::notOpen, "the data file is not open");
    Status s = flushRecord();
    if (fileChanged_) {
        const Status h = writeHeaderStamp();
        // Stays set after a failure, so the next flush tries the header again.
        if (h == Status::ok) fileChanged_ = false;
        if (s == Status::ok) s = h;
    }
    for (OpenIndex& i : indexes_) {
        std::string why;
        if (i.index->write(why) != Status::ok && s == Status::ok) s = fail(Status::writeFailed, why);
    }
    return s;
}

// The key is the field's full width with its padding, so keys of one field all have the same
// length.
std::string Table::keyOf(const std::vector<uint8_t>& record, size_t field) const
{
    const Field& f = header_.fields[field];
    return std::string(reinterpret_cast<const char*>(record.data() + f.offset), f.spec.length);
}

// Writes the current record if it was changed: first the record, then for an appended one the
// header count, then the index keys in memory. When an existing record cannot be written, the
// buffer and its changed mark stay, so the call can be repeated.
Status Table::flushRecord()
{
    if (!recordChanged_ || recNo_ == 0) return Status::ok;
    // An appended record that cannot be written is given up: the file never counted it.
    const auto dropAppended = [this](Status s) {
        if (appending_) {
            // Takes back the count that appendBlank raised in memory.
            --header_.recordCount;
            appending_ = false;
            clearRecord();
        }
        return s;
    };
    if (!writeAt(handle_, recordOffset(recNo_), record_.data(), record_.size()))
        return dropAppended(fail(Status::writeFailed, path_ + ": cannot write record " + std::to_string(recNo_)));
    if (appending_) {
        // Counted only once it holds its values, so a program killed in between leaves no
        // blank record that the next run would take for a new one.
        if (const Status h = writeHeaderStamp(); h != Status::ok) return dropAppended(h);
        appending_ = false;
    }
    Status s = Status::ok;
    for (OpenIndex& i : indexes_) {
        // A key refused by a unique index does not undo the write: the remaining indexes are still
        // updated and the record counts as stored. For an appended record the old key is all
        // blanks.
        if (!i.index->replace(keyOf(stored_, i.field), keyOf(record_, i.field), recNo_))
            s = fail(Status::duplicateKey, i.index->path() + ": key \"" + keyOf(record_, i.field) + "\" of record " +
                                               std::to_string(recNo_) + " is there already");
    }
    stored_ = record_;
    recordChanged_ = false;
    // Tells flush to stamp the header with today's date.
    fileChanged_ = true;
    return s;
}

Status Table::load(uint32_t record)
{
    if (record == 0 || record > header_.recordCount)
        return fail(Status::badRecord, path_ + ": no record " + std::to_string(record));
    // Read into a separate buffer, so a failed read leaves the current record as it was.
    std::vector<uint8_t> bytes(header_.recordLength);
    if (!readAt(handle_, recordOffset(record), bytes.data(), bytes.size()))
        return fail(Status::readFailed, path_ + ": cannot read record " + std::to_string(record));
    record_ = bytes;
    stored_ = std::move(bytes);
    recNo_ = record;
    recordChanged_ = false;
    return Status::ok;
}

Status Table::go(uint32_t record)
{
    if (handle_ < 0) return fail(Status::notOpen, "the data file is not open");
    const Status s = flushRecord();
    // duplicateKey means the record did reach the file, so moving on loses nothing; after any
    // other failure the move is called off. The other moves follow the same rule.
    if (s != Status::ok && s != Status::duplicateKey) return s;
    return load(record);
}

Status Table::top() { return edge(false); }

Status Table::bottom() { return edge(true); }

// Finds the first or last record in the order of the selected index, or by number when none is
// selected.
Status Table::edge(bool last)
{
    if (handle_ < 0) return fail(Status::notOpen, "the data file is not open");
    if (const Status s = flushRecord(); s != Status::ok && s != Status::duplicateKey) return s;
    if (selected_ >= 0) {
        const OpenIndex& i = indexes_[static_cast<size_t>(selected_)];
        const auto& e = i.index->entries();
        if (e.empty()) {
            clearRecord();
            return Status::eof;
        }
        return loadListed(i, last ? e.back() : e.front());
    }
    if (header_.recordCount == 0) {
        clearRecord();
        return Status::eof;
    }
    return load(last ? header_.recordCount : 1);
}

// Moves by count, backwards when negative, in the selected order. Running off either end leaves no
// current record.
Status Table::skip(int32_t count)
{
    if (handle_ < 0) return fail(Status::notOpen, "the data file is not open");
    if (recNo_ == 0) return Status::eof;
    if (const Status s = flushRecord(); s != Status::ok && s != Status::duplicateKey) return s;
    if (selected_ < 0) {
        // 64 bits, so that a large record number plus count cannot wrap round.
        const int64_t target = int64_t{recNo_} + count;
        if (target < 1 || target > header_.recordCount) {
            clearRecord();
            return Status::eof;
        }
        return load(static_cast<uint32_t>(target));
    }
    const OpenIndex& i = indexes_[static_cast<size_t>(selected_)];
    const auto& e = i.index->entries();
    // The place is looked up anew each time by key and record number, so it holds good after keys
    // have been added or moved.
    const size_t at = i.index->lowerBound(keyOf(stored_, i.field), recNo_);
    // A record a unique index left out sits between its neighbours.
    const bool listed = at < e.size() && e[at].record == recNo_;
    // When the record is not listed, entry `at` is already the next one. With at = 4, skip(1) goes
    // to entry 4 instead of 5, and skip(-1) goes to 3 in both cases.
    const int64_t pos = static_cast<int64_t>(at) + count - (count > 0 && !listed ? 1 : 0);
    if (pos < 0 || pos >= static_cast<int64_t>(e.size())) {
        clearRecord();
        return Status::eof;
    }
    return loadListed(i, e[static_cast<size_t>(pos)]);
}

Status Table::seek(std::string_view key)
{
    if (handle_ < 0) return fail(Status::notOpen, "the data file is not open");
    if (selected_ < 0) return fail(Status::badField, path_ + ": seek needs a selected index");
    if (const Status s = flushRecord(); s != Status::ok && s != Status::duplicateKey) return s;
    const OpenIndex& i = indexes_[static_cast<size_t>(selected_)];
    const auto& e = i.index->entries();
    // Record numbers start at 1, so 0 puts the search before every record with this key and finds
    // the first of equal ones.
    const size_t at = i.index->lowerBound(key, 0);
    if (at >= e.size()) {
        clearRecord();
        return Status::eof;
    }
    if (const Status s = loadListed(i, e[at]); s != Status::ok) return s;
    // Only the length given is compared: "SM" finds "SMITH" with ok, while "SL" landing on "SMITH"
    // gives after. Characters beyond the index's key length are ignored.
    const size_t m = std::min(key.size(), size_t{i.index->keyLength()});
    return std::string_view(e[at].key).substr(0, m) == key.substr(0, m) ? Status::ok : Status::after;
}

Status Table::appendBlank()
{
    if (handle_ < 0) return fail(Status::notOpen, "the data file is not open");
    if (const Status s = flushRecord(); s != Status::ok && s != Status::duplicateKey) return s;
    const uint32_t record = header_.recordCount + 1;
    std::vector<uint8_t> bytes(header_.recordLength, ' ');
    // The new record overwrites the old end-of-file mark, so a new mark is written behind it in
    // the same call.
    bytes.push_back(kEndOfFile);
    // The number wraps to 0 when the count is already the largest 32-bit value.
    if (record == 0 || !writeAt(handle_, recordOffset(record), bytes.data(), bytes.size()))
        return fail(Status::writeFailed, path_ + ": cannot append record " + std::to_string(record));
    // Raised in memory only, so that the new number is valid here; the file's count follows in
    // flushRecord.
    ++header_.recordCount;
    bytes.pop_back();
    record_ = bytes;
    stored_ = std::move(bytes);
    recNo_ = record;
    // The header counts the record, and the indexes list it, when it is written with its values.
    recordChanged_ = true;
    // Set with the changed mark, so even a record that is given no values is written and counted
    // at the next flush.
    appending_ = true;
    return Status::ok;
}

// Ignores case. The pointer leads into header_ and ends with the next open or create.
const Field* Table::findField(std::string_view name, Status& s)
{
    if (handle_ < 0) {
        s = fail(Status::notOpen, "the data file is not open");
        return nullptr;
    }
    for (const Field& f : header_.fields)
        if (sameName(f.spec.name, name)) {
            s = Status::ok;
            return &f;
        }
    s = fail(Status::badField, path_ + ": no field " + std::string(name));
    return nullptr;
}

Status Table::getText(std::string_view name, std::string& out)
{
    Status s;
    const Field* f = findField(name, s);
    if (f == nullptr) return s;
    if (recNo_ == 0) return fail(Status::eof, path_ + ": no current record");
    // The text has the field's full width, padding included.
    out.assign(reinterpret_cast<const char*>(record_.data() + f->offset), f->spec.length);
    return Status::ok;
}

// Accepts any field type and reads the number its text begins with; out is left alone on failure.
Status Table::getNumber(std::string_view name, double& out)
{
    std::string text;
    const Status s = getText(name, text);
    if (s == Status::ok) out = decodeNumber(text);
    return s;
}

Status Table::assignText(std::string_view name, std::string_view text)
{
    Status s;
    const Field* f = findField(name, s);
    if (f == nullptr) return s;
    if (recNo_ == 0) return fail(Status::eof, path_ + ": no current record");
    std::vector<uint8_t> value(f->spec.length);
    // Encoded apart from the record, so a value that does not fit leaves the record unchanged.
    if (!encodeText(f->spec, text, value.data()))
        return fail(Status::badValue, path_ + ": \"" + std::string(text) + "\" does not fit field " + f->spec.name);
    std::copy(value.begin(), value.end(), record_.begin() + f->offset);
    // Nothing is written yet; the next move, append or flush does that.
    recordChanged_ = true;
    return Status::ok;
}

Status Table::assignNumber(std::string_view name, double value)
{
    Status s;
    const Field* f = findField(name, s);
    if (f == nullptr) return s;
    if (recNo_ == 0) return fail(Status::eof, path_ + ": no current record");
    std::vector<uint8_t> bytes(f->spec.length);
    if (!encodeNumber(f->spec, value, bytes.data()))
        return fail(Status::badValue, path_ + ": " + std::to_string(value) + " does not fit field " + f->spec.name);
    std::copy(bytes.begin(), bytes.end(), record_.begin() + f->offset);
    recordChanged_ = true;
    return Status::ok;
}

// Reads the whole file in record order, so entries[0] is record 1. Callers flush first, because
// changes still in record_ are not seen. An empty result is normal for an empty table; only `s`
// tells a failure.
std::vector<IndexEntry> Table::allKeys(size_t field, Status& s)
{
    std::vector<IndexEntry> entries;
    entries.reserve(header_.recordCount);
    std::vector<uint8_t> bytes(header_.recordLength);
    s = Status::ok;
    for (uint32_t r = 1; r <= header_.recordCount; ++r) {
        if (!readAt(handle_, recordOffset(r), bytes.data(), bytes.size())) {
            s = fail(Status::readFailed, path_ + ": cannot read record " + std::to_string(r));
            return {};
        }
        entries.push_back(IndexEntry{keyOf(bytes, field), r});
    }
    return entries;
}

// Takes the index over and selects it. On a mismatch it is not added, and the table's selection
// stays.
Status Table::attach(std::unique_ptr<Index> index)
{
    const Field* f = nullptr;
    for (const Field& field : header_.fields)
        if (sameName(field.spec.name, index->expression())) f = &field;
    // The lengths must agree, since keys are cut from the record at the field's full width.
    if (f == nullptr || f->spec.type != 'C' || f->spec.length != index->keyLength())
        return fail(Status::badField, index->path() + ": key \"" + index->expression() +
                                          "\" is not a character field of " + path_ + " with the index's key length");
    // The field is kept by its position, which keyOf uses to find it in header_.
    indexes_.push_back(OpenIndex{std::move(index), static_cast<size_t>(f - header_.fields.data())});
    selected_ = static_cast<int>(indexes_.size()) - 1;
    return Status::ok;
}

Status Table::createIndex(const std::string& path, std::string_view field, bool unique)
{
    Status s;
    const Field* f = findField(field, s);
    if (f == nullptr) return s;
    if (f->spec.type != 'C') return fail(Status::badField, path + ": only character fields can be keys");
    // The keys are read from the file, so a pending change has to be written first.
    if (s = flushRecord(); s != Status::ok && s != Status::duplicateKey) return s;
    std::string full;
    for (auto it = indexes_.begin(); it != indexes_.end(); ++it) {
        std::string other;
        // An open index with the same file is closed and dropped before the file is made anew.
        // Full paths are compared without regard to case, so different spellings of one path
        // match.
        if (dos::fullPath(path, full) && dos::fullPath(it->index->path(), other) && sameName(full, other)) {
            it->index->close();
            indexes_.erase(it);
            selected_ = -1;
            // erase has made the iterator invalid, so the loop must end here.
            break;
        }
    }
    std::vector<IndexEntry> entries = allKeys(static_cast<size_t>(f - header_.fields.data()), s);
    if (s != Status::ok) return s;
    auto index = std::make_unique<Index>();
    std::string why;
    if (s = index->create(path, f->spec.name, f->spec.length, unique, std::move(entries), why); s != Status::ok)
        return fail(s, why);
    return attach(std::move(index));
}

// The index is attached before it is checked, because checkIndex needs the field that attach
// finds.
Status Table::openIndex(const std::string& path)
{
    if (handle_ < 0) return fail(Status::notOpen, "the data file is not open");
    if (const Status s = flushRecord(); s != Status::ok && s != Status::duplicateKey) return s;
    auto index = std::make_unique<Index>();
    std::string why;
    if (const Status s = index->open(path, header_.recordCount, why); s != Status::ok) return fail(s, why);
    const std::string named = index->path();
    if (const Status s = attach(std::move(index)); s != Status::ok) return s;
    if (const Status s = checkIndex(indexes_.back()); s != Status::ok) {
        // Takes back the attach; the last remaining index is selected, or record order when none
        // is left.
        indexes_.pop_back();
        selected_ = static_cast<int>(indexes_.size()) - 1;
        return s;
    }
    return Status::ok;
}

Status Table::checkIndex(OpenIndex& i)
{
    // An index left behind by a program killed before it wrote it, or by another tool,
    // must list each record under the key the record holds, and every record (a unique
    // index: every key) of the table.
    Status s;
    const std::vector<IndexEntry> keys = allKeys(i.field, s);
    if (s != Status::ok) return s;
    const auto damaged = [&](const std::string& why) {
        i.index->close();
        return fail(Status::corrupt, i.index->path() + ": damaged index (" + why + "); rebuild it from " + path_);
    };
    // One element more than there are records, so that record numbers from 1 can be used directly.
    std::vector<bool> listed(keys.size() + 1, false);
    const auto& entries = i.index->entries();
    for (size_t n = 0; n < entries.size(); ++n) {
        const IndexEntry& e = entries[n];
        // Keys count from 0 and records from 1, so record 7 is compared with keys[6]. The lookup
        // relies on record numbers within the count given to Index::open.
        if (keys[e.record - 1].key != e.key)
            return damaged("record " + std::to_string(e.record) + " is listed under a key it does not hold");
        // In a unique index equal keys stand next to each other, so comparing with the entry
        // before is enough.
        if (listed[e.record] || (i.index->unique() && n > 0 && entries[n - 1].key == e.key))
            return damaged("record " + std::to_string(e.record) + " is listed twice");
        listed[e.record] = true;
    }
    size_t expected = keys.size();
    if (i.index->unique()) {
        std::vector<std::string> distinct;
        for (const IndexEntry& k : keys) distinct.push_back(k.key);
        std::sort(distinct.begin(), distinct.end());
        // Keys A, B, A make 3 entries in an ordinary index and 2 in a unique one.
        expected = static_cast<size_t>(std::unique(distinct.begin(), distinct.end()) - distinct.begin());
    }
    // No entry is repeated and each has its true key, so an equal count proves that nothing is
    // missing.
    if (entries.size() != expected)
        return damaged("it lists " + std::to_string(entries.size()) + " of " + std::to_string(expected) +
                       (i.index->unique() ? " keys" : " records"));
    return Status::ok;
}

Status Table::loadListed(const OpenIndex& i, const IndexEntry& e)
{
    // Checked as the walk moves, so an index changed under the table cannot send it in circles.
    if (const Status s = load(e.record); s != Status::ok) return s;
    if (keyOf(stored_, i.field) == e.key) return Status::ok;
    // The record was already loaded, so it is dropped again: a wrong one must not stay current.
    clearRecord();
    return fail(Status::corrupt, i.index->path() + ": damaged index (record " + std::to_string(e.record) +
                                     " is listed under a key it does not hold); rebuild it from " + path_);
}

// Builds each index anew from the records in the file. It stops at the first failure, leaving the
// indexes after it as they were.
Status Table::reindex()
{
    if (handle_ < 0) return fail(Status::notOpen, "the data file is not open");
    if (const Status s = flushRecord(); s != Status::ok && s != Status::duplicateKey) return s;
    for (OpenIndex& i : indexes_) {
        Status s;
        std::vector<IndexEntry> entries = allKeys(i.field, s);
        if (s != Status::ok) return s;
        std::string why;
        if (s = i.index->rebuild(std::move(entries), why); s != Status::ok) return fail(s, why);
    }
    return Status::ok;
}

// Positions follow the order in which the indexes were attached, from 0; -1 selects record order.
// The current record does not move.
Status Table::selectIndex(int position)
{
    if (position < -1 || position >= static_cast<int>(indexes_.size()))
        return fail(Status::badField, path_ + ": no index " + std::to_string(position));
    selected_ = position;
    return Status::ok;
}

}  // namespace dbf
