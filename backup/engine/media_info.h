#pragma once
// The in-memory descriptor of the loaded medium and of the backup set being written
// or read. Strings are heap copies, each with its length.
#include <cstddef>
#include <cstdint>
#include <memory>

class CatalogSetHeader;
class HeaderBlock;

class MediaInfo {
public:
    enum TextField { eTapeName, eTapeComment, eTapeLabel, eSetName, eSetComment, eSetLabel, eTextFieldCount };

    MediaInfo() = default;
    MediaInfo(const MediaInfo&) = delete;
    MediaInfo& operator=(const MediaInfo&) = delete;

    // Frees the six strings; their lengths stay.
    void reset();

    // The string family, by field: from a text (measured) or a text and a length (at
    // most that many characters; 0 clears); a copy into a buffer of `size` bytes
    // (empty when unset, cut to the buffer, always terminated); the stored text (null when unset).
    void setText(TextField field, const char* text);
    void setText(TextField field, const char* text, uint16_t length);
    void getText(TextField field, char* buffer, size_t size, uint16_t* length = nullptr) const;
    const char* text(TextField field) const { return texts_[field].get(); }
    uint16_t textLength(TextField field) const { return lengths_[field]; }

    void setTapeName(const char* t) { setText(eTapeName, t); }
    void setTapeName(const char* t, uint16_t n) { setText(eTapeName, t, n); }
    void getTapeName(char* b, size_t size, uint16_t* n = nullptr) const { getText(eTapeName, b, size, n); }
    const char* tapeName() const { return text(eTapeName); }
    void setTapeComment(const char* t) { setText(eTapeComment, t); }
    void setTapeComment(const char* t, uint16_t n) { setText(eTapeComment, t, n); }
    void getTapeComment(char* b, size_t size, uint16_t* n = nullptr) const { getText(eTapeComment, b, size, n); }
    const char* tapeComment() const { return text(eTapeComment); }
    void setTapeLabel(const char* t) { setText(eTapeLabel, t); }
    void setTapeLabel(const char* t, uint16_t n) { setText(eTapeLabel, t, n); }
    void getTapeLabel(char* b, size_t size, uint16_t* n = nullptr) const { getText(eTapeLabel, b, size, n); }
    const char* tapeLabel() const { return text(eTapeLabel); }
    void setSetName(const char* t) { setText(eSetName, t); }
    void setSetName(const char* t, uint16_t n) { setText(eSetName, t, n); }
    void getSetName(char* b, size_t size, uint16_t* n = nullptr) const { getText(eSetName, b, size, n); }
    const char* setName() const { return text(eSetName); }
    void setSetComment(const char* t) { setText(eSetComment, t); }
    void setSetComment(const char* t, uint16_t n) { setText(eSetComment, t, n); }
    void getSetComment(char* b, size_t size, uint16_t* n = nullptr) const { getText(eSetComment, b, size, n); }
    const char* setComment() const { return text(eSetComment); }
    void setSetLabel(const char* t) { setText(eSetLabel, t); }
    void setSetLabel(const char* t, uint16_t n) { setText(eSetLabel, t, n); }
    void getSetLabel(char* b, size_t size, uint16_t* n = nullptr) const { getText(eSetLabel, b, size, n); }
    const char* setLabel() const { return text(eSetLabel); }

    void setFormatVersion(uint16_t v) { formatVersion_ = v; }
    uint16_t getFormatVersion() const { return formatVersion_; }
    void setTapeDateTime(uint16_t date, uint16_t time) { tapeDate_ = date; tapeTime_ = time; }
    void getTapeDateTime(uint16_t* date, uint16_t* time) const { *date = tapeDate_; *time = tapeTime_; }
    uint16_t getTapeDate() const { return tapeDate_; }
    uint16_t getTapeTime() const { return tapeTime_; }
    void setVolumeNumber(uint32_t v) { volumeNumber_ = v; }
    uint32_t getVolumeNumber() const { return volumeNumber_; }
    void setEccFlag(uint16_t f) { eccFlag_ = f; }
    uint16_t getEccFlag() const { return eccFlag_; }
    void setSetDateTime(uint16_t date, uint16_t time) { setDate_ = date; setTime_ = time; }
    void getSetDateTime(uint16_t* date, uint16_t* time) const { *date = setDate_; *time = setTime_; }
    uint16_t getSetDate() const { return setDate_; }
    uint16_t getSetTime() const { return setTime_; }
    void setSetVolume(uint16_t v) { setVolume_ = v; }
    uint16_t getSetVolume() const { return setVolume_; }
    // Where the set begins on its first volume, as the set record keeps it; 0 when unknown.
    void setSetStart(uint32_t start) { setStart_ = start; }
    uint32_t getSetStart() const { return setStart_; }

    // By components, a four-digit year; false for a year outside 1980..2107.
    bool setTapeDateTime(unsigned day, unsigned month, unsigned year, unsigned hours, unsigned minutes,
                         unsigned seconds);
    void getTapeDateTime(uint16_t* day, uint16_t* month, uint16_t* yearsSince1980, uint16_t* hours,
                         uint16_t* minutes, uint16_t* seconds) const;
    bool setSetDateTime(unsigned day, unsigned month, unsigned year, unsigned hours, unsigned minutes,
                        unsigned seconds);
    void getSetDateTime(uint16_t* day, uint16_t* month, uint16_t* yearsSince1980, uint16_t* hours,
                        uint16_t* minutes, uint16_t* seconds) const;

    // Clears the descriptor, then takes the medium from the header block's set record
    // and the set from the catalog's set header.
    void loadFromCatalog(const CatalogSetHeader& setHeader, const HeaderBlock& block);

private:
    void clear();

    uint16_t formatVersion_ = 0;
    std::unique_ptr<char[]> texts_[eTextFieldCount];
    uint16_t lengths_[eTextFieldCount] = {};
    uint16_t tapeDate_ = 0;
    uint16_t tapeTime_ = 0;
    uint32_t volumeNumber_ = 0;
    uint16_t eccFlag_ = 0;
    uint16_t setDate_ = 0;
    uint16_t setTime_ = 0;
    uint16_t setVolume_ = 0;
    uint32_t setStart_ = 0;
};
