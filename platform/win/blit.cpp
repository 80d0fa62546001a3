// BitBlt and StretchBlt between DCs with the ternary raster operations, converting
// between monochrome and colour surfaces as GDI did.
#include <vector>

#include "platform/win/dc.h"
#include "platform/win/raster.h"

using namespace win;

namespace {

// Source pixel as the destination sees it: a monochrome source turns white into the
// destination's background colour and black into its text colour; a colour source
// going to a monochrome destination turns its background colour white, the rest black.
uint32_t convert(uint32_t p, const Dc& src, const Dc& dst)
{
    const bool srcMono = src.surface->monochrome, dstMono = dst.surface->monochrome;
    if (srcMono && !dstMono) return p ? toPixel(dst.state.bkColor) : toPixel(dst.state.textColor);
    if (!srcMono && dstMono) return p == toPixel(src.state.bkColor) ? 0xFFFFFF : 0;
    return p;
}

bool blit(Dc& dst, int x, int y, int w, int h, Dc* src, int sx, int sy, int sw, int sh, DWORD rop)
{
    if (dst.info || !dst.surface) return FALSE;
    const unsigned code = (rop >> 16) & 0xFF;
    if (!ropUsesSource(code)) {
        Box b{x, y, x + w, y + h};
        if (w < 0) std::swap(b.left, b.right);
        if (h < 0) std::swap(b.top, b.bottom);
        brushBox(dst, b.offset(dst.dx(), dst.dy()), dst.state.brush, rop);
        return TRUE;
    }
    if (!src || !src->surface || w == 0 || h == 0 || sw == 0 || sh == 0) return FALSE;
    const bool mirrorX = (w < 0) != (sw < 0), mirrorY = (h < 0) != (sh < 0);
    auto norm = [](int& pos, int& len) { if (len < 0) { pos += len; len = -len; } };
    norm(x, w); norm(y, h); norm(sx, sw); norm(sy, sh);
    const int dx0 = x + dst.dx(), dy0 = y + dst.dy();
    const int sx0 = sx + src->dx(), sy0 = sy + src->dy();
    const Surface& ss = *src->surface;
    const Brush* brush = system().get<Brush>(dst.state.brush, Kind::Brush);
    const bool pattern = ropUsesPattern(code);
    // Copying a surface onto itself reads from a snapshot so overlapping moves stay right.
    std::vector<uint32_t> snapshot;
    const uint32_t* sp = ss.pixels.data();
    if (&ss == dst.surface) {
        snapshot = ss.pixels;
        sp = snapshot.data();
    }
    const Box target = Box{dx0, dy0, dx0 + w, dy0 + h};
    for (const Box& c : dst.state.clip.boxes()) {
        const Box b = target.intersect(c);
        for (int py = b.top; py < b.bottom; ++py) {
            int ry = (py - dy0) * sh / h;
            if (mirrorY) ry = sh - 1 - ry;
            const int srcY = sy0 + ry;
            uint32_t* row = dst.surface->row(py);
            for (int px = b.left; px < b.right; ++px) {
                int rx = (px - dx0) * sw / w;
                if (mirrorX) rx = sw - 1 - rx;
                const int srcX = sx0 + rx;
                if (srcX < 0 || srcY < 0 || srcX >= ss.width || srcY >= ss.height) continue;
                const uint32_t s = convert(sp[static_cast<size_t>(srcY) * static_cast<size_t>(ss.width) + static_cast<size_t>(srcX)], *src, dst);
                if (code == 0xCC) {
                    row[px] = s;
                    continue;
                }
                const uint32_t p = pattern && brush ? brushPixel(*brush, px - dst.originX, py - dst.originY, dst) : 0;
                row[px] = rop3Apply(code, p, s, row[px]);
            }
        }
    }
    return TRUE;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop)
{
    Dc* d = dcOf(dest);
    if (!d) return FALSE;
    return blit(*d, x, y, width, height, dcOf(src), srcX, srcY, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop)
{
    Dc* d = dcOf(dest);
    if (!d) return FALSE;
    return blit(*d, x, y, width, height, dcOf(src), srcX, srcY, srcWidth, srcHeight, rop);
}
