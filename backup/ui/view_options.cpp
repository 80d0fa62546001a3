/*
 * Compares files for the list and keeps which columns it shows. setSortKey picks one of four
 * comparison functions, and compare multiplies its result by a sign that toggleReverse keeps in
 * step with the reverse flag. The settings live in one shared object, so a change shows wherever
 * current is used.
 */
#include "backup/ui/view_options.h"

#include <strings.h>

#include "backup/engine/file_node.h"

namespace {

int byName(const FileNode& a, const FileNode& b)
{
    return strcasecmp(a.getName().c_str(), b.getName().c_str());
}

// Points into the given string, which must outlive the result; "A.TAR.GZ" gives "GZ".
const char* extensionOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.c_str() + dot + 1;
}

int byType(const FileNode& a, const FileNode& b)
{
    const int byExtension = strcasecmp(extensionOf(a.getName()), extensionOf(b.getName()));
    return byExtension != 0 ? byExtension : byName(a, b);
}

int bySize(const FileNode& a, const FileNode& b)
{
    return a.getSize() > b.getSize() ? -1 : a.getSize() < b.getSize() ? 1 : 0;
}

int byDate(const FileNode& a, const FileNode& b)
{
    // Newer files come first. The date in the high word outweighs any time, so 0x2A220000 ranks
    // before 0x2A216000.
    const uint32_t ta = (static_cast<uint32_t>(a.getDate()) << 16) | a.getTime();
    const uint32_t tb = (static_cast<uint32_t>(b.getDate()) << 16) | b.getTime();
    return ta > tb ? -1 : ta < tb ? 1 : 0;
}

// Indexed by the sort key, so the order must match kSortByName to kSortByDate.
constexpr int (*comparisons[4])(const FileNode&, const FileNode&) = {byName, byType, bySize, byDate};

}  // namespace

ViewOptions::ViewOptions() : comparison(byName) {}

void ViewOptions::setSortKey(uint16_t key)
{
    // A key above 3 has no table entry and changes nothing.
    if (key > kSortByDate) return;
    sortKey = key;
    comparison = comparisons[key];
}

void ViewOptions::toggleReverse()
{
    reverse = reverse ? 0 : 1;
    sign = reverse ? -1 : 1;
}

bool ViewOptions::getDetail(int which) const
{
    return which >= 0 && which < 4 && details[which] != 0;
}

void ViewOptions::setDetail(int which, bool on)
{
    if (which >= 0 && which < 4) details[which] = on ? 1 : 0;
}

void ViewOptions::setAllDetails(bool on)
{
    for (uint8_t& d : details) d = on ? 1 : 0;
}

bool ViewOptions::anyDetails() const
{
    return details[0] || details[1] || details[2] || details[3];
}

bool ViewOptions::allDetails() const
{
    return details[0] && details[1] && details[2] && details[3];
}

int ViewOptions::compare(const FileNode& a, const FileNode& b) const
{
    return comparison(a, b) * sign;
}

int ViewOptions::getDetailsWidth() const
{
    // The name column always counts; with size and date shown the width is 110 + 80 + 80 = 270.
    int width = kNameColumnWidth;
    if (details[kDetailSize]) width += kSizeColumnWidth;
    if (details[kDetailDate]) width += kDateColumnWidth;
    if (details[kDetailTime]) width += kTimeColumnWidth;
    if (details[kDetailAttributes]) width += kAttributesColumnWidth;
    return width;
}

ViewOptions& ViewOptions::current()
{
    static ViewOptions options;
    return options;
}
