/*
 * Maps the numeric codes kept in the settings to the texts shown on the screens. The two model
 * tables serve both as pick lists, where the chosen position gives the code to store, and as name
 * lookups, which compute a position from the code. Table order and lookup arithmetic must
 * therefore change together. The smaller value lists are searched instead, so their order is free
 * of that rule.
 */
#include "drvsetup/device_models.h"

#include <cstdio>

const ModelItem kCdromModels[kCdromModelCount] = {
    {"PIONEER", 50},
    {"PANASONIC", 51},
    {"TOSHIBA", 52},
    {"SONY", 53},
    {"NEC", 54},
    {"CHINON", 55},
    {"TEXEL SCSI-1 (DM-3020/5020)", 56},
    {"HITACHI", 57},
    {"LMSI", 58},
    {"Generic SCSI-2", 59},
    {"PHILIPS CDD-521 CD-ROM Writer", 60},
    {"TEAC CD50 / TEXEL SCSI-2", 61},
    {"Auto detect...", 0},
    {"Unknown (Data Only)", 128},
};

// Codes 50 to 61 sit at index code - 50, so 53 gives index 3, SONY. Code 0 is automatic detection,
// and other codes read as unknown.
const char* CdromModelName(uint8_t code) {
    if (code == 0) return kCdromModels[12].name;
    if (code >= 50 && code <= 61) return kCdromModels[code - 50].name;
    return kCdromModels[13].name;
}

const ModelItem kOpticalModels[kOpticalModelCount] = {
    {"Maxtor/Ricoh 800 WORM", 1},       {"Panasonic LF-5000 WORM", 2},
    {"Cherokee WORM", 3},               {"LMSI LD510 WORM", 4},
    {"Mitsubishi WORM", 5},             {"Pioneer WORM", 6},
    {"Hitachi WORM", 7},                {"Panasonic LF-5010 WORM", 8},
    {"LMSI LD1200 WORM", 9},            {"ATG 1002 WORM", 10},
    {"Sony rewritable", 11},            {"Toshiba 50 WORM", 12},
    {"Ricoh rewritable", 13},           {"Toshiba 70 WORM", 14},
    {"ISI WORM", 15},                   {"Pioneer 8 WORM", 16},
    {"Ricoh removable", 17},            {"Tahiti rewritable", 18},
    {"Hitachi rewritable", 19},         {"Pioneer multifunction", 20},
    {"Optimem WORM", 21},               {"Panasonic LF-3000 rewritble", 22},
    {"HP C1716M multifunction", 23},    {"Sony 12 WORM", 24},
    {"Panasonic LF-7010 multifunc", 25}, {"ATG GD6000 WORM", 26},
    {"Kodak 6800 WORM", 27},            {"IBM rewritable", 28},
    {"LMSI LD4100 WORM", 29},           {"Most 3.5 rewritable", 30},
    {"Insite/Iomega floptical", 31},    {"Canon rewritable", 32},
    {"HP C1716C multifunction", 40},    {"Auto detect...", 128},
};

// Codes 1 to 32 sit at index code - 1; 40 follows at index 32. Everything else, 0 included, shows
// as automatic detection.
const char* OpticalModelName(uint8_t code) {
    if (code >= 1 && code <= 32) return kOpticalModels[code - 1].name;
    if (code == 40) return kOpticalModels[32].name;
    return kOpticalModels[33].name;
}

std::string ExcludedText(int hostAdapter, int id) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "Excluded: HA %d, ID %d", hostAdapter, id);
    return buf;
}

// The values index KeywordTable, so 28 is saved as READ.
const ValueItem kCacheTypes[kCacheTypeCount] = {
    {"Default", 26}, {"Enhanced Rewritable", 27}, {"Read", 28}, {"Passthrough", 29}};

const ValueItem kDeviceSizes[kDeviceSizeCount] = {
    {"Up to 1 Gig per side", 0}, {"Up to 1.5 Gig per side", 1}, {"Up to 3.5 Gig per side", 4}, {"Up to 5.5 Gig per side", 6}};

const ValueItem kVerifyModes[kVerifyCount] = {{"Write/ Verify", 23}, {"Disabled", 24}, {"Verify After Write", 25}};

// Returns a 1-based item: in kDeviceSizes the value 4 gives item 3, while 2 gives the fallback.
int ValueItemOf(const ValueItem* items, int count, int16_t value, int fallback) {
    for (int i = 0; i < count; ++i)
        if (items[i].value == value) return i + 1;
    return fallback;
}
