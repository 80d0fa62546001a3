#pragma once
// The device screens that the CD-ROM and optical drivers share in form: the device list
// with its add, exclude, remove, save and cancel buttons, the exclude screen and the
// remove screen with its working copy. Each driver describes its own geometry, texts,
// limits and model fields.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "drvsetup/device_models.h"
#include "drvsetup/ini_profile.h"
#include "platform/textui/cell_buffer.h"

// A driver's device list in the model.
struct DeviceFields {
    uint8_t* id;
    uint8_t* lun;
    uint8_t* hostAdapter;
    uint8_t* model;
    uint8_t* n;   // NULL where the entries have no N
    uint16_t* count;
    int slots;
    const char* (*modelName)(uint8_t code);
    size_t itemWidth;
};

struct ExcludeFields {
    uint8_t* id;
    uint8_t* hostAdapter;
    uint16_t* count;
    int slots;
};

struct DeviceListScreen {
    textui::Rect rect;
    int title, label, labelRow, labelCol;
    int listRow, listCol, listWidth, listRows;
    int buttonCol;
    bool addIsDefault;   // else Cancel is the default button
    DeviceFields devices;
    ExcludeFields excludes;
    int (*add)();
    int (*exclude)();
    int (*remove)();
    bool (*write)();
    void (*readList)();
};

struct ExcludeScreen {
    textui::Rect rect;
    int title, label, labelRow, labelCol;
    int listRow, listCol, listWidth, listRows, listItems;
    int buttonRow;
    int maxHostAdapter;
    ExcludeFields excludes;
};

struct AddScreen {
    textui::Rect rect;
    int title, label;
    int listRow, listCol, listRows;
    const ModelItem* models;
    int modelCount;
    int buttonRow;
    int maxHostAdapter;
    DeviceFields devices;   // with N, the screen asks for it too
};

struct RemoveScreen {
    int title, label;
    int listWidth;
    const char* section;
    DeviceFields devices;
    std::vector<IniEdit> (*edits)();   // the section's keys, saved with the removal in one rewrite
};

int RunDeviceListScreen(const DeviceListScreen& s);
int RunAddScreen(const AddScreen& s);
int RunExcludeScreen(const ExcludeScreen& s);
int RunRemoveScreen(const RemoveScreen& s);

// The box that says a list is full.
void ShowListFull();
