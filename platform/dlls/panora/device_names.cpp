// Panora's user names of SCSI devices, one key per adapter, id, LUN and peripheral type.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dlls/panora/panora.h"
#include "platform/win/kernel.h"
#include "platform/win/resources.h"
#include "platform/win/user.h"

// Keeps a user's name for each device as text in an INI file, under a key made from four numbers.
// A lookup rebuilds the key and copies the stored text out. An edit runs a modal dialog over a
// working copy, writes that copy to the file, and changes the caller's buffer only after the write
// succeeds.
TAVIK_KEEP_RESOURCES(PANORA);

namespace {

constexpr const char* kStore = "PANORA.INI";
constexpr const char* kSection = "Device Names";
constexpr int kNameDialog = 500, kInquiryText = 501, kNameEdit = 502;

std::string keyOf(uint16_t id, uint16_t lun, uint16_t host, uint16_t type)
{
    char key[48];
    std::snprintf(key, sizeof key, "%u.%u.%u.%u", host, id, lun, type);
    return key;
}

struct NameEdit {
    const char* inquiryText;
    char* name;
    uint16_t size;
};

BOOL CALLBACK nameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Carries the edit from WM_INITDIALOG to the later WM_COMMAND, so it serves one open dialog at
    // a time.
    static NameEdit* edit = nullptr;
    if (message == WM_INITDIALOG) {
        edit = reinterpret_cast<NameEdit*>(lParam);
        SetDlgItemText(dialog, kInquiryText, edit->inquiryText ? edit->inquiryText : "");
        SetDlgItemText(dialog, kNameEdit, edit->name);
        // One less than the buffer leaves room for the terminator.
        SendDlgItemMessage(dialog, kNameEdit, EM_LIMITTEXT, edit->size - 1u, 0);
        return TRUE;
    }
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        if (wParam == IDOK) GetDlgItemText(dialog, kNameEdit, edit->name, edit->size);
        EndDialog(dialog, static_cast<int>(wParam));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int GETDEVICENAME(uint16_t id, uint16_t lun, uint16_t host, uint16_t type, char* buffer, uint16_t size)
{
    if (!buffer || size == 0) return 0;
    char stored[256] = "";
    GetPrivateProfileString(kSection, keyOf(id, lun, host, type).c_str(), "", stored, sizeof stored, kStore);
    // The default is also empty, so a missing key and an empty name both count as no name, and the
    // buffer stays untouched.
    if (stored[0] == '\0') return 0;
    std::snprintf(buffer, size, "%s", stored);
    return 1;
}

int SETDEVICENAME(HWND owner, uint16_t id, uint16_t lun, uint16_t host, uint16_t type, const char* inquiryText,
                  char* nameBuffer, uint16_t size)
{
    if (!nameBuffer || size == 0) return panora::kNameNotStored;
    std::string edited(nameBuffer, strnlen(nameBuffer, size - 1u));
    // Widens the text to the full size, zero-filled, so the dialog can write a longer name into it
    // than the one it began with.
    edited.resize(size);
    NameEdit edit{inquiryText, edited.data(), size};
    if (DialogBoxParam(win::moduleInstance("PANORA"), MAKEINTRESOURCE(kNameDialog), owner, nameProc,
                       reinterpret_cast<LPARAM>(&edit)) != IDOK)
        return panora::kNameCancelled;
    // The second call, all nulls, flushes the cached INI file to disk.
    if (!WritePrivateProfileString(kSection, keyOf(id, lun, host, type).c_str(), edited.c_str(), kStore) ||
        !WritePrivateProfileString(nullptr, nullptr, nullptr, kStore))
        return panora::kNameNotStored;
    std::snprintf(nameBuffer, size, "%s", edited.c_str());
    return 0;
}
