#pragma once
// Owner-drawn list and combo boxes whose items carry a 32-bit value; the dialog base
// routes their draw, measure and compare messages to the hooks by control id.
#include "platform/zapp/zapp.h"

class zOwnerDrawHooks {
public:
    virtual ~zOwnerDrawHooks() = default;
    virtual int onDrawItem(zEvent*) { return 1; }
    virtual int onMeasureItem(zEvent*) { return 1; }
    virtual int onCompareItem(zEvent*) { return 1; }
};

class zOwnerListBox : public zListBoxBase, public zOwnerDrawHooks {
public:
    zOwnerListBox(int sorted, zDialogFrame* dialog, int id);
    zOwnerListBox(int sorted, zWindow* parent, zSizer* sizer, ulong style, const char* title, int id);
    int add(DWORD value);
    int insert(DWORD value, int index);
    int selection(DWORD value);
    int selectionIndex(int index);
    DWORD item(int index);
};

class zOwnerComboBox : public zComboBoxBase, public zOwnerDrawHooks {
public:
    zOwnerComboBox(int sorted, zDialogFrame* dialog, int id);
    zOwnerComboBox(int sorted, zWindow* parent, zSizer* sizer, ulong style, const char* title, int id);
    int add(DWORD value);
    int insert(DWORD value, int index);
    int selection(DWORD value);
    int selectionIndex(int index);
    DWORD item(int index);
};

// Hands a draw, measure or compare message for a list or combo child to the hooks of the
// child with that control id; 1 when no such child takes it.
int routeOwnerDraw(zWindow* parent, zEvent* event);

// Recolours the surface-coloured background of a 16-pixel-high button picture.
void fillBitmap(HBITMAP bitmap, zColor fill, zColor surface);
