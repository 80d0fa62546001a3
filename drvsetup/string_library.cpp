/*
 * Looks up numbered texts through one file-wide handle and one result buffer. OpenStringLibrary
 * comes first; while no library is open, LibraryString answers with the empty text. A read takes
 * the two-byte offset from the index, then the line at that offset, and expands its escapes before
 * handing out the buffer.
 */
#include "drvsetup/string_library.h"

#include <cstring>

#include "drvsetup/host_paths.h"

namespace {

FILE* library = nullptr;
char resultBuffer[256];

// Each search restarts at the front, so this ends only because no replacement contains the
// sequence it replaces.
void ReplaceAll(std::string& text, const char* from, const char* to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from))
        text.replace(at, std::strlen(from), to);
}

}  // namespace

FILE* OpenStringLibrary(const char* programPath) {
    CloseStringLibrary();
    std::string path = programPath;
    // The program's name is cut off after its last separator: "C:\APP\X.EXE" gives
    // "C:\APP\GANTRY.SLB", and a bare name gives a path relative to the current folder.
    size_t cut = path.find_last_of("\\/");
    path = (cut == std::string::npos ? std::string() : path.substr(0, cut + 1)) + "GANTRY.SLB";
    library = std::fopen(HostPath(path).c_str(), "rb");
    return library;
}

void CloseStringLibrary() {
    if (library) std::fclose(library);
    library = nullptr;
}

FILE* StringLibraryFile() { return library; }

std::string& ExpandLibraryEscapes(std::string& text) {
    ReplaceAll(text, "@9", "\"");
    ReplaceAll(text, "@8", "\n");
    ReplaceAll(text, "@7", "\t");
    return text;
}

const char* ReadLibraryString(FILE* file, int n) {
    if (!file || n < 0) return nullptr;
    unsigned char index[2];
    if (std::fseek(file, 2L * n, SEEK_SET) != 0 || std::fread(index, 1, 2, file) != 2) return nullptr;
    uint16_t offset = static_cast<uint16_t>(index[0] | index[1] << 8);
    if (offset == 0xFFFF) return nullptr;
    resultBuffer[0] = 0;
    // An offset at or past the end of the file gives an empty text, not NULL.
    if (std::fseek(file, long{offset}, SEEK_SET) == 0 && !std::fgets(resultBuffer, 255, file))
        resultBuffer[0] = 0;
    size_t len = std::strlen(resultBuffer);
    if (len > 0 && resultBuffer[len - 1] == '\n') resultBuffer[--len] = 0;
    if (len > 0 && resultBuffer[len - 1] == '\r') resultBuffer[--len] = 0;
    std::string text = resultBuffer;
    ExpandLibraryEscapes(text);
    // Each escape shrinks from two characters to one, so the expanded text still fits.
    std::strncpy(resultBuffer, text.c_str(), sizeof resultBuffer - 1);
    resultBuffer[sizeof resultBuffer - 1] = 0;
    return resultBuffer;
}

const char* LibraryString(int n) {
    const char* text = ReadLibraryString(library, n);
    return text ? text : "";
}
