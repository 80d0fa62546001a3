#pragma once
// The model tables of the device screens and the value lists of the optical screens.
#include <cstdint>
#include <string>

struct ModelItem {
    const char* name;
    uint8_t code;   // stored in the entry's MODEL field
};

constexpr int kCdromModelCount = 14;
constexpr size_t kCdromItemWidth = 29;
extern const ModelItem kCdromModels[kCdromModelCount];
// The name of a stored CD-ROM model code.
const char* CdromModelName(uint8_t code);

constexpr int kOpticalModelCount = 34;
constexpr size_t kOpticalItemWidth = 27;
extern const ModelItem kOpticalModels[kOpticalModelCount];
const char* OpticalModelName(uint8_t code);

// "Excluded: HA %d, ID %d"
std::string ExcludedText(int hostAdapter, int id);

struct ValueItem {
    const char* text;
    int16_t value;
};
constexpr int kCacheTypeCount = 4;
constexpr size_t kCacheTypeWidth = 19;
extern const ValueItem kCacheTypes[kCacheTypeCount];     // value: keyword index
constexpr int kDeviceSizeCount = 4;
constexpr size_t kDeviceSizeWidth = 22;
extern const ValueItem kDeviceSizes[kDeviceSizeCount];   // value: DEVICESIZE code
constexpr int kVerifyCount = 3;
constexpr size_t kVerifyWidth = 18;
extern const ValueItem kVerifyModes[kVerifyCount];       // value: keyword index
constexpr int kSectorSizeCount = 32;
constexpr size_t kSectorSizeWidth = 5;

// The item of a value list that holds `value`, or `fallback`.
int ValueItemOf(const ValueItem* items, int count, int16_t value, int fallback);
