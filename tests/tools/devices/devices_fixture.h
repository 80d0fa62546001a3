#pragma once
// The device entries on a small PC on the headless desktop with the program's resources: a
// main frame with its status line, DOS drive C: with the tape drive table, the CD-ROM
// extensions serving D:, and answers for the modal dialogs and message boxes in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/session.h"
#include "platform/win/resources.h"
#include "platform/zapp/zapp.h"
#include "support/sim_pc.h"
#include "uikit/status_line.h"

namespace devices_test {

// Adapter 0 "RV-TEST" (id 7) under the manager "Test ASPI": a fixed disk at 0, a removable
// direct-access device at 1, tape drives at 2 (density 13h) and 4 (15h, a drive whose table
// entry withholds eject, lock and retension), a processor at 3 and a CD-ROM drive at 5 (D:)
// on a disc with a data track. Adapter 1 "SECOND BUS" (id 7) has a scanner at 1:2:1.
extern const char kDevicesPc[];
std::vector<test_support::Image> devicesImages();
// Writes the tape drive table on C: and the CD-ROM drive's disc into the PC's folder; the
// bus is to be built after it.
void prepareDevicesPc(const test_support::SimPc& pc);

std::string itemText(HWND dialog, int id);
// Each item of the dialog shows its text; a mismatch names the item.
void expectTexts(HWND dialog, std::initializer_list<std::pair<int, std::string>> items);
bool isChecked(HWND dialog, int id);
// The state bits (MF_GRAYED, MF_DISABLED) of a menu item by command id.
UINT menuState(HMENU menu, UINT id);

class DevicesTest : public testing::Test {
protected:
    explicit DevicesTest(const std::string& profile = kDevicesPc);
    ~DevicesTest() override;

    // The next modal dialog must carry this caption; `act` checks it and ends it.
    void expectDialog(const std::string& caption, std::function<void(HWND)> act);
    // The next message box must contain this text; it is answered with `button`.
    void expectBox(const std::string& text, int button);
    void expectAllAnswered();
    void press(HWND dialog, int id);
    void setPreference(size_t offset, uint16_t value);
    std::string status() const { return statusLine->item()->text().str(); }
    // The shown window with this caption (0 when none).
    HWND shown(const std::string& caption) const { return session.find(caption); }
    // The command blocks sent to an address since `mark` (an index into the bus trace).
    std::vector<std::vector<uint8_t>> sentSince(size_t mark, uint8_t adapter, uint8_t id) const;
    static size_t mark();

    host::Session session;
    test_support::SimPc pc;
    zApp app{win::moduleInstance("PROBIX")};
    zAppFrame* frame = nullptr;
    StatusLine* statusLine = nullptr;
    std::deque<std::pair<std::string, std::function<void(HWND)>>> dialogs;
    std::deque<std::pair<std::string, int>> boxes;
    std::vector<std::string> unexpected;
};

}  // namespace devices_test
