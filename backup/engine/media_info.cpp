/*
 * Keeps the texts, dates and volume numbers of the loaded tape and of the current backup set.
 * Texts pass through setText, which stores a terminated heap copy in texts_ and its length in
 * lengths_ under the same field number. Dates and times are held in packed DOS form and converted
 * on the way in and out. loadFromCatalog replaces the whole content.
 */
#include "backup/engine/media_info.h"

#include <cstring>

#include "backup/engine/catalog_records.h"
#include "backup/engine/dos_date_text.h"
#include "backup/engine/set_records.h"

void MediaInfo::reset()
{
    for (auto& t : texts_)
        t.reset();
}

void MediaInfo::setText(TextField field, const char* text)
{
    // A bare cast would wrap, so that a text of 65537 characters would be stored as one; the cap
    // keeps the first 65535.
    const size_t length = text == nullptr ? 0 : std::strlen(text);
    setText(field, text, static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length));
}

void MediaInfo::setText(TextField field, const char* text, uint16_t length)
{
    texts_[field].reset();
    lengths_[field] = 0;
    if (text == nullptr || length == 0)
        return;
    // The text need not be terminated within length, and an earlier terminator ends it: "TAPE"
    // with length 10 stores 4 characters, with length 2 just "TA".
    const size_t n = strnlen(text, length);
    texts_[field] = std::make_unique<char[]>(n + 1);
    std::memcpy(texts_[field].get(), text, n);
    texts_[field][n] = '\0';
    lengths_[field] = static_cast<uint16_t>(n);
}

void MediaInfo::getText(TextField field, char* buffer, size_t size, uint16_t* length) const
{
    const char* t = texts_[field].get();
    const size_t stored = t == nullptr ? 0 : std::strlen(t);
    if (length != nullptr)
        *length = static_cast<uint16_t>(stored);
    if (buffer == nullptr || size == 0)
        return;
    // Ten stored characters and a size of 8 give 7 characters and the terminator, while *length
    // reports 10, so a caller can tell that the text was cut.
    const size_t n = stored < size ? stored : size - 1;
    // An unset field leaves t null, which memcpy must not be given even for zero bytes.
    if (n != 0)
        std::memcpy(buffer, t, n);
    buffer[n] = '\0';
}

bool MediaInfo::setTapeDateTime(unsigned day, unsigned month, unsigned year, unsigned hours, unsigned minutes,
                                unsigned seconds)
{
    return packDosDateTime(day, month, year, hours, minutes, seconds, &tapeDate_, &tapeTime_);
}

void MediaInfo::getTapeDateTime(uint16_t* day, uint16_t* month, uint16_t* yearsSince1980, uint16_t* hours,
                                uint16_t* minutes, uint16_t* seconds) const
{
    unpackDosDate(tapeDate_, day, month, yearsSince1980);
    unpackDosTime(tapeTime_, hours, minutes, seconds);
}

bool MediaInfo::setSetDateTime(unsigned day, unsigned month, unsigned year, unsigned hours, unsigned minutes,
                               unsigned seconds)
{
    return packDosDateTime(day, month, year, hours, minutes, seconds, &setDate_, &setTime_);
}

void MediaInfo::getSetDateTime(uint16_t* day, uint16_t* month, uint16_t* yearsSince1980, uint16_t* hours,
                               uint16_t* minutes, uint16_t* seconds) const
{
    unpackDosDate(setDate_, day, month, yearsSince1980);
    unpackDosTime(setTime_, hours, minutes, seconds);
}

void MediaInfo::clear()
{
    reset();
    formatVersion_ = 0;
    // reset leaves the lengths alone, so without this textLength would still report those of the
    // freed strings.
    for (auto& n : lengths_)
        n = 0;
    tapeDate_ = tapeTime_ = 0;
    volumeNumber_ = 0;
    eccFlag_ = 0;
    setDate_ = setTime_ = 0;
    setVolume_ = 0;
    setStart_ = 0;
}

void MediaInfo::loadFromCatalog(const CatalogSetHeader& setHeader, const HeaderBlock& block)
{
    clear();
    const SetInfoRecord record = block.getSetRecord();
    formatVersion_ = record.getFormatVersion();
    setTapeName(record.getTapeName().c_str());
    setTapeComment(record.getTapeComment().c_str());
    setTapeLabel(record.getTapeLabel().c_str());
    tapeDate_ = record.getTapeDate();
    tapeTime_ = record.getTapeTime();
    volumeNumber_ = record.getVolumeNumber();
    eccFlag_ = record.getEccFlag();
    setStart_ = record.getSetStart();
    setSetName(setHeader.getSetName().c_str());
    setSetComment(setHeader.getSetComment().c_str());
    setSetLabel(setHeader.getSetLabel().c_str());
    setDate_ = setHeader.getCreationDate();
    setTime_ = setHeader.getCreationTime();
    // The set's volume is taken from the medium's record, not from setHeader.
    setVolume_ = static_cast<uint16_t>(record.getVolumeNumber());
}
