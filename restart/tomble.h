#pragma once
// Tomble: waits without a window until the program module FENDRIMA has left memory, then
// restarts the machine. Returns the result of ExitWindows (it comes back only when an
// application refused to end).
int TombleMain();
