#pragma once
// The DOS attribute bits a host file system has no place for. Read-only comes from
// the owner's write bit and directory from the file type; hidden, system and archive
// are kept beside the file.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/dos/dos_drives.h"

namespace dos {

constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;
constexpr uint8_t kAttrKeptBeside = kAttrHidden | kAttrSystem | kAttrArchive;

// The side file of a directory; it is the layer's own and never shown as an entry.
constexpr const char* kSideFileName = ".tavik-dosattr";

AttributeStore detectAttributeStore(const std::string& hostDir);

// The hidden, system and archive bits kept for a host entry, none when nothing is kept.
std::optional<uint8_t> keptAttributes(AttributeStore store, const std::string& hostDir, const std::string& hostName);
// Every side-file record of a directory at once, so a listing reads the side file once.
std::map<std::string, uint8_t> sideFileAttributes(const std::string& hostDir);
bool keepAttributes(AttributeStore store, const std::string& hostDir, const std::string& hostName, uint8_t bits);
void forgetAttributes(AttributeStore store, const std::string& hostDir, const std::string& hostName);

}  // namespace dos
