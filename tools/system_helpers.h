#pragma once
// System helpers of the tools program: Windows' critical section around driver requests that
// must not be interrupted by a task switch, the Esc-to-abort question of long loops and the
// DOS boot drive.
#include <cstdint>

class zWindow;

void enterCriticalSection();
void leaveCriticalSection();
// Drains the keyboard messages waiting in the queue, delivering all but Esc; Esc asks the
// question under the caption. 1 when the user answered Yes (abort), else 0.
uint16_t queryAbort(zWindow* window, const char* caption, const char* question);
// The boot drive (1 = A), or -1 below DOS 4.
int16_t getBootDrive();
// The string ids of the Windows mode (386 enhanced or standard, debug version or not), of
// the processor and of its coprocessor, by the system's flags.
uint16_t getWindowsModeText();
uint16_t getProcessorText();
uint16_t getCoprocessorText();
