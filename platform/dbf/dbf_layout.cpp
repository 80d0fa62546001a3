/*
 * Converts between the bytes of a dBASE III header and a Header, and between values and the text
 * in a record. layOut is the one place where field lists are checked and offsets assigned;
 * decodeHeader sends what it read through it too, so created and opened files obey the same rules.
 * Functions that can refuse return false, and the header ones fill their output only on success.
 * The functions keep no state and do no file access; callers supply buffers of the right size.
 */
#include "platform/dbf/dbf_layout.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/dos/le_bytes.h"

namespace dbf {

namespace {

// isalpha lets a lower-case first letter through, but the loop then refuses it, so "NAME_1" passes
// while "name", "1A" and "_A" do not.
bool validName(std::string_view name)
{
    if (name.empty() || name.size() > kNameSize - 1 || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name)
        if (!std::isupper(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// Lengths dBASE III allows for each type; empty when the type is not one of its four.
std::string checkType(const FieldSpec& f)
{
    switch (f.type) {
    case 'C':
        if (f.length < 1 || f.length > 254) return "character length must be 1 to 254";
        if (f.decimals != 0) return "character fields have no decimals";
        return "";
    case 'N':
        if (f.length < 1 || f.length > 19) return "numeric length must be 1 to 19";
        // The extra 2 leaves room for a digit and the point: length 5 takes 3 decimals, as in
        // "0.123", but not 4.
        if (f.decimals > 15 || (f.decimals > 0 && f.decimals + 2 > f.length)) return "too many decimals for the length";
        return "";
    case 'D':
        return f.length == 8 && f.decimals == 0 ? "" : "date fields are 8 long";
    case 'L':
        return f.length == 1 && f.decimals == 0 ? "" : "logical fields are 1 long";
    default:
        return "type must be C, N, D or L";
    }
}

// The length of the decimal number ([sign] digits [. digits]) at the start of `text`, 0 when none.
size_t decimalLength(std::string_view text)
{
    size_t i = 0, digits = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) ++digits;
    return digits > 0 ? i : 0;
}

}  // namespace

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Fields lie one after another: a C of 10 and an N of 5 get offsets 1 and 11, the record length is
// 16 and the header length 32 + 2 * 32 + 1 = 97.
bool layOut(std::span<const FieldSpec> specs, Header& out, std::string& why)
{
    if (specs.empty() || specs.size() > kMaxFields) {
        why = "a data file has 1 to " + std::to_string(kMaxFields) + " fields";
        return false;
    }
    Header h;
    // Starts at 1 because byte 0 of a record is the deletion flag.
    uint32_t offset = 1;
    for (const FieldSpec& spec : specs) {
        if (!validName(spec.name)) {
            why = "field name \"" + spec.name + "\" is not 1 to 10 upper-case letters, digits or _";
            return false;
        }
        if (std::string t = checkType(spec); !t.empty()) {
            why = "field " + spec.name + ": " + t;
            return false;
        }
        // An exact comparison is enough, as validName has let only upper-case names through.
        for (const Field& f : h.fields)
            if (f.spec.name == spec.name) {
                why = "field " + spec.name + " appears twice";
                return false;
            }
        h.fields.push_back(Field{spec, static_cast<uint16_t>(offset)});
        offset += spec.length;
    }
    if (offset > 0xFFFF) {
        why = "records longer than 65535 bytes";
        return false;
    }
    h.recordLength = static_cast<uint16_t>(offset);
    h.headerLength = static_cast<uint16_t>(kFileHeaderSize + kDescriptorSize * specs.size() + 1);
    out = std::move(h);
    return true;
}

// Changes bytes 1 to 7 only, so a header read from a file keeps all its other bytes.
void stampHeader(uint8_t* first32, uint32_t recordCount, const uint8_t date[3])
{
    for (int i = 0; i < 3; ++i) first32[kHdrUpdate + i] = date[i];
    dos::putLeDword(first32 + kHdrCount, recordCount);
}

// Expects a header from layOut or decodeHeader, whose headerLength has room for every descriptor
// and the terminator.
std::vector<uint8_t> encodeHeader(const Header& header, const uint8_t date[3])
{
    // The zero fill also ends each name, which has at most 10 of its 11 bytes in use.
    std::vector<uint8_t> bytes(header.headerLength, 0);
    bytes[kHdrVersion] = kVersion;
    stampHeader(bytes.data(), header.recordCount, date);
    dos::putLeWord(bytes.data() + kHdrHeaderLength, header.headerLength);
    dos::putLeWord(bytes.data() + kHdrRecordLength, header.recordLength);
    uint8_t* d = bytes.data() + kFileHeaderSize;
    for (const Field& f : header.fields) {
        for (size_t i = 0; i < f.spec.name.size(); ++i) d[kFldName + i] = static_cast<uint8_t>(f.spec.name[i]);
        d[kFldType] = static_cast<uint8_t>(f.spec.type);
        d[kFldLength] = f.spec.length;
        d[kFldDecimals] = f.spec.decimals;
        d += kDescriptorSize;
    }
    *d = kTerminator;
    return bytes;
}

uint16_t headerLength(const uint8_t* first32) { return dos::leWord(first32 + kHdrHeaderLength); }

bool decodeHeader(std::span<const uint8_t> bytes, Header& out, std::string& why)
{
    if (bytes.size() < kFileHeaderSize) {
        why = "shorter than a data-file header";
        return false;
    }
    if (bytes[kHdrVersion] != kVersion) {
        char text[64];
        std::snprintf(text, sizeof text, "version byte %02Xh is not a dBASE III data file without memos", bytes[0]);
        why = text;
        return false;
    }
    const uint16_t hlen = headerLength(bytes.data());
    // The least possible is 65 bytes: file header, one descriptor and the terminator. The upper
    // bound keeps the reads below within the buffer.
    if (hlen < kFileHeaderSize + kDescriptorSize + 1 || hlen > bytes.size()) {
        why = "header length " + std::to_string(hlen) + " is impossible";
        return false;
    }
    std::vector<FieldSpec> specs;
    size_t at = kFileHeaderSize;
    while (at < hlen && bytes[at] != kTerminator) {
        // A descriptor cut off by the header's end is refused before any of its bytes are read.
        if (at + kDescriptorSize > hlen) {
            why = "field descriptors run past the header length";
            return false;
        }
        const uint8_t* d = bytes.data() + at;
        FieldSpec spec;
        // A name without a zero comes out 11 characters long, which layOut then refuses.
        for (size_t i = 0; i < kNameSize && d[kFldName + i] != 0; ++i) spec.name += static_cast<char>(d[kFldName + i]);
        spec.type = static_cast<char>(d[kFldType]);
        spec.length = d[kFldLength];
        spec.decimals = d[kFldDecimals];
        specs.push_back(spec);
        at += kDescriptorSize;
    }
    // The loop ended by using up the header and not by meeting the terminator.
    if (at >= hlen) {
        why = "no field terminator within the header";
        return false;
    }
    Header h;
    if (!layOut(specs, h, why)) return false;
    // Replaces the computed length: a header may have spare bytes after its terminator, and the
    // records start where the file says.
    h.headerLength = hlen;
    const uint16_t rlen = dos::leWord(bytes.data() + kHdrRecordLength);
    // The stored length must agree with the fields, or each record after the first would be read
    // from the wrong place.
    if (rlen != h.recordLength) {
        why = "record length " + std::to_string(rlen) + " does not match the fields (" + std::to_string(h.recordLength) + ")";
        return false;
    }
    h.recordCount = dos::leDword(bytes.data() + kHdrCount);
    out = std::move(h);
    return true;
}

bool encodeText(const FieldSpec& field, std::string_view text, uint8_t* out)
{
    if (field.type == 'N') {
        std::string_view t = text;
        while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
        while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
        // Blank text is accepted and stores an empty number, which decodeNumber reads as 0;
        // otherwise the whole text must be a number.
        if (t.size() > field.length || (!t.empty() && decimalLength(t) != t.size())) return false;
        // Padding goes in front: "12" in a field of 5 becomes three blanks and "12".
        const size_t pad = field.length - t.size();
        for (size_t i = 0; i < pad; ++i) out[i] = ' ';
        for (size_t i = 0; i < t.size(); ++i) out[pad + i] = static_cast<uint8_t>(t[i]);
        return true;
    }
    if (text.size() > field.length) return false;
    for (size_t i = 0; i < field.length; ++i) out[i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
    return true;
}

bool encodeNumber(const FieldSpec& field, double value, uint8_t* out)
{
    // Infinity and NaN would print as words that could fit the field, so they are refused first.
    if (field.type != 'N' || !std::isfinite(value)) return false;
    char text[48];
    const int n = std::snprintf(text, sizeof text, "%*.*f", field.length, field.decimals, value);
    // snprintf returns the full length even when it cuts the text. With length 6 and 2 decimals,
    // 3.14159 gives "  3.14", while 12345.6 needs 8 characters and is refused. The width pads
    // shorter numbers, so a success fills the field exactly.
    if (n < 0 || n > field.length) return false;
    for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(text[i]);
    return true;
}

double decodeNumber(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // Only the decimal part is handed on, since strtod would also take exponents, hexadecimal and
    // "inf"; the copy gives it the closing zero it needs.
    const std::string number(text.substr(0, decimalLength(text)));
    return number.empty() ? 0 : std::strtod(number.c_str(), nullptr);
}

}  // namespace dbf
