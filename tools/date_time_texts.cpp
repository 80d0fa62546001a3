#include "tools/date_time_texts.h"

#include "platform/dlls/utilon/utilon.h"

namespace {

// Utilon writes its pictures and texts into buffers of at least this size.
constexpr int kUtilonText = 128;

}  // namespace

std::string todayLongDateText()
{
    char picture[kUtilonText];
    char date[kUtilonText];
    INTERNATIONALLONGDATE(picture, 0, 0);
    return TODAYSTRING(date, picture, 1);
}

std::string currentTimeText()
{
    char picture[kUtilonText];
    char time[kUtilonText];
    INTERNATIONALTIME(picture, 0);
    return CURRENTTIMESTRING(time, picture, 1);
}
