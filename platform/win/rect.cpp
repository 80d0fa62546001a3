// Rectangle helpers of USER.
#include "platform/win/region.h"
#include "platform/win/user.h"

using win::Box;

void SetRect(RECT* rect, int left, int top, int right, int bottom)
{
    // The Box round trip narrows each edge to 16 bits, so 40000 is stored as -25536.
    if (rect) *rect = Box{left, top, right, bottom}.rect();
}

void SetRectEmpty(RECT* rect)
{
    if (rect) *rect = RECT{0, 0, 0, 0};
}

void CopyRect(RECT* dest, const RECT* src)
{
    if (dest && src) *dest = *src;
}

void InflateRect(RECT* rect, int dx, int dy)
{
    if (rect) *rect = Box::of(*rect).inflate(dx, dy).rect();
}

void OffsetRect(RECT* rect, int dx, int dy)
{
    if (rect) *rect = Box::of(*rect).offset(dx, dy).rect();
}

BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b)
{
    if (!dest || !a || !b) return FALSE;
    // Both inputs are copied into Boxes first, so dest may be a or b. Rectangles that only touch
    // do not meet: {0,0,10,10} and {10,0,20,10} give left 10 and right 10, which is empty, so dest
    // becomes all zeros.
    const Box i = Box::of(*a).intersect(Box::of(*b));
    *dest = i.empty() ? RECT{0, 0, 0, 0} : i.rect();
    return !i.empty();
}

BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b)
{
    if (!dest || !a || !b) return FALSE;
    // An empty input adds nothing, so the union is then the other rectangle unchanged.
    const Box u = Box::of(*a).unite(Box::of(*b));
    *dest = u.empty() ? RECT{0, 0, 0, 0} : u.rect();
    return !u.empty();
}

BOOL IsRectEmpty(const RECT* rect)
{
    return !rect || Box::of(*rect).empty();
}

BOOL PtInRect(const RECT* rect, POINT point)
{
    return rect && Box::of(*rect).contains(point.x, point.y);
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    // A null pointer equals nothing, not even another null.
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
