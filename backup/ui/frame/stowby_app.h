#pragma once
// The program's start sequence, run by the framework's main hook: everything the program does
// happens inside the message loop it runs.
class zApp;

void stowbyMain(zApp* app);
