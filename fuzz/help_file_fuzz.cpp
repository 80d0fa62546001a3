// A help file of any content: it reads or gives a reason; a file it reads has every index
// entry and cross-reference leading to a topic it holds, each reference inside its line,
// and the help window walks its first topic and its topic list with every key.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/textui/help_window.h"
#include "platform/textui/host_headless.h"
#include "platform/textui/keys.h"
#include "platform/textui/kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path =
        fuzz::writeScratchFile("GANTRY.HLP", fuzz::asText(data, size));
    textui::HelpFile file;
    std::string error;
    if (!file.load(path, &error)) {
        fuzz::require(!error.empty());
        return 0;
    }
    fuzz::require(!file.topics().empty());
    for (const textui::HelpIndexEntry& entry : file.index())
        fuzz::require(file.topic(entry.topic) != nullptr);
    for (const textui::HelpTopic& topic : file.topics()) {
        fuzz::require(file.topic(topic.number) == &topic);
        for (const textui::HelpLink& link : topic.links) {
            fuzz::require(file.topic(link.topic) != nullptr && link.line >= 0 &&
                          static_cast<size_t>(link.line) < topic.lines.size() + 1);
            if (static_cast<size_t>(link.line) < topic.lines.size())
                fuzz::require(static_cast<size_t>(link.col + link.length) <= topic.lines[link.line].size());
        }
    }

    textui::HeadlessHost host;
    for (uint16_t key : {textui::kDown, textui::kPgDn, textui::kEnd, textui::kTab, textui::kF1, textui::kDown,
                         textui::kEnd, textui::kPgUp, textui::kHome, textui::kEnter})
        host.key(key);
    host.click(5, 6);
    textui::startKit(host);
    {
        textui::HelpWindow window({2, 2, 40, 8}, textui::greyDialogColors());
        fuzz::require(window.open(path));
        const uint16_t first = file.topics().front().number;
        for (uint16_t result = window.showTopic(first); result == textui::ccSelect;
             result = window.showTopic(window.chosenTopic()))
            fuzz::require(file.topic(window.chosenTopic()) != nullptr);
    }
    textui::stopKit();
    return 0;
}
