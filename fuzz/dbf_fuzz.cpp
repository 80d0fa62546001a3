// A dBASE data file and an index of any content, given in that order: each opens or is
// refused; the table walks in its own order and in the index's within its record count,
// both ways, and a record appended to it is there when it opens again.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/dbf/dbf_table.h"

using dbf::Status;
using dbf::Table;

namespace {

constexpr char kData[] = "C:\\FUZZ.DBF";
constexpr char kIndex[] = "C:\\FUZZ.NDX";

// Reads every field of every record the walk meets; the walk must end within the records.
void walk(Table& table, bool backward)
{
    const uint32_t records = table.recordCount();
    uint32_t steps = 0;
    for (Status s = backward ? table.bottom() : table.top(); s == Status::ok && !table.eof();
         s = table.skip(backward ? -1 : 1)) {
        fuzz::require(++steps <= records && table.recNo() >= 1 && table.recNo() <= records);
        for (const dbf::Field& field : table.fields()) {
            std::string text;
            table.getText(field.spec.name, text);
            double number = 0;
            table.getNumber(field.spec.name, number);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string_view> pieces = fuzz::splitInput(data, size, 2);
    fuzz::writeScratchFile("FUZZ.DBF", pieces[0]);
    fuzz::writeScratchFile("FUZZ.NDX", pieces[1]);
    uint32_t records = 0;
    {
        Table table;
        if (table.open(kData) != Status::ok) {
            fuzz::require(!table.error().empty());
            return 0;
        }
        walk(table, false);
        walk(table, true);
        if (table.openIndex(kIndex) == Status::ok) {
            walk(table, false);
            walk(table, true);
            table.seek("A");
        }
        if (table.appendBlank() != Status::ok)
            return 0;
        for (const dbf::Field& field : table.fields())
            if (field.spec.type == 'C')
                table.assignText(field.spec.name, "FUZZ");
        records = table.recordCount();
        if (table.close() != Status::ok)
            return 0;
    }
    Table again;
    fuzz::require(again.open(kData) == Status::ok && again.recordCount() == records);
    walk(again, false);
    return 0;
}
