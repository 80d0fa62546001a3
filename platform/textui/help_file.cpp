/*
 * Turns the text of a help file into topics, cross-references and an index, checking it on the
 * way. load() reads the whole file and hands it to parse(), which goes line by line: directives
 * open a topic or the index, and other lines belong to whichever was opened last. Cross-references
 * are resolved after the last line, so a topic may refer to a later one. byNumber_ maps a topic
 * number to a position in topics_, which topic() uses for its lookups.
 */
#include "platform/textui/help_file.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace textui {

namespace {

constexpr std::string_view kSignature = "TAVIK HELP 1";
constexpr size_t kMaxName = 60;
constexpr size_t kMaxLine = 200;

bool fail(std::string* error, int lineNo, const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
}

// Takes plain decimal digits from 0 to 65535 and writes out on success alone. The end check
// refuses trailing characters such as "12x"; from_chars itself refuses a sign or a leading blank,
// and reports overflow through ec.
bool parseNumber(std::string_view s, uint16_t& out) {
    if (s.empty()) return false;
    unsigned value = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || p != s.data() + s.size() || value > 0xFFFF) return false;
    out = static_cast<uint16_t>(value);
    return true;
}

// Splits "{text|number}" marks out of a body line.
bool parseBodyLine(std::string_view raw, int lineIndex, HelpTopic& topic, std::string& why) {
    std::string shown;
    for (size_t i = 0; i < raw.size(); ++i) {
        char ch = raw[i];
        // A doubled brace stands for one literal brace, so this test must come before those for a
        // lone '}' and for the start of a mark.
        if ((ch == '{' || ch == '}') && i + 1 < raw.size() && raw[i + 1] == ch) {
            shown += ch;
            ++i;
            continue;
        }
        if (ch == '}') {
            why = "a lone '}' (write '}}')";
            return false;
        }
        if (ch != '{') {
            shown += ch == '\t' ? ' ' : ch;
            continue;
        }
        size_t close = raw.find('}', i + 1);
        size_t bar = raw.find('|', i + 1);
        // A bar beyond the closing brace belongs to later text, as in "{a} {b|1}", and does not
        // complete this mark.
        if (close == std::string_view::npos || bar == std::string_view::npos || bar > close) {
            why = "a cross-reference needs the form {text|topic}";
            return false;
        }
        HelpLink link;
        std::string_view text = raw.substr(i + 1, bar - i - 1);
        if (text.empty() || !parseNumber(raw.substr(bar + 1, close - bar - 1), link.topic)) {
            why = "a cross-reference needs a text and a topic number";
            return false;
        }
        // The column counts shown characters, not raw ones: "See {Files|12}." is stored as "See
        // Files." with a link at column 4, length 5, topic 12.
        link.line = lineIndex;
        link.col = static_cast<int>(shown.size());
        link.length = static_cast<int>(text.size());
        shown += text;
        topic.links.push_back(link);
        // The loop's own increment then steps past the closing brace.
        i = close;
    }
    // The limit applies to the shown text, so braces and topic numbers of marks do not count.
    if (shown.size() > kMaxLine) {
        why = "a body line longer than 200 characters";
        return false;
    }
    topic.lines.push_back(std::move(shown));
    return true;
}

}  // namespace

bool HelpFile::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, 0, "cannot open " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), error);
}

bool HelpFile::parse(std::string_view text, std::string* error) {
    topics_.clear();
    index_.clear();
    byNumber_.clear();
    bool inIndex = false, sawIndex = false;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // Going one past the end stops the loop after a last line that has no newline. An empty
        // text still passes through once and fails on the signature.
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++lineNo;
        if (lineNo == 1) {
            if (line != kSignature) return fail(error, 1, "the first line must be \"TAVIK HELP 1\"");
            continue;
        }
        // A file that ends in a newline leaves an empty piece after it, which is not a body line.
        if (nl == std::string_view::npos && line.empty()) break;
        if (!line.empty() && line[0] == ';') continue;
        if (line.starts_with(":topic ")) {
            std::string_view rest = line.substr(7);
            size_t sp = rest.find(' ');
            HelpTopic t;
            if (sp == std::string_view::npos || !parseNumber(rest.substr(0, sp), t.number))
                return fail(error, lineNo, "a topic needs a number and a name");
            t.name = std::string(rest.substr(sp + 1));
            if (t.name.empty() || t.name.size() > kMaxName) return fail(error, lineNo, "a topic name has 1 to 60 characters");
            // The size before push_back is the position the topic is about to get. Positions stay
            // valid when topics_ grows, where pointers would not.
            if (!byNumber_.emplace(t.number, topics_.size()).second)
                return fail(error, lineNo, "topic " + std::to_string(t.number) + " comes twice");
            topics_.push_back(std::move(t));
            inIndex = false;
            continue;
        }
        if (line == ":index") {
            if (sawIndex) return fail(error, lineNo, "a second index");
            inIndex = sawIndex = true;
            continue;
        }
        if (!line.empty() && line[0] == ':') return fail(error, lineNo, "unknown directive");
        if (inIndex) {
            if (line.empty()) continue;
            // Searching from the right lets the entry's text contain bars itself: "a|b|7" is the
            // text "a|b" for topic 7.
            size_t bar = line.rfind('|');
            HelpIndexEntry e;
            if (bar == std::string_view::npos || bar == 0 || !parseNumber(line.substr(bar + 1), e.topic))
                return fail(error, lineNo, "an index entry needs the form text|topic");
            e.text = std::string(line.substr(0, bar));
            index_.push_back(std::move(e));
            continue;
        }
        if (topics_.empty()) {
            if (line.empty()) continue;
            return fail(error, lineNo, "text before the first topic");
        }
        HelpTopic& t = topics_.back();
        std::string why;
        if (!parseBodyLine(line, static_cast<int>(t.lines.size()), t, why)) return fail(error, lineNo, why);
    }
    if (topics_.empty()) return fail(error, lineNo, "no topics");
    // Trailing blank lines are dropped here. No link can point at one, because a link's text has
    // at least one character.
    for (HelpTopic& t : topics_) {
        while (!t.lines.empty() && t.lines.back().empty()) t.lines.pop_back();
        for (const HelpLink& l : t.links)
            if (!topic(l.topic))
                return fail(error, 0, "topic " + std::to_string(t.number) + " refers to missing topic " + std::to_string(l.topic));
    }
    for (const HelpIndexEntry& e : index_)
        if (!topic(e.topic)) return fail(error, 0, "the index refers to missing topic " + std::to_string(e.topic));
    // Without an index directive the topics themselves form the index, in number order. The
    // pointers hold because topics_ no longer changes here. An index directive with no entries
    // leaves the index empty.
    if (!sawIndex) {
        std::vector<const HelpTopic*> sorted;
        for (const HelpTopic& t : topics_) sorted.push_back(&t);
        std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->number < b->number; });
        for (const HelpTopic* t : sorted) index_.push_back({t->name, t->number});
    }
    return true;
}

// Gives null for an unknown number. The pointer goes into topics_, so it must not be kept across
// another load() or parse().
const HelpTopic* HelpFile::topic(uint16_t number) const {
    const auto found = byNumber_.find(number);
    return found == byNumber_.end() ? nullptr : &topics_[found->second];
}

}  // namespace textui
