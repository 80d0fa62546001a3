#pragma once
// The dBASE III data-file layout: a 32-byte file header, one 32-byte descriptor per
// field, a 0Dh terminator, then fixed-length records (a deletion flag byte, then the
// fields as text) and a 1Ah end-of-file mark. All through byte offsets.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

constexpr uint8_t kVersion = 0x03;
constexpr uint8_t kTerminator = 0x0D;
constexpr uint8_t kEndOfFile = 0x1A;
constexpr uint8_t kLive = ' ';
constexpr uint8_t kDeleted = '*';
constexpr size_t kFileHeaderSize = 32;
constexpr size_t kDescriptorSize = 32;
constexpr size_t kNameSize = 11;   // ten characters and a zero
constexpr size_t kMaxFields = 128;

// File header offsets.
constexpr size_t kHdrVersion = 0;
constexpr size_t kHdrUpdate = 1;   // YY (years since 1900), MM, DD
constexpr size_t kHdrCount = 4;
constexpr size_t kHdrHeaderLength = 8;
constexpr size_t kHdrRecordLength = 10;

// Field descriptor offsets.
constexpr size_t kFldName = 0;
constexpr size_t kFldType = 11;
constexpr size_t kFldLength = 16;
constexpr size_t kFldDecimals = 17;

// A field as given to create: type 'C' character, 'N' numeric, 'D' date (8), 'L' logical (1).
struct FieldSpec {
    std::string name;
    char type = 'C';
    uint8_t length = 0;
    uint8_t decimals = 0;
};

struct Field {
    FieldSpec spec;
    uint16_t offset = 0;   // in the record, after the deletion flag
};

struct Header {
    uint32_t recordCount = 0;
    uint16_t headerLength = 0;
    uint16_t recordLength = 0;
    std::vector<Field> fields;
};

// Checks a field list for create and lays it out; false with the reason when it is unusable.
bool layOut(std::span<const FieldSpec> specs, Header& out, std::string& why);

// The whole header (file header, descriptors, terminator) dated YY MM DD.
std::vector<uint8_t> encodeHeader(const Header& header, const uint8_t date[3]);
// Stamps the record count and the date into the first 32 bytes.
void stampHeader(uint8_t* first32, uint32_t recordCount, const uint8_t date[3]);

// The header length from the first 32 bytes, to know how much to read.
uint16_t headerLength(const uint8_t* first32);
// Reads a header of `size` bytes; false with the reason when it is not one we can use.
bool decodeHeader(std::span<const uint8_t> bytes, Header& out, std::string& why);

// Field values. The character field's text is left-aligned and blank-padded, a number
// right-aligned with its decimals; false when the value does not fit or is not valid.
bool encodeText(const FieldSpec& field, std::string_view text, uint8_t* out);
bool encodeNumber(const FieldSpec& field, double value, uint8_t* out);
// The leading decimal number of a field's text (blanks skipped), 0 when there is none.
double decodeNumber(std::string_view text);

bool sameName(std::string_view a, std::string_view b);

}  // namespace dbf
