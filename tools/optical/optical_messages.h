#pragma once
// The workers' message texts and the critical section around the driver requests that switch
// or write a history mark.
#include <cstdint>
#include <cstdio>

#include "tools/app_strings.h"
#include "tools/optical/app_tavik_drive.h"
#include "tools/system_helpers.h"

// The string `id` into a worker's message buffer.
inline void sayMessage(char* message, uint16_t id)
{
    std::snprintf(message, eOpticalMessageSize, "%s", appString(id).c_str());
}

// A worker's failure: its message and result 0.
inline uint16_t failWith(char* message, uint16_t id)
{
    sayMessage(message, id);
    return 0;
}

// No task switch while it lives.
class CriticalSection {
public:
    CriticalSection() { enterCriticalSection(); }
    ~CriticalSection() { leaveCriticalSection(); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
};
