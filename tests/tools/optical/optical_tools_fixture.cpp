/*
 * Builds the main window for the optical tests and answers the modal dialogs and message boxes
 * that the program opens while a test is blocked inside a call. Tests queue their answers first,
 * then call the program; dialog answers run as session script steps, box answers through the
 * message box hook. Mismatches are gathered in a list instead of failing on the spot, so a test
 * has to end with expectAllAnswered to see them.
 */
#include "tests/tools/optical/optical_tools_fixture.h"

#include <cstring>

namespace optical_tools {

std::string itemText(HWND dialog, int id)
{
    char text[256] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

OpticalTools::OpticalTools()
{
    VTREGISTERDEFAULTS();
    gAppPreferences = ScsiStruct{};
    frame = new zAppFrame(nullptr, new zSizer(0, 0, 630, 395), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Tools");
    statusLine = new StatusLine(frame, new zGravSizer(zGravBottom, frame->sizer()));
    win::setMessageBoxHook([this](const win::MessageBoxCall& call) -> int {
        shownBoxes.push_back(call);
        // A box that does not match is answered IDNO and leaves the queue as it is, so the
        // expected answer still waits for its own box.
        if (boxes.empty() || call.text.find(boxes.front().first) == std::string::npos) {
            unexpected.push_back("box " + call.text);
            return IDNO;
        }
        const int button = boxes.front().second;
        boxes.pop_front();
        return button;
    });
    session.pump();
}

OpticalTools::~OpticalTools()
{
    // The hook captures this fixture, so it must be gone before the members it uses are destroyed.
    win::setMessageBoxHook(nullptr);
    delete frame;
    VTRELEASEDEFAULTS();
}

void OpticalTools::expectDialog(const std::string& caption, std::function<void(HWND)> act)
{
    ++pendingDialogs;
    session.script().then([this, caption, act] {
        --pendingDialogs;
        const HWND dialog = session.find(caption);
        if (dialog == 0) {
            unexpected.push_back("no dialog " + caption);
            return;
        }
        act(dialog);
    });
}

void OpticalTools::expectBox(const std::string& text, int button) { boxes.emplace_back(text, button); }

void OpticalTools::press(HWND dialog, int id)
{
    session.clickCenter(GetDlgItem(dialog, id));
    session.pump();
}

void OpticalTools::typeInto(HWND dialog, int id, const std::string& text)
{
    SetDlgItemText(dialog, id, text.c_str());
}

void OpticalTools::setPreference(size_t offset, uint16_t value)
{
    // The value is stored low byte first: 0x1234 becomes 0x34, then 0x12.
    gAppPreferences.data()[offset] = static_cast<uint8_t>(value);
    gAppPreferences.data()[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void OpticalTools::expectAllAnswered()
{
    EXPECT_EQ(pendingDialogs, 0) << "dialogs not shown";
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty queue.
    EXPECT_TRUE(boxes.empty()) << boxes.size() << " boxes not shown, first " << boxes.front().first;
    for (const std::string& u : unexpected)
        ADD_FAILURE() << "unexpected " << u;
}

}  // namespace optical_tools
