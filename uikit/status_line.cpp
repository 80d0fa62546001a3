/*
 * Shows help for the highlighted menu entry and brings back a standing message when the menu
 * closes. setupHilite connects a frame's menu to hilite, which picks a text from the table or the
 * string resources and gives it to the item's put. put paints at once and remembers the text, so
 * that a later draw can repeat it. The line owns its font, and its height follows from that font,
 * so a font change means measuring and laying out again.
 */
#include "uikit/status_line.h"

#include <cstring>
#include <string>

namespace {

const char* const blanks = "                                                    ";  // 52: wipes the last help text

}  // namespace

StatusItem::StatusItem(StatusLine* line, zSizer* sizer) : Visual(line, sizer), line_(line) {}

void StatusItem::draw(const zRect&)
{
    zDisplay* d = line_->canvas();
    d->lock();
    const int x = sizer_->x(), y = sizer_->y(), w = sizer_->width(), h = sizer_->height();
    const int cw = line_->charWidth();
    zPen shadow(zColor(GetSysColor(COLOR_BTNSHADOW)));
    zPen white(zColor(255, 255, 255));
    zPen* old = d->pen(&shadow);
    // Shadow above and at the left with white below and at the right makes the field look sunken.
    d->moveTo(x + cw, 3);
    d->lineTo(x + w - cw, 3);
    d->moveTo(x + cw, 3);
    d->lineTo(x + cw, y + h - 3);
    d->pen(&white);
    d->moveTo(x + cw, y + h - 3);
    d->lineTo(x + w - cw, y + h - 3);
    d->moveTo(x + w - cw, 3);
    // A line stops short of its end point, so h - 2 is needed to paint the corner at h - 3.
    d->lineTo(x + w - cw, y + h - 2);
    // The pens are locals, so the old one must be back before they go out of scope.
    d->pen(old);
    if (line_->font()) d->font(line_->font());
    d->textColor(zColor(GetSysColor(COLOR_BTNTEXT)));
    d->backColor(zColor(GetSysColor(COLOR_BTNFACE)));
    d->text(x + 2 * cw, y + 4, text_);
    d->unlock();
}

void StatusItem::put(const char* text)
{
    zDisplay* d = line_->canvas();
    d->lock();
    if (line_->font()) d->font(line_->font());
    const int x = sizer_->x(), y = sizer_->y(), h = sizer_->height();
    const int cw = line_->charWidth();
    const int width = d->getTextExtent(text ? text : "").cx;
    // New text covers its own width, so just the leftover tail is erased. With x 0, character
    // width 8, old width 120 and new width 80, the fill runs from 80 + 16 = 96 to 136.
    if (width < lastWidth_) {
        zBrush face(zColor(GetSysColor(COLOR_BTNFACE)));
        d->fill(zRect(x + width + 2 * cw, y + 4, x + lastWidth_ + 2 * cw, y + h - 3), &face);
    }
    lastWidth_ = static_cast<int16_t>(width);
    text_ = zString(text);
    d->textColor(zColor(GetSysColor(COLOR_BTNTEXT)));
    d->backColor(zColor(GetSysColor(COLOR_BTNFACE)));
    d->text(x + 2 * cw, y + 4, text_);
    d->unlock();
}

void StatusItem::setBackgroundMessage(const char* text)
{
    // Kept apart from text_, which help texts overwrite, so that refreshBackgroundMessage can
    // restore it.
    background_ = zString(text);
    put(background_);
}

void StatusItem::refreshBackgroundMessage() { put(background_); }

// Takes over the font passed in and deletes it later; a null font is replaced by a default one.
StatusLine::StatusLine(zFrameWin* frame, zGravSizer* sizer, zFont* font, ulong style)
    : VisualPane(frame, sizer, style), font_(font ? font : new zFont("Helv", zPrPoint{0, 120}, FW_NORMAL))
{
    // Its own window's background: the pane class is shared with the program's other panes.
    setHandler(WM_ERASEBKGND, [this](zEvent* e) {
        RECT r{};
        GetClientRect(hwnd(), &r);
        // Made anew for each erase, so a changed system color is picked up.
        const HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        FillRect(static_cast<HDC>(e->parm1()), &r, face);
        DeleteObject(face);
        return 1;
    });
    // The height must be set before the item is laid out within the line.
    measure();
    item_ = new StatusItem(this, new zGravSizer(zGravCenter, this->sizer()));
    root()->append(item_);
    this->sizer()->relayout();
}

StatusLine::~StatusLine()
{
    // A status line deleted with its frame finds the frame already half gone.
    if (hiliteFrame_ && parent() && hiliteFrame_->menu()) hiliteFrame_->menu()->removeHiliteHandler();
    delete font_;
}

void StatusLine::measure()
{
    canvas()->lock();
    canvas()->font(font_);
    const TEXTMETRIC tm = canvas()->getTextMetrics();
    extent_ = canvas()->getTextExtent("M");
    canvas()->unlock();
    // The 7 is the 4 pixels above the text and the 3 below it that the item uses: a font 16 high
    // gives 4 + 16 + 3 = 23.
    sizer()->setSize(0, tm.tmHeight + 7);
}

void StatusLine::setupHilite(int16_t count, const char** texts)
{
    zApp* app = zApp::current();
    if (app && app->rootWindow()) setupHilite(app->rootWindow(), count, texts);
}

void StatusLine::setupHilite(zFrameWin* frame, int16_t count, const char** texts)
{
    // The table is not copied, so it must outlive its use here.
    table_ = texts;
    count_ = count;
    if (!frame || !frame->menu()) return;
    // Set just when a handler is installed, which tells the destructor whether there is one to
    // remove.
    hiliteFrame_ = frame;
    frame->menu()->setHiliteHandler(this, &StatusLine::hilite);
}

void StatusLine::removeHilite()
{
    zApp* app = zApp::current();
    if (app && app->rootWindow() && app->rootWindow()->menu()) app->rootWindow()->menu()->removeHiliteHandler();
    hiliteFrame_ = nullptr;
}

void StatusLine::font(zFont* font)
{
    // Without this check, passing the current font would delete it and then go on using it.
    if (font == font_) return;
    delete font_;
    font_ = font;
    measure();
    sizer()->relayout();
    invalidate();
}

int StatusLine::hilite(zEvent* e)
{
    const UINT id = e->parm1();
    const WORD flags = e->loParam2();
    const HMENU menu = e->hiParam2();
    // This pair of values is how Windows reports that the menu has closed.
    if (flags == 0xFFFF && menu == 0) {
        item_->refreshBackgroundMessage();
        return 1;
    }
    // An entry without help shows blanks, which wipe the previous entry's text.
    std::string text = blanks;
    if (table_) {
        // Ids count from 1, so id 1 reads table_[0]; an id out of range or a null entry keeps the
        // blanks. While a table is set, the string resources are not consulted.
        if (id >= 1 && id <= static_cast<UINT>(count_) && table_[id - 1]) text = table_[id - 1];
    } else if (!(flags & (MF_POPUP | MF_SEPARATOR))) {
        char buffer[100] = {};
        if (LoadString(zApp::resourceInstance(), id, buffer, sizeof buffer) > 0) text = buffer;
    }
    item_->put(text.c_str());
    return 1;
}

int StatusLine::draw(zDrawEvt* e)
{
    // The base draws first, so the white line along the top edge stays visible.
    VisualPane::draw(e);
    canvas()->lock();
    zPen white(zColor(255, 255, 255));
    zPen* old = canvas()->pen(&white);
    canvas()->moveTo(0, 0);
    canvas()->lineTo(clientRect().width(), 0);
    canvas()->pen(old);
    canvas()->unlock();
    return 1;
}
