// Builds a string library (GANTRY.SLB) from its readable source: one string a line,
// "NUMBER<tab>TEXT", with "#" comment lines. Texts keep their @9/@8/@7 escapes.
// Refuses numbers given twice, texts longer than 253 characters and libraries whose
// texts would start beyond byte 65534 (an offset of FFFFh marks a missing string).
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gantry_make_slb SOURCE LIBRARY\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "gantry_make_slb: cannot read %s\n", argv[1]);
        return 1;
    }
    std::map<int, std::string> texts;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // The file is read in binary, so a CR LF line end leaves its CR here; it would otherwise
        // become part of the text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        // Without a tab, `tab` is npos and `num` takes the whole line; the test below then refuses
        // it. Four digits at most keep std::stoi within range and string numbers within 0 to 9999.
        std::string num = line.substr(0, tab);
        if (tab == std::string::npos || num.empty() || num.find_first_not_of("0123456789") != std::string::npos ||
            num.size() > 4) {
            std::fprintf(stderr, "%s:%d: expected NUMBER<tab>TEXT\n", argv[1], lineNo);
            return 1;
        }
        int n = std::stoi(num);
        std::string text = line.substr(tab + 1);
        // The reader's fgets takes at most 254 characters, which is 253 of text and the newline.
        if (text.size() > 253) {
            std::fprintf(stderr, "%s:%d: string %d is longer than 253 characters\n", argv[1], lineNo, n);
            return 1;
        }
        if (!texts.emplace(n, text).second) {
            std::fprintf(stderr, "%s:%d: string %d given twice\n", argv[1], lineNo, n);
            return 1;
        }
    }
    if (texts.empty()) {
        std::fprintf(stderr, "%s: no strings\n", argv[1]);
        return 1;
    }
    // The map is sorted, so its last key is the highest number, and the index also covers the gaps
    // below it. With "AB" as string 0 and another text as string 2, count is 3, the index takes 6
    // bytes, string 0 starts at 6, string 1 gets 0xFFFF and string 2 starts at 9.
    int count = texts.rbegin()->first + 1;
    std::string index, body;
    long offset = 2L * count;
    for (int n = 0; n < count; ++n) {
        auto it = texts.find(n);
        unsigned value = 0xFFFF;
        if (it != texts.end()) {
            // Only the start is limited; the last text may run on past that byte.
            if (offset >= 0xFFFF) {
                std::fprintf(stderr, "%s: string %d would start beyond byte 65534\n", argv[1], n);
                return 1;
            }
            value = static_cast<unsigned>(offset);
            body += it->second + "\n";
            offset += static_cast<long>(it->second.size()) + 1;
        }
        index += static_cast<char>(value & 0xFF);
        index += static_cast<char>(value >> 8);
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << index << body;
    // Closing flushes the buffered bytes, so a write that fails only then still shows in the test
    // below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "gantry_make_slb: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
