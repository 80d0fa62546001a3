#pragma once
// Resources: each program writes its string tables, menus, dialogs, accelerators,
// bitmaps, icons and cursors in an .rc-like text file that the build compiles in
// (tavik_resources in resources.cmake); the layer finds them by module, type and id.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace win {

struct ResourceFile {
    const char* name;
    const uint8_t* data;
    size_t size;
};

// A compiled-in module: its name (the program's), the resource script and the files it names.
struct ResourceModule {
    const char* name;
    const char* script;
    const ResourceFile* files;
    size_t fileCount;
};

// Registers a compiled-in module at start; the generated resource file holds one.
struct ModuleRegistration {
    explicit ModuleRegistration(const ResourceModule& module);
};

// A static library that compiles its resources in (tavik_resources on the library) names
// them once in a file the linker surely keeps: the generated file is then kept with it.
#define TAVIK_KEEP_RESOURCES(NAME)                                            \
    const win::ResourceModule& tavikResourcesOf_##NAME();                     \
    [[maybe_unused]] static const win::ResourceModule& tavikKeep_##NAME = tavikResourcesOf_##NAME()

struct DialogItem {
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string className;
    std::string text;
};

// A dialog template in dialog units, as DIALOG statements describe it.
struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string menu;
    std::string className;
    std::string caption;
    int16_t pointSize = 0;
    std::string faceName;
    std::vector<DialogItem> items;
};

struct MenuTemplateItem {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    std::vector<MenuTemplateItem> popup;
};

// The parsed resources of one module.
struct ResourceSet {
    std::map<uint16_t, std::string> strings;
    std::map<std::string, std::vector<MenuTemplateItem>> menus;
    std::map<std::string, DialogTemplate> dialogs;
    std::map<std::string, std::vector<ACCEL>> accelerators;
    std::map<std::string, std::vector<uint8_t>> bitmaps;   // BMP file bytes
    std::map<std::string, std::vector<uint8_t>> icons;
    std::map<std::string, std::vector<uint8_t>> cursors;
    std::string error;                                     // the first problem the parser found
};

// Parses a resource script; files are looked up by the names the script gives.
ResourceSet parseResources(const std::string& script, const std::vector<ResourceFile>& files);
// The key of a resource name as the lookups use it: "#123" for numeric ids, else upper case.
std::string resourceKey(LPCSTR name);
// The resources of a module instance (null for an unknown instance).
const ResourceSet* resourcesOf(HINSTANCE instance);
// The instance handle of a compiled-in module, made on first use (0 when unknown).
HINSTANCE moduleInstance(const char* name);
// Decodes an uncompressed BMP file (1, 4, 8, 24 or 32 bits) into a bitmap object.
HBITMAP bitmapFromBmp(const std::vector<uint8_t>& bytes);
const DialogTemplate* findDialog(HINSTANCE instance, LPCSTR name);
// Value of a style or id name the scripts may use (WS_CHILD, IDOK, ...); false when unknown.
bool resourceSymbol(const std::string& name, DWORD& value);

}  // namespace win
