/*
 * Fills the toolbar from a fixed table of command ids and bitmap pairs, and paints the grey
 * background under the buttons before the base class draws.
 */
#include "tools/frame/probix_bar.h"

namespace {

struct ToolButton {
    uint16_t command;
    int up;
    int depressed;
};

// Left to right; the fourth is a spacer whose id no handler takes.
constexpr ToolButton kButtons[] = {
    {10171, 13202, 13203}, {10173, 13212, 13213}, {10172, 13204, 13205}, {10006, 13218, 13218},
    {10100, 13216, 13217}, {10101, 13200, 13201}, {10104, 13206, 13207}, {10133, 13214, 13215},
    {10157, 13208, 13209}, {10158, 13210, 13211},
};

}  // namespace

ProbixBar::ProbixBar(zWindow* parent, zSizer* sizer, ulong style)
    : Toolbar(parent, sizer, style), background_(std::make_unique<zBrush>(zColor(192, 192, 192)))
{
    // The table's order is the order on screen. The layout is recomputed once, after the last
    // button is added.
    for (const ToolButton& b : kButtons)
        add(new VisBmpButton(this, zGravLeft, this->sizer(), b.command, b.up, b.depressed, 0));
    this->sizer()->relayout();
}

ProbixBar::~ProbixBar() = default;

int ProbixBar::draw(zDrawEvt* event)
{
    canvas()->lock();
    zRect dirty;
    // Fills just the part that needs repainting, and must come before Toolbar::draw or it would
    // cover what that draws.
    canvas()->getDirty(dirty);
    canvas()->fill(dirty, background_.get());
    canvas()->unlock();
    return Toolbar::draw(event);
}
