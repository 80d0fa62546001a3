#pragma once
// A dBASE III data file with its open .NDX indexes, reached through the DOS file layer
// with DOS paths. One record is current; its changes are written when the table moves
// to another record, is flushed or closed, and every open index follows them in memory
// and is written at the flush or close (an index is derived data, rebuilt by
// createIndex or reindex). An appended record takes its room at once but is counted by
// the header only when it is written with its values, so a failed write or a kill
// leaves the file as it was. Indexes are on one character field,
// named by the key expression.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/dbf_layout.h"
#include "platform/dbf/dbf_status.h"
#include "platform/dbf/ndx_index.h"

namespace dbf {

class Table {
public:
    Table() = default;
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Makes a new, empty data file and opens it; an existing file is left alone (createFailed).
    Status create(const std::string& path, std::span<const FieldSpec> fields);
    Status open(const std::string& path);
    // Writes what is pending and closes the file and its indexes.
    Status close();
    Status flush();

    bool isOpen() const { return handle_ >= 0; }
    const std::string& path() const { return path_; }
    // The reason of the last failure, with the file it concerns.
    const std::string& error() const { return error_; }
    const std::vector<Field>& fields() const { return header_.fields; }
    uint32_t recordCount() const { return header_.recordCount; }
    // The current record, 0 when there is none (an empty file, or past the end).
    uint32_t recNo() const { return recNo_; }
    bool eof() const { return recNo_ == 0; }
    bool deleted() const { return !record_.empty() && record_[0] == kDeleted; }

    // Moving: in the selected index's order, or in record order when none is selected.
    Status go(uint32_t record);
    Status top();
    Status bottom();
    Status skip(int32_t count = 1);
    // ok on an exact (or, for a shorter key, prefix) match; after, positioned on the next
    // greater key; eof when there is none. Needs a selected index.
    Status seek(std::string_view key);

    // Appends a blank record and makes it current; a full disk fails at once.
    Status appendBlank();

    // Fields by name, case not mattering. The text is the field's bytes as stored.
    Status getText(std::string_view name, std::string& out);
    Status getNumber(std::string_view name, double& out);
    // Character fields take text up to their length; numeric fields a number that fits.
    Status assignText(std::string_view name, std::string_view text);
    Status assignNumber(std::string_view name, double value);

    // Builds an index file on a character field (replacing the file, or an open index of
    // that name), opens it and selects it.
    Status createIndex(const std::string& path, std::string_view field, bool unique);
    // Opens an index file made on a field of this table and selects it. An index that does
    // not list every record under the key it holds is refused as corrupt, naming the file
    // (createIndex rebuilds it); a walk that meets such an entry stops with corrupt too.
    Status openIndex(const std::string& path);
    // Rebuilds every open index from the records.
    Status reindex();
    // Selects an open index by its position in opening order; -1 for record order.
    Status selectIndex(int position);
    size_t indexCount() const { return indexes_.size(); }

private:
    struct OpenIndex {
        std::unique_ptr<Index> index;
        size_t field = 0;
    };

    Status fail(Status s, const std::string& reason);
    const Field* findField(std::string_view name, Status& s);
    Status load(uint32_t record);
    Status edge(bool last);
    Status flushRecord();
    Status writeHeaderStamp();
    std::string keyOf(const std::vector<uint8_t>& record, size_t field) const;
    std::vector<IndexEntry> allKeys(size_t field, Status& s);
    Status attach(std::unique_ptr<Index> index);
    Status checkIndex(OpenIndex& index);
    Status loadListed(const OpenIndex& index, const IndexEntry& entry);
    void clearRecord();
    int64_t recordOffset(uint32_t record) const;

    std::string path_;
    int handle_ = -1;
    Header header_;
    std::string error_;
    uint32_t recNo_ = 0;
    std::vector<uint8_t> record_;   // the current record as changed
    std::vector<uint8_t> stored_;   // the current record as on disk
    bool recordChanged_ = false;
    bool appending_ = false;   // the current record is appended and not yet counted on disk
    bool fileChanged_ = false;
    std::vector<OpenIndex> indexes_;
    int selected_ = -1;
};

}  // namespace dbf
