#pragma once
// A backup script: the operation, mode, tape and set descriptions, tape device,
// restore options and criteria read from or written to an INI-like text file.
#include <cstdint>
#include <memory>
#include <string>

// One pattern of a script's include or exclude list.
struct ScriptPattern {
    char text[129] = {};
    uint16_t exclude = 0;   // 1 when it came from the exclude list
    std::unique_ptr<ScriptPattern> next;
};

struct BackupScript {
    uint16_t operation = 0;   // 0 none, 1 BACKUP, 2 RESTORE, 3 VERIFY
    uint16_t mode = 0;        // 0 none, 1 FULL, 2 SELECTIVE, 3 BLIND
    char tapeName[21] = {};
    char tapeComment[257] = {};
    uint16_t tapeTime = 0;
    uint16_t tapeDate = 0;
    char setName[21] = {};
    char setComment[257] = {};
    uint16_t setTime = 0;
    uint16_t setDate = 0;
    uint16_t restoreToOriginal = 0;
    uint16_t preserve = 0;
    char restorePath[129] = {};
    uint16_t archiveOnly = 0;
    uint8_t excludedAttributes = 0;   // 01h read-only, 02h hidden, 04h system, 20h archive
    uint16_t afterDate = 0;
    uint16_t beforeDate = 0;
    std::unique_ptr<ScriptPattern> patterns;
    uint16_t clearArchive = 0;
    uint16_t overwrite = 0;   // 0 none, 3 PROMPT, 4 ALLWAYS, 5 NEVER
    uint16_t hostAdapter = 0;
    uint16_t target = 0;
    uint16_t lun = 0;
};

// 0 at the end of the file; -2 a section line without "]", -3 an unknown section, key
// or keyword, -4 a value outside its choices, -5 a text longer than its field, -6 a
// missing "=" or a bad or missing value, -7 the file cannot be opened. *lines is the
// number of lines read when the reader stopped. What was read before an error stays.
int parseBackupScript(const std::string& fileName, BackupScript* script, uint32_t* lines);
// 0, or -8 when the file cannot be created.
int writeBackupScript(const std::string& fileName, const BackupScript& script);
