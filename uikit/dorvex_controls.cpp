/*
 * Lets dialog controls take their bitmaps, brushes, fonts and colours from the program. A control
 * asks with VTM_CTLATTRIBUTES; dispatch() passes that to setControlAttributes(), where the class
 * checks the kind, picks the object for the requested part and hands it over through a setControl
 * method. An answer of 0 means that nothing was supplied. Each class takes over the GDI objects
 * given to its constructor and deletes them in its destructor, so a handle must not be given to
 * two controls or used for two parts.
 */
#include "uikit/dorvex_controls.h"

#include "platform/dlls/vantrol/vantrol.h"

namespace {

// Null is accepted, since the objects of a control are optional.
void drop(HGDIOBJ object)
{
    if (object) DeleteObject(object);
}

}  // namespace

zGenericDorvexControl::zGenericDorvexControl(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id,
                                             const char* className)
    : zGenericControl(parent, sizer, style, title, id, className)
{
}

// Every control has this second form for an item of a dialog, which takes only the id and the
// window class; style, title and sizer are not passed.
zGenericDorvexControl::zGenericDorvexControl(zDialogFrame* dialog, int id, const char* className)
    : zGenericControl(dialog, id, className)
{
}

zGenericDorvexControl::~zGenericDorvexControl()
{
    // The application object may already be gone when a late control is destroyed; the trace is
    // then left out.
    if (zApp* app = zApp::current()) app->trace("In zGenericDorvexControl destructor.");
}

int zGenericDorvexControl::dispatch(zEvent* e)
{
    // Only the attribute request is taken out here; all other messages keep their normal handling.
    if (e->msg() == VTM_CTLATTRIBUTES) return setControlAttributes(e);
    return zGenericControl::dispatch(e);
}

// The results of these calls matter: the answers below treat 0 as a refusal and some go on to the
// next kind of object.
int zGenericDorvexControl::setControlBitmap(HBITMAP bitmap) { return VTSETCTLBITMAP(hwnd(), bitmap); }
int zGenericDorvexControl::setControlBrush(HBRUSH brush) { return VTSETCTLBRUSH(hwnd(), brush); }
int zGenericDorvexControl::setControlFont(HFONT font, COLORREF color) { return VTSETCTLFONT(hwnd(), font, color); }
int zGenericDorvexControl::ackControlColorMessage() { return VTACKCTLCOLOR(hwnd()); }
// The five getters make the same query; the index alone decides which default comes back, so it
// must fit the getter used.
DWORD zGenericDorvexControl::getDefaultColor(int index) { return VTGETDEFAULT(index); }
DWORD zGenericDorvexControl::getDefaultBitmap(int index) { return VTGETDEFAULT(index); }
DWORD zGenericDorvexControl::getDefaultBrush(int index) { return VTGETDEFAULT(index); }
DWORD zGenericDorvexControl::getDefaultFont(int index) { return VTGETDEFAULT(index); }
DWORD zGenericDorvexControl::getDefaultIcon(int index) { return VTGETDEFAULT(index); }
// The second message parameter packs both the part and the kind of the request; the vantrol
// helpers take them apart.
uint16_t zGenericDorvexControl::partOf(zEvent* e) { return vtRequestPart(e->parm2()); }
uint16_t zGenericDorvexControl::kindOf(zEvent* e) { return vtRequestKind(e->parm2()); }

zDorvexButton::zDorvexButton(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id, HBITMAP up,
                             HBITMAP focus, HBITMAP down, HBITMAP disabled, HBRUSH back)
    : zGenericDorvexControl(parent, sizer, style, title, id, "VTButton"), up_(up), focus_(focus), down_(down),
      disabled_(disabled), back_(back)
{
}

zDorvexButton::zDorvexButton(zDialogFrame* dialog, int id, HBITMAP up, HBITMAP focus, HBITMAP down, HBITMAP disabled,
                             HBRUSH back)
    : zGenericDorvexControl(dialog, id, "VTButton"), up_(up), focus_(focus), down_(down), disabled_(disabled), back_(back)
{
}

zDorvexButton::~zDorvexButton()
{
    // Each handle is dropped by itself, so passing the same bitmap for two looks would delete it
    // twice.
    for (HGDIOBJ o : {HGDIOBJ(up_), HGDIOBJ(focus_), HGDIOBJ(down_), HGDIOBJ(disabled_), HGDIOBJ(back_)}) drop(o);
}

int zDorvexButton::setControlAttributes(zEvent* e)
{
    // A request of another kind is answered with 0, as in the other classes here.
    if (kindOf(e) != VTK_BUTTON) return 0;
    HBITMAP bitmap = 0;
    // The part numbers do not follow the constructor's order: part 1 is the down bitmap and part 2
    // the focus bitmap, while the constructor takes focus before down.
    switch (partOf(e)) {
    case 0: bitmap = up_; break;
    case 1: bitmap = down_; break;
    case 2: bitmap = focus_; break;
    case 3: bitmap = disabled_; break;
    default: break;
    }
    int result = bitmap ? setControlBitmap(bitmap) : 0;
    // The brush is handed over whether or not the part has a bitmap of its own.
    if (back_) result &= setControlBrush(back_);
    return result;
}

zDorvexBitmap::zDorvexBitmap(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id, HBITMAP bitmap)
    : zGenericDorvexControl(parent, sizer, style, title, id, "VTStatic"), bitmap_(bitmap)
{
}
zDorvexBitmap::zDorvexBitmap(zDialogFrame* dialog, int id, HBITMAP bitmap)
    : zGenericDorvexControl(dialog, id, "VTStatic"), bitmap_(bitmap)
{
}
zDorvexBitmap::~zDorvexBitmap() { drop(bitmap_); }

int zDorvexBitmap::setControlAttributes(zEvent* e)
{
    if (kindOf(e) != VTK_STATIC) return 0;
    // The part is not looked at: the one bitmap answers every static request.
    return bitmap_ ? setControlBitmap(bitmap_) : 0;
}

zDorvexIcon::zDorvexIcon(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id, HICON icon)
    : zGenericDorvexControl(parent, sizer, style, title, id, "VTStatic"), icon_(icon)
{
}
zDorvexIcon::zDorvexIcon(zDialogFrame* dialog, int id, HICON icon)
    : zGenericDorvexControl(dialog, id, "VTStatic"), icon_(icon)
{
}
zDorvexIcon::~zDorvexIcon()
{
    // Icons are freed with DestroyIcon, not with DeleteObject as drop() would do.
    if (icon_) DestroyIcon(icon_);
}

int zDorvexIcon::setControlAttributes(zEvent* e)
{
    if (kindOf(e) != VTK_STATIC) return 0;
    // The icon goes through the bitmap call, hence the cast; there is no separate call for icons.
    return icon_ ? setControlBitmap(static_cast<HBITMAP>(icon_)) : 0;
}

zDorvexStaticText::zDorvexStaticText(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id,
                                     COLORREF color, HBRUSH back, HFONT font)
    : zGenericDorvexControl(parent, sizer, style, title, id, "VTStatic"), color_(color), back_(back), font_(font)
{
}
zDorvexStaticText::zDorvexStaticText(zDialogFrame* dialog, int id, COLORREF color, HBRUSH back, HFONT font)
    : zGenericDorvexControl(dialog, id, "VTStatic"), color_(color), back_(back), font_(font)
{
}
zDorvexStaticText::~zDorvexStaticText()
{
    drop(back_);
    drop(font_);
}

int zDorvexStaticText::setControlAttributes(zEvent* e)
{
    if (kindOf(e) != VTK_STATIC) return 0;
    int result = 0;
    // A colour of 0, which is also black, counts as not given unless a font comes with it: with no
    // font and colour 0 this call is skipped and the brush is tried.
    if (font_ || color_) result = setControlFont(font_, color_);
    // The brush is only a fallback, used when font and colour were not given or were refused.
    if (!result && back_) result = setControlBrush(back_);
    return result ? 1 : 0;
}

zDorvexCanvas::zDorvexCanvas(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id, HBRUSH brush)
    : zGenericDorvexControl(parent, sizer, style, title, id, "VTCanvas"), brush_(brush)
{
}
zDorvexCanvas::zDorvexCanvas(zDialogFrame* dialog, int id, HBRUSH brush)
    : zGenericDorvexControl(dialog, id, "VTCanvas"), brush_(brush)
{
}
zDorvexCanvas::~zDorvexCanvas() { drop(brush_); }

int zDorvexCanvas::setControlAttributes(zEvent* e)
{
    if (kindOf(e) != VTK_STATIC) return 0;
    // A canvas has nothing but a brush to offer; without one the answer is 0.
    return brush_ ? setControlBrush(brush_) : 0;
}

namespace {

// Check boxes and radio buttons: the part's bitmap, else font and colour, else the brush;
// the first hand-over that succeeds ends the answer.
template <class W>
int firstSuccess(W* w, HBITMAP bitmap, HFONT font, COLORREF color, HBRUSH back)
{
    if (bitmap && w->setControlBitmap(bitmap)) return 1;
    // Either one is enough; the other goes along as null or 0. Black without a font is therefore
    // passed over.
    if ((font || color) && w->setControlFont(font, color)) return 1;
    if (back && w->setControlBrush(back)) return 1;
    return 0;
}

}  // namespace

zDorvexCheckBox::zDorvexCheckBox(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id, HBITMAP empty,
                                 HBITMAP focusEmpty, HBITMAP checked, HBITMAP focusChecked, HBITMAP disabledEmpty,
                                 HBITMAP disabledChecked, HBRUSH back, HFONT font, COLORREF color)
    : zGenericDorvexControl(parent, sizer, style, title, id, "VTCheckBox"),
      bitmaps_{empty, focusEmpty, checked, focusChecked, disabledEmpty, disabledChecked}, back_(back), font_(font),
      color_(color)
{
}

zDorvexCheckBox::zDorvexCheckBox(zDialogFrame* dialog, int id, HBITMAP empty, HBITMAP focusEmpty, HBITMAP checked,
                                 HBITMAP focusChecked, HBITMAP disabledEmpty, HBITMAP disabledChecked, HBRUSH back,
                                 HFONT font, COLORREF color)
    : zGenericDorvexControl(dialog, id, "VTCheckBox"),
      bitmaps_{empty, focusEmpty, checked, focusChecked, disabledEmpty, disabledChecked}, back_(back), font_(font),
      color_(color)
{
}

zDorvexCheckBox::~zDorvexCheckBox()
{
    for (HBITMAP b : bitmaps_) drop(b);
    drop(back_);
    drop(font_);
}

int zDorvexCheckBox::setControlAttributes(zEvent* e)
{
    if (kindOf(e) != VTK_CHECKBOX) return 0;
    // Parts in order: empty, checked, focus empty, focus checked, disabled empty, disabled checked.
    static constexpr int slot[6] = {0, 2, 1, 3, 4, 5};
    const uint16_t part = partOf(e);
    // Part 1, checked, gives slot 2 and so the checked bitmap; part 2 gives slot 1, the empty one
    // with focus. A part of 6 or more has no bitmap but can still be answered with font, colour or
    // brush.
    const HBITMAP bitmap = part < 6 ? bitmaps_[slot[part]] : 0;
    return firstSuccess(this, bitmap, font_, color_, back_);
}

zDorvexRadioButton::zDorvexRadioButton(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id,
                                       HBITMAP empty, HBITMAP focusEmpty, HBITMAP selected, HBITMAP focusSelected,
                                       HBRUSH back, HFONT font, COLORREF color)
    : zGenericDorvexControl(parent, sizer, style, title, id, "VTRadioButton"),
      bitmaps_{empty, focusEmpty, selected, focusSelected}, back_(back), font_(font), color_(color)
{
}

zDorvexRadioButton::zDorvexRadioButton(zDialogFrame* dialog, int id, HBITMAP empty, HBITMAP focusEmpty,
                                       HBITMAP selected, HBITMAP focusSelected, HBRUSH back, HFONT font, COLORREF color)
    : zGenericDorvexControl(dialog, id, "VTRadioButton"), bitmaps_{empty, focusEmpty, selected, focusSelected},
      back_(back), font_(font), color_(color)
{
}

zDorvexRadioButton::~zDorvexRadioButton()
{
    for (HBITMAP b : bitmaps_) drop(b);
    drop(back_);
    drop(font_);
}

int zDorvexRadioButton::setControlAttributes(zEvent* e)
{
    if (kindOf(e) != VTK_RADIOBUTTON) return 0;
    // The same swap as for the check box, without the disabled looks: part 1 takes bitmaps_[2],
    // the selected one, and part 2 takes bitmaps_[1], the empty one with focus.
    static constexpr int slot[4] = {0, 2, 1, 3};
    const uint16_t part = partOf(e);
    // The range test must come before the lookup; a part of 4 or more goes on with a null bitmap
    // to font, colour and brush.
    const HBITMAP bitmap = part < 4 ? bitmaps_[slot[part]] : 0;
    return firstSuccess(this, bitmap, font_, color_, back_);
}

zDorvexMeter::zDorvexMeter(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id, uint16_t limit,
                           HFONT font, COLORREF progress, COLORREF remainder)
    : zGenericDorvexControl(parent, sizer, style, title, id, "VTMeter"), progress_(progress), remainder_(remainder),
      font_(font), limit_(limit)
{
    // Storing the limit in the member is not enough: the control has to be told, which can be done
    // only after the base constructor has run.
    setMeterLimit(limit);
}

zDorvexMeter::zDorvexMeter(zDialogFrame* dialog, int id, uint16_t limit, HFONT font, COLORREF progress,
                           COLORREF remainder)
    : zGenericDorvexControl(dialog, id, "VTMeter"), progress_(progress), remainder_(remainder), font_(font), limit_(limit)
{
    setMeterLimit(limit);
}

zDorvexMeter::~zDorvexMeter() { drop(font_); }

void zDorvexMeter::setMeterLimit(uint16_t limit)
{
    // The member mirrors the value sent to the control; both are set together here.
    limit_ = limit;
    send(0x0FC8, limit);
}

uint16_t zDorvexMeter::getMeterLimit()
{
    // The control's own value wins and replaces the stored one, cut to 16 bits.
    limit_ = static_cast<uint16_t>(send(0x0FC9));
    return limit_;
}

int zDorvexMeter::setControlAttributes(zEvent* e)
{
    if (kindOf(e) != VTK_METER) return 0;
    // Part 0 is the progress colour with the font, part 1 the remainder colour alone. Both travel
    // through the font call, and a colour of 0 counts as not given, except for part 0 when a font
    // is present.
    if (partOf(e) == 0 && (progress_ || font_)) return setControlFont(font_, progress_);
    if (partOf(e) == 1 && remainder_) return setControlFont(0, remainder_);
    return 0;
}

zDorvexSpinButton::zDorvexSpinButton(zWindow* parent, zSizer* sizer, ulong style, int id, uint16_t period,
                                     HBITMAP increaseUp, HBITMAP increaseDown, HBITMAP decreaseUp, HBITMAP decreaseDown)
    : zGenericDorvexControl(parent, sizer, style, "", id, "VTSpin"),
      bitmaps_{increaseUp, increaseDown, decreaseUp, decreaseDown}, period_(period)
{
    setPeriod(period);
}

zDorvexSpinButton::zDorvexSpinButton(zDialogFrame* dialog, int id, uint16_t period, HBITMAP increaseUp,
                                     HBITMAP increaseDown, HBITMAP decreaseUp, HBITMAP decreaseDown)
    : zGenericDorvexControl(dialog, id, "VTSpin"), bitmaps_{increaseUp, increaseDown, decreaseUp, decreaseDown},
      period_(period)
{
    // Sent from the body, once the base constructor has run, so that the control starts with the
    // caller's period.
    setPeriod(period);
}

zDorvexSpinButton::~zDorvexSpinButton()
{
    for (HBITMAP b : bitmaps_) drop(b);
}

void zDorvexSpinButton::setPeriod(uint16_t period)
{
    period_ = period;
    send(0x0FD9, period);
}

int zDorvexSpinButton::setControlAttributes(zEvent* e)
{
    if (kindOf(e) != VTK_SPIN) return 0;
    const uint16_t part = partOf(e);
    // The low byte of the part names the arrow and the high byte tells whether it is pressed. Part
    // 0x0100 gives arrow 0, pressed 1 and index 1, the pressed increase arrow; 0x0101 gives index
    // 3, the pressed decrease arrow.
    const int arrow = part & 0xFF;
    const int pressed = part >> 8;
    // Keeps the index within the four bitmaps; 1 * 2 + 1 = 3 is the highest it can reach.
    if (arrow > 1 || pressed > 1) return 0;
    const HBITMAP bitmap = bitmaps_[arrow * 2 + pressed];
    // The conditional covers the whole test, so the answer is 1 only when a bitmap exists and the
    // control accepted it.
    return bitmap && setControlBitmap(bitmap) ? 1 : 0;
}
