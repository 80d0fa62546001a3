/*
 * Reads and writes the record's text and word fields directly in its bytes, without keeping any
 * copy.
 */
#include "backup/ui/frame/backup_preferences.h"

#include "backup/engine/byte_fields.h"

std::string BackupPreferences::getLogName() const
{
    return textAt(bytes_, kLogNameOffset, kTextSize);
}

std::string BackupPreferences::getCatalogFolder() const
{
    return textAt(bytes_, kCatalogFolderOffset, kTextSize);
}

uint16_t BackupPreferences::getOverwriteWord() const
{
    return getWordAt(bytes_, kOverwriteOffset);
}

// The limit of 150 bytes guards the neighbouring field: the log name starts at 2498 and the log
// flag follows at 2648.
bool BackupPreferences::setLogName(const char* name)
{
    return putTextAt(bytes_, kLogNameOffset, kTextSize, name);
}

bool BackupPreferences::setCatalogFolder(const char* folder)
{
    return putTextAt(bytes_, kCatalogFolderOffset, kTextSize, folder);
}

void BackupPreferences::setOverwriteWord(uint16_t word)
{
    putWordAt(bytes_, kOverwriteOffset, word);
}
