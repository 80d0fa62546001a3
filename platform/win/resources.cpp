// Compiled-in modules and their resources: registration, instances, loading of
// strings, accelerators, bitmaps, icons and cursors, and drawing icons.
#include "platform/win/resources.h"

#include <cstring>
#include <strings.h>

#include "platform/win/dc.h"
#include "platform/win/system_bitmaps.h"

namespace win {

namespace {

// Holds a pointer to each compiled-in module in the order of registration. The list lives inside
// the function because ModuleRegistration objects may be built during static initialisation, in an
// order between source files that the language leaves open; the first call builds the vector
// before it is used. moduleInstance walks this list and relies on its order when two modules share
// a name.
std::vector<const ResourceModule*>& registry()
{
    static std::vector<const ResourceModule*> modules;
    return modules;
}

// The object behind an HINSTANCE. It owns the parsed resources, so the pointers that resourcesOf
// and findDialog hand out are good only while this object stays in the handle table.
struct Module : Object {
    Module() : Object(Kind::Module) {}
    std::string name;
    std::unique_ptr<ResourceSet> resources;
};

// Reads a little-endian number of up to four bytes, starting from the highest byte. A byte past
// the end counts as 0, so a short palette yields black instead of an outside read. The bytes 36 00
// 00 00 give 0x36, which is 54.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | (at + static_cast<size_t>(i) < b.size() ? b[at + static_cast<size_t>(i)] : 0);
    return v;
}

// An icon or cursor from a BMP: magenta pixels are transparent.
HICON iconFromBmp(const std::vector<uint8_t>& bytes)
{
    // The decoder delivers a bitmap handle, used here only as a stopover; a rejected file gives no
    // Bitmap and so the icon is 0.
    const HBITMAP bm = bitmapFromBmp(bytes);
    Bitmap* b = system().get<Bitmap>(bm, Kind::Bitmap);
    if (!b) return 0;
    auto icon = std::make_unique<Icon>();
    icon->image = b->surface;
    // A one-bit file is decoded into a bitmap created with one bit per pixel, but the icon is kept
    // as a colour picture.
    icon->image.monochrome = false;
    icon->mask.resize(icon->image.pixels.size());
    // A mask entry of 1 means the pixel is left out by DrawIcon, 0 means it is painted. The match
    // is exact: 0xFF00FE stays visible.
    for (size_t i = 0; i < icon->image.pixels.size(); ++i) icon->mask[i] = icon->image.pixels[i] == 0xFF00FF;
    // This must come after the surface has been copied, since b points into the object being
    // deleted.
    DeleteObject(bm);
    return system().add(std::move(icon));
}

// The system's own icons: 32 x 32 pictures drawn from a small pixel table.
HICON systemIcon(uint16_t id)
{
    // Each system icon is built once and its handle shared by later calls.
    auto& cache = system().systemIcons;
    if (auto it = cache.find(id); it != cache.end()) return it->second;
    static const char* const stop[16] = {
        "....rrrrrrrr....", "...rrrrrrrrrr...", "..rrrrrrrrrrrr..", ".rrrrrrrrrrrrrr.", "rrrrwrrrrrrwrrrr",
        "rrrrwwrrrrwwrrrr", "rrrrrwwrrwwrrrrr", "rrrrrrwwwwrrrrrr", "rrrrrrrwwrrrrrrr", "rrrrrrwwwwrrrrrr",
        "rrrrrwwrrwwrrrrr", "rrrrwwrrrrwwrrrr", ".rrrwrrrrrrwrrr.", "..rrrrrrrrrrrr..", "...rrrrrrrrrr...", "....rrrrrrrr...."};
    static const char* const bang[16] = {
        ".......yy.......", "......yyyy......", "......yyyy......", ".....yybbyy.....", ".....yybbyy.....",
        "....yyybbyyy....", "....yyybbyyy....", "...yyyybbyyyy...", "...yyyybbyyyy...", "..yyyyybbyyyyy..",
        "..yyyyyyyyyyyy..", ".yyyyyybbyyyyyy.", ".yyyyyybbyyyyyy.", "yyyyyyyyyyyyyyyy", "yyyyyyyyyyyyyyyy", "................"};
    static const char* const info[16] = {
        "....wwwwwwww....", "...wwwwwwwwww...", "..wwwwwbbwwwww..", ".wwwwwwbbwwwwww.", "wwwwwwwwwwwwwwww",
        "wwwwwwbbbwwwwwww", "wwwwwwwbbwwwwwww", "wwwwwwwbbwwwwwww", "wwwwwwwbbwwwwwww", "wwwwwwwbbwwwwwww",
        "wwwwwwwbbwwwwwww", ".wwwwwbbbbwwwww.", "..wwwwwwwwwwww..", "...wwwwwwwwww...", "....wwww........", ".....ww........."};
    static const char* const question[16] = {
        "....wwwwwwww....", "...wwwwwwwwww...", "..wwwwbbbbwwww..", ".wwwwbbwwbbwwww.", "wwwwwwwwwbbwwwww",
        "wwwwwwwwbbwwwwww", "wwwwwwwbbwwwwwww", "wwwwwwwbbwwwwwww", "wwwwwwwwwwwwwwww", "wwwwwwwbbwwwwwww",
        "wwwwwwwbbwwwwwww", ".wwwwwwwwwwwwww.", "..wwwwwwwwwwww..", "...wwwwwwwwww...", "....wwww........", ".....ww........."};
    static const char* const app[16] = {
        "kkkkkkkkkkkkkkkk", "knnnnnnnnnnnnnnk", "kkkkkkkkkkkkkkkk", "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk",
        "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk",
        "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kkkkkkkkkkkkkkkk", "................"};
    const char* const* art = id == IDI_HAND ? stop : id == IDI_EXCLAMATION ? bang : id == IDI_ASTERISK ? info
                           : id == IDI_QUESTION ? question : id == IDI_APPLICATION ? app : nullptr;
    // An id without a picture yields 0 and is not cached.
    if (!art) return 0;
    auto icon = std::make_unique<Icon>();
    icon->image.resize(32, 32, 0);
    // The mask starts fully transparent, and the loop then settles every pixel.
    icon->mask.assign(32 * 32, 1);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint32_t px = 0;
            bool on = true;
            // Each table character covers a 2 x 2 block, which turns 16 x 16 characters into 32 x
            // 32 pixels. The pixel at x 9, y 4 takes its colour from row 2, column 4.
            switch (art[y / 2][x / 2]) {
            case 'r': px = 0xFF0000; break;
            case 'y': px = 0xFFFF00; break;
            case 'w': px = 0xFFFFFF; break;
            case 'b': px = 0x0000FF; break;
            case 'k': px = 0x000000; break;
            case 'n': px = 0x000080; break;
            default: on = false; break;
            }
            // Text-like strokes inside the signs are black, as on the period's icons.
            if (art == bang && art[y / 2][x / 2] == 'b') px = 0x000000;
            const size_t i = static_cast<size_t>(y) * 32 + static_cast<size_t>(x);
            icon->image.pixels[i] = px;
            icon->mask[i] = on ? 0 : 1;
        }
    auto* raw = icon.get();
    // The stock mark makes DestroyIcon refuse this icon. Without it a program could destroy the
    // shared object and leave a dead handle in the cache.
    raw->stock = true;
    const HICON h = system().add(std::move(icon));
    cache[id] = h;
    return h;
}

// Looks up the file bytes of a bitmap, icon or cursor. The result points into the module's map and
// is not a copy; null means that the name is absent.
const std::vector<uint8_t>* findBytes(const std::map<std::string, std::vector<uint8_t>>& m, LPCSTR name)
{
    auto it = m.find(resourceKey(name));
    return it == m.end() ? nullptr : &it->second;
}

}  // namespace

ModuleRegistration::ModuleRegistration(const ResourceModule& module)
{
    // Only the address is kept, so the module description must outlive the registry.
    registry().push_back(&module);
}

// Turns a module name into a handle, parsing its scripts on the first request and answering from
// s.modules afterwards. A module registered under the same name after that first request is
// therefore not merged in. Names are compared without regard to case.
HINSTANCE moduleInstance(const char* name)
{
    System& s = system();
    for (auto& [n, handle] : s.modules)
        if (strcasecmp(n.c_str(), name) == 0) return handle;
    // A program whose libraries each bring a script of the same module name gets them as one
    // module; where two scripts give the same resource, the one registered first stands.
    std::unique_ptr<Module> mod;
    for (const ResourceModule* m : registry()) {
        if (strcasecmp(m->name, name) != 0) continue;
        // The vector copies only the ResourceFile records; their name and data pointers still
        // refer to the compiled-in arrays.
        ResourceSet part = parseResources(m->script, std::vector<ResourceFile>(m->files, m->files + m->fileCount));
        if (!mod) {
            mod = std::make_unique<Module>();
            mod->name = m->name;
            mod->resources = std::make_unique<ResourceSet>(std::move(part));
            continue;
        }
        ResourceSet& r = *mod->resources;
        // std::map::merge moves over only the keys that the target lacks. If both scripts define
        // string 5, the text from the first one remains and the second is dropped along with part.
        r.strings.merge(part.strings);
        r.menus.merge(part.menus);
        r.dialogs.merge(part.dialogs);
        r.accelerators.merge(part.accelerators);
        r.bitmaps.merge(part.bitmaps);
        r.icons.merge(part.icons);
        r.cursors.merge(part.cursors);
        // The first error met is kept, so a later script cannot hide it.
        if (r.error.empty()) r.error = part.error;
    }
    if (!mod) return 0;
    // The name is copied out now because mod is empty once it has been moved into the handle
    // table.
    const std::string moduleName = mod->name;
    const HINSTANCE h = s.add(std::move(mod));
    s.modules[moduleName] = h;
    return h;
}

const ResourceSet* resourcesOf(HINSTANCE instance)
{
    const Module* m = system().get<Module>(instance, Kind::Module);
    return m ? m->resources.get() : nullptr;
}

// The template returned belongs to the module, so callers must not free it.
const DialogTemplate* findDialog(HINSTANCE instance, LPCSTR name)
{
    const ResourceSet* r = resourcesOf(instance);
    if (!r) return nullptr;
    auto it = r->dialogs.find(resourceKey(name));
    return it == r->dialogs.end() ? nullptr : &it->second;
}

// Checks the header, makes a bitmap of the right size and fills it from the top row down. It
// returns 0 for anything it does not accept, before a bitmap has been created. Files of 1 bit
// become one-bit bitmaps, and all other accepted depths become 32-bit ones.
HBITMAP bitmapFromBmp(const std::vector<uint8_t>& b)
{
    // The 14-byte file header and a 40-byte info header make 54, which covers each fixed field
    // read below.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return 0;
    const uint32_t dataOffset = le(b, 10, 4);
    const uint32_t headerSize = le(b, 14, 4);
    const int width = static_cast<int32_t>(le(b, 18, 4));
    const int32_t rows = static_cast<int32_t>(le(b, 22, 4));
    const int bpp = static_cast<int>(le(b, 28, 2));
    const uint32_t compression = le(b, 30, 4);
    uint32_t colors = le(b, 46, 4);
    const bool bottomUp = rows > 0;
    // Negative heights mark top-down rows; negated in 64 bits, as the most negative has no 32-bit match.
    const int64_t height = rows < 0 ? -static_cast<int64_t>(rows) : rows;
    // The size limit also rejects a negated extreme height before it is cast to int for
    // CreateBitmap.
    if (compression != 0 || width <= 0 || height <= 0 || width > 4096 || height > 4096) return 0;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return 0;
    // A colour count of 0 stands for the full palette, so a 4-bit file gets 16 entries.
    if (colors == 0 && bpp <= 8) colors = 1u << bpp;
    // The palette follows the info header, whose length is taken from the file because longer
    // headers exist.
    const size_t palette = 14 + headerSize;
    // BMP rows are padded to a multiple of four bytes. A row 5 pixels wide at 24 bits has 120
    // bits, and (120 + 31) / 32 * 4 gives 16 bytes.
    const size_t stride = (static_cast<size_t>(width) * static_cast<size_t>(bpp) + 31) / 32 * 4;
    // The palette branch indexes b directly, so this check must cover the whole pixel area before
    // the loops start.
    if (dataOffset + stride * static_cast<size_t>(height) > b.size()) return 0;
    const HBITMAP h = CreateBitmap(width, static_cast<int>(height), 1, bpp == 1 ? 1 : 32, nullptr);
    Bitmap* bm = system().get<Bitmap>(h, Kind::Bitmap);
    for (int y = 0; y < height; ++y) {
        // A bottom-up file stores its last row first: with height 10, y 0 reads stored row 9.
        const size_t row = dataOffset + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride;
        for (int x = 0; x < width; ++x) {
            uint32_t px = 0;
            if (bpp <= 8) {
                const size_t bit = static_cast<size_t>(x) * static_cast<size_t>(bpp);
                // The leftmost pixel sits in the highest bits. At 4 bits, x 3 starts at bit 12, so
                // it is in byte 1 with a shift of 0, the low half.
                const unsigned idx = (b[row + bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // An index beyond the palette is held to its last entry. Each entry takes four
                // bytes.
                const size_t e = palette + 4 * std::min<size_t>(idx, colors - 1);
                px = (le(b, e + 2, 1) << 16) | (le(b, e + 1, 1) << 8) | le(b, e, 1);
                // One-bit bitmaps hold pure black or white, so any palette colour other than black
                // becomes white.
                if (bpp == 1) px = px ? 0xFFFFFF : 0;
            } else {
                const size_t e = row + static_cast<size_t>(x) * static_cast<size_t>(bpp / 8);
                // The file stores blue, green, red; the surface wants 0xRRGGBB. At 32 bits the
                // fourth byte is skipped.
                px = (le(b, e + 2, 1) << 16) | (le(b, e + 1, 1) << 8) | le(b, e, 1);
            }
            bm->surface.row(y)[x] = px;
        }
    }
    return h;
}

}  // namespace win

using namespace win;

// Copies a string and returns its length without the terminator. With a size of 4, "Hello" becomes
// "Hel" and the result is 3. A usable buffer is emptied first, so it holds a valid string even
// when the lookup fails and 0 is returned.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    const ResourceSet* r = resourcesOf(instance);
    if (!r) return 0;
    auto it = r->strings.find(id);
    if (it == r->strings.end()) return 0;
    const size_t n = std::min(it->second.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, it->second.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name)
{
    const ResourceSet* r = resourcesOf(instance);
    if (!r) return 0;
    auto it = r->accelerators.find(resourceKey(name));
    if (it == r->accelerators.end()) return 0;
    auto a = std::make_unique<Accel>();
    // The table gets its own copy of the entries, independent of the module's resource set.
    a->entries = it->second;
    return system().add(std::move(a));
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name)
{
    if (!instance) {
        const HBITMAP shared = IS_INTRESOURCE(name) ? systemBitmap(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name))) : 0;
        Bitmap* b = system().get<Bitmap>(shared, Kind::Bitmap);
        if (!b) return 0;
        // The system bitmap is shared, so the caller receives a copy that it can draw into or
        // delete without changing what the next caller gets.
        auto copy = std::make_unique<Bitmap>();
        copy->surface = b->surface;
        return system().add(std::move(copy));
    }
    const ResourceSet* r = resourcesOf(instance);
    const std::vector<uint8_t>* bytes = r ? findBytes(r->bitmaps, name) : nullptr;
    return bytes ? bitmapFromBmp(*bytes) : 0;
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name)
{
    // Without an instance only numeric ids are served, from the shared system icons; a name gives
    // 0. With an instance, each call decodes a new icon that DestroyIcon can remove.
    if (!instance) return IS_INTRESOURCE(name) ? systemIcon(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name))) : 0;
    const ResourceSet* r = resourcesOf(instance);
    const std::vector<uint8_t>* bytes = r ? findBytes(r->icons, name) : nullptr;
    return bytes ? iconFromBmp(*bytes) : 0;
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    if (!instance) {
        // The stock cursors are not drawn on the screen; each is a distinct handle so
        // that programs and tests can tell the hourglass from the arrow.
        const uint16_t id = IS_INTRESOURCE(name) ? static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name)) : 0;
        // A text name was turned into id 0 above, so it fails this range check as well.
        if (id < IDC_ARROW || id > IDC_SIZENS) return 0;
        auto& cache = system().systemCursors;
        if (auto it = cache.find(id); it != cache.end()) return it->second;
        auto c = std::make_unique<Icon>();
        // As with the system icons, the mark keeps DestroyCursor from removing a cached handle.
        c->stock = true;
        const HCURSOR h = system().add(std::move(c));
        cache[id] = h;
        return h;
    }
    const ResourceSet* r = resourcesOf(instance);
    const std::vector<uint8_t>* bytes = r ? findBytes(r->cursors, name) : nullptr;
    return bytes ? iconFromBmp(*bytes) : 0;
}

// Removes an icon made from module resources. Stock objects and handles of another kind give FALSE
// and stay as they are.
BOOL DestroyIcon(HICON icon)
{
    Icon* i = system().get<Icon>(icon, Kind::Icon);
    if (!i || i->stock) return FALSE;
    system().remove(icon);
    return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    // Cursors are stored as Icon objects, so the same checks apply.
    return DestroyIcon(cursor);
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon)
{
    Dc* dc = dcOf(hdc);
    const Icon* i = system().get<Icon>(icon, Kind::Icon);
    if (!dc || !i || !dc->surface || dc->info) return FALSE;
    // The icon's box is moved by the offsets of the device context, so that it can be compared
    // with the clip boxes.
    const Box at = Box{x, y, x + i->image.width, y + i->image.height}.offset(dc->dx(), dc->dy());
    for (const Box& c : dc->state.clip.boxes()) {
        const Box b = at.intersect(c);
        for (int py = b.top; py < b.bottom; ++py)
            for (int px = b.left; px < b.right; ++px) {
                // The index counts from the icon's own corner, not from the clipped box, so a
                // partly hidden icon keeps its picture in place. With the box at 10, 10 and a
                // width of 32, the pixel at 12, 11 is entry 34.
                const size_t k = static_cast<size_t>(py - at.top) * static_cast<size_t>(i->image.width) + static_cast<size_t>(px - at.left);
                if (!i->mask[k]) dc->surface->row(py)[px] = i->image.pixels[k];
            }
    }
    return TRUE;
}
