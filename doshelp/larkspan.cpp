#include "doshelp/larkspan.h"

#include <memory>
#include <new>

#include "platform/textui/colors.h"
#include "platform/textui/help_window.h"
#include "platform/textui/kit.h"

namespace {

constexpr int kTopicHeaderWidth = 60;
constexpr uint16_t kExplodeDelay = 10;

// The kit's default set made light grey: black and blue text on light grey, white-on-blue
// and grey-on-blue highlights.
textui::ColorSet LightGreyColors() {
    textui::ColorSet c = textui::defaultColors();
    c.text = 0x70;
    c.frame = 0x70;
    c.header = 0x71;
    c.list = 0x70;
    c.listCursor = 0x1F;
    c.listMark = 0x17;
    c.scrollBar = 0x71;
    c.xref = 0x71;
    c.xrefFocused = 0x1F;
    return c;
}

// The program's directory (up to its last separator) followed by the help file's name.
std::string HelpFilePath(const std::string& programPath) {
    size_t cut = programPath.find_last_of("\\/");
    std::string dir = cut == std::string::npos ? std::string() : programPath.substr(0, cut + 1);
    return dir + "LARKSPAN.HLP";
}

// Topic 0 until Esc or a kit error; a chosen topic is shown, and every cross-reference
// followed from it, until Esc leads back to topic 0.
void Browse(textui::HelpWindow& w) {
    for (;;) {
        uint16_t cmd = w.showTopic(0);
        if (cmd == textui::ccQuit || cmd == textui::ccError) return;
        while (cmd == textui::ccSelect) cmd = w.showTopic(w.chosenTopic());
        if (cmd == textui::ccError) return;
    }
}

}  // namespace

int RunLarkspan(const std::string& programPath, textui::Host& host, std::ostream& out) {
    textui::startKit(host);
    textui::ColorSet colors = LightGreyColors();
    std::string path = HelpFilePath(programPath);
    int rows = textui::kit().screen().rows();
    std::unique_ptr<textui::HelpWindow> w(new (std::nothrow) textui::HelpWindow({2, 2, 78, rows / 2}, colors));
    if (!w) {
        textui::stopKit();
        out << "Not enough memory.\n";
        return 0;
    }
    if (!w->fits() || !w->open(path)) {
        w.reset();
        textui::stopKit();
        out << "Can't init window.\n";
        return 0;
    }
    w->setScrollBars(true, true);
    w->setHeader(" TavikSCSI Backup for DOS ");
    w->setTopicHeader(kTopicHeaderWidth);
    w->setExplode(kExplodeDelay);
    Browse(*w);
    w->erase();
    w.reset();
    textui::kit().present();
    textui::stopKit();
    return 0;
}
