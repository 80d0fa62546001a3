#pragma once
// The start of the tools program: the body of the framework's main hook, the single-instance
// test and the exported procedures of the custom-control classes it subclasses.
#include "platform/zapp/zapp.h"

// The main hook's work: brings a running copy forward and ends, or registers the control
// classes, loads the preferences, builds the frame and the device list and runs the loop.
void probixMain(zApp* app);
// 1 when another copy runs (it is brought forward), else 0.
int previousInstanceExists();

LRESULT CALLBACK VTSPINZCUSTOMPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK VTMETERZCUSTOMPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK VTSTATICZCUSTOMPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK VTCHECKBOXZCUSTOMPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK VTRADIOBUTTONZCUSTOMPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK VTCANVASZCUSTOMPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK VTBUTTONZCUSTOMPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
