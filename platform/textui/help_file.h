#pragma once
// The kit's help file: numbered, named topics with bodies and cross-references, and an
// index. The text format is described in help_format.md beside this file.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace textui {

struct HelpLink {
    int line = 0;      // 0-based line of the topic body
    int col = 0;       // 0-based column of the shown text
    int length = 0;
    uint16_t topic = 0;
};

struct HelpTopic {
    uint16_t number = 0;
    std::string name;
    std::vector<std::string> lines;   // as shown, cross-reference marks removed
    std::vector<HelpLink> links;
};

struct HelpIndexEntry {
    std::string text;
    uint16_t topic = 0;
};

class HelpFile {
public:
    // Reads and checks a help file; false with a reason (and its line) when it is not one.
    bool load(const std::string& path, std::string* error = nullptr);
    bool parse(std::string_view text, std::string* error = nullptr);

    const HelpTopic* topic(uint16_t number) const;
    const std::vector<HelpTopic>& topics() const { return topics_; }
    const std::vector<HelpIndexEntry>& index() const { return index_; }

private:
    std::vector<HelpTopic> topics_;
    std::vector<HelpIndexEntry> index_;
    std::unordered_map<uint16_t, size_t> byNumber_;   // topic number to its place in topics_
};

}  // namespace textui
