#pragma once
// Results of the data-file kit. Failures also leave a readable message with the file
// they concern (Table::error()).
#include <cstdint>

namespace dbf {

enum class Status : uint8_t {
    ok,
    after,          // seek: no such key; positioned on the next greater one
    eof,            // seek or skip ran past the last record
    notOpen,
    openFailed,     // the file could not be opened or does not exist
    createFailed,   // the file exists already or could not be made
    readFailed,
    writeFailed,
    corrupt,        // the file is not a dBASE III data file or index we can read
    badField,       // no such field, or an invalid field list
    badValue,       // the value does not fit the field
    badRecord,      // no such record number
    duplicateKey,   // the record was written, but a unique index already holds its key
};

const char* statusName(Status s);

}  // namespace dbf
