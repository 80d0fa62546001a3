/*
 * Steps one shared 32-bit state per call, wrapping on overflow, and returns its bits 16 to 30;
 * seed 1 gives 16838 first.
 */
#include "tools/optical/diagnostic_random.h"

#include <cstdint>

namespace {

uint32_t gNext = 1;

}  // namespace

void seedDiagnosticRandom(unsigned seed) { gNext = seed; }

int diagnosticRandom()
{
    gNext = gNext * 1103515245u + 12345u;
    return static_cast<int>(gNext / 65536u % 32768u);
}
