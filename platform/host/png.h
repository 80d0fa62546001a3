#pragma once
// Screenshots: the desktop framebuffer as an 8-bit RGB PNG, and back.
#include <string>

#include "platform/win/system.h"

namespace host {

bool writePng(const std::string& path, const win::Surface& surface);
bool readPng(const std::string& path, win::Surface& surface);

}  // namespace host
