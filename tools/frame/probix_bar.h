#pragma once
// The main frame's toolbar: ten bitmap buttons whose commands reach the frame as the menu
// items of the same ids do.
#include <memory>

#include "uikit/button.h"

class ProbixBar : public Toolbar {
public:
    ProbixBar(zWindow* parent, zSizer* sizer, ulong style = 0);
    ~ProbixBar() override;
    int draw(zDrawEvt* event) override;

private:
    std::unique_ptr<zBrush> background_;
};
