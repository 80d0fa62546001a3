#pragma once
// Today's date and the current time as the Windows international settings write them (the
// long-date picture and the time picture), for the information pane and the log's header.
#include <string>

std::string todayLongDateText();
std::string currentTimeText();
