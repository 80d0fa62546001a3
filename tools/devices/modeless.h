#pragma once
// The information dialogs open modeless and nobody keeps a pointer to them: showModeless
// shows one and takes it over, and the application releases it on its first idle turn after
// the user closed it (or when the application ends).
class zDialogFrame;

void showModeless(zDialogFrame* dialog);
