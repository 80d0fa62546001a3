#pragma once
// The preferences record that Panora fills and edits: 2802 bytes of which the program reads
// only the fields at the offsets below; every other byte is Panora's.
#include <cstddef>
#include <cstdint>
#include <string>

class BackupPreferences {
public:
    static constexpr size_t kSize = 2802;
    static constexpr size_t kMinimizeOffset = 2494;
    static constexpr size_t kLogNameOffset = 2498;
    static constexpr size_t kLogFlagOffset = 2648;
    static constexpr size_t kCatalogFolderOffset = 2650;
    static constexpr size_t kOverwriteOffset = 2800;
    static constexpr size_t kTextSize = 150;

    uint8_t* data() { return bytes_; }
    const uint8_t* data() const { return bytes_; }

    bool getMinimize() const { return bytes_[kMinimizeOffset] != 0; }
    bool getLogFlag() const { return bytes_[kLogFlagOffset] != 0; }
    std::string getLogName() const;
    std::string getCatalogFolder() const;
    uint16_t getOverwriteWord() const;

    void setMinimize(bool on) { bytes_[kMinimizeOffset] = on ? 1 : 0; }
    void setLogFlag(bool on) { bytes_[kLogFlagOffset] = on ? 1 : 0; }
    bool setLogName(const char* name);
    bool setCatalogFolder(const char* folder);
    void setOverwriteWord(uint16_t word);

private:
    uint8_t bytes_[kSize] = {};
};
