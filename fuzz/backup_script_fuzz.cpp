// A script file of any content: the reader must stop with one of its results, and what
// it read, written out again, must read back the same.
#include <cstdint>
#include <cstring>

#include "backup/engine/backup_script.h"
#include "fuzz/fuzz_support.h"

namespace {

using fuzz::require;

// Walks both lists in step, so order counts as well as content. The final test catches lists of
// different length, where one pointer is still set when the other runs out.
bool samePatterns(const ScriptPattern* a, const ScriptPattern* b)
{
    for (; a != nullptr && b != nullptr; a = a->next.get(), b = b->next.get())
        if (std::strcmp(a->text, b->text) != 0 || a->exclude != b->exclude)
            return false;
    return a == nullptr && b == nullptr;
}

// Texts are compared up to their terminator, so leftover bytes behind it make no difference.
bool same(const BackupScript& a, const BackupScript& b)
{
    return a.operation == b.operation && a.mode == b.mode && std::strcmp(a.tapeName, b.tapeName) == 0 &&
           std::strcmp(a.tapeComment, b.tapeComment) == 0 && a.tapeTime == b.tapeTime && a.tapeDate == b.tapeDate &&
           std::strcmp(a.setName, b.setName) == 0 && std::strcmp(a.setComment, b.setComment) == 0 &&
           a.setTime == b.setTime && a.setDate == b.setDate && a.restoreToOriginal == b.restoreToOriginal &&
           a.preserve == b.preserve && std::strcmp(a.restorePath, b.restorePath) == 0 &&
           a.archiveOnly == b.archiveOnly && a.excludedAttributes == b.excludedAttributes &&
           a.afterDate == b.afterDate && a.beforeDate == b.beforeDate && a.clearArchive == b.clearArchive &&
           a.overwrite == b.overwrite && a.hostAdapter == b.hostAdapter && a.target == b.target && a.lun == b.lun &&
           samePatterns(a.patterns.get(), b.patterns.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeScratchFile("IN.SCR", fuzz::asText(data, size));

    BackupScript script;
    uint32_t lines = 0;
    const int rc = parseBackupScript("C:\\IN.SCR", &script, &lines);
    require(rc == 0 || (rc <= -2 && rc >= -6));
    // Input of nothing but newlines splits into size + 1 pieces, the last one empty; hence the
    // extra one.
    require(lines <= size + 1);

    // Runs even when the parse stopped with an error: whatever `script` holds by then must still
    // be writable and must parse without error.
    require(writeBackupScript("C:\\OUT.SCR", script) == 0);
    // A separate object, so a field lost in writing cannot be hidden by the value still held in
    // `script`.
    BackupScript back;
    require(parseBackupScript("C:\\OUT.SCR", &back, &lines) == 0);
    require(same(script, back));
    return 0;
}
