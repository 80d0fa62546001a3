/*
 * Answers for a host adapter from an AspiHostAdapter, since this kind of entry has no SCSI device
 * object for the base to talk through. Naming and reinitializing therefore do nothing, and a reset
 * only reports fixed values. The two inquiry commands first send a host inquiry of their own and
 * open a modeless dialog only when it ends with eSrbDone.
 */
#include "tools/devices/app_host.h"

#include "aspisrb.h"
#include "platform/zapp/menu.h"
#include "tools/app_state.h"
#include "tools/app_strings.h"
#include "tools/devices/aspi_inquire_dialogs.h"
#include "tools/aspi_requests.h"
#include "tools/devices/modeless.h"
#include "tools/log_writers.h"

namespace {

constexpr uint8_t kProcessorType = 3;
constexpr UINT kMaintenancePopup = 3;
constexpr uint16_t kInquiryTitle = 13859;
constexpr int kAspiInquiryTemplate = 9004;
constexpr int kRv3300Template = 9006;
constexpr int kTavikAspiTemplate = 9013;

}  // namespace

AppHost::AppHost() : AppHost(0) {}

// The default base constructor sends no INQUIRY and leaves the device object null, so operations
// that would need one must be overridden here.
AppHost::AppHost(unsigned char adapter) : AppDevice(), hostAdapter(std::make_unique<AspiHostAdapter>(adapter))
{
    iconId = eIconHostAdapter;
    menuId = eMenuHost;
}

AppHost::~AppHost() = default;

uint8_t AppHost::getAspiHostAdapterNumber() { return hostAdapter->getHostAdapterNumber(); }

uint8_t AppHost::getScsiDeviceType() { return kProcessorType; }

uint8_t AppHost::getScsiId() { return hostAdapter->getScsiId(); }

uint8_t AppHost::getScsiLun() { return 0; }

char* AppHost::getScsiDeviceName(char* buffer) { return hostAdapter->getHostAdapterName(buffer); }

void AppHost::setScsiDeviceName(const char*) {}

// The manager's name stands in for the vendor, and the adapter's name serves as both product id
// and device name.
char* AppHost::getScsiVendorId(char* buffer) { return hostAdapter->getScsiManagerName(buffer); }

char* AppHost::getScsiProductId(char* buffer) { return hostAdapter->getHostAdapterName(buffer); }

uint8_t AppHost::resetDevice(unsigned char& targetStatus, unsigned char& hostStatus)
{
    targetStatus = 0;
    hostStatus = 0;
    return 1;
}

void AppHost::modifyMenu(zMenu* menu)
{
    AppDevice::modifyMenu(menu);
    // Positions count from 0, hence 3 for the fourth popup.
    if (menu != nullptr)
        EnableMenuItem(menu->handle(), kMaintenancePopup, MF_BYPOSITION | MF_DISABLED | MF_GRAYED);
}

void AppHost::reinitDevice() {}

void AppHost::getDeviceInfo(zWindow* parent)
{
    AspiHostInquirySrb srb(getAspiHostAdapterNumber());
    if (sendAspiRequest(srb) != eSrbDone)
        return;
    AspiInquireDlg* dialog = nullptr;
    // The narrowest case is tested first: host and ASPI both Tavik, then ASPI alone. A Tavik host
    // under another ASPI manager gets the plain dialog.
    if (srb.isTavikHost() && srb.isTavikAspi())
        dialog = new RV3300InquireDlg(parent, kRv3300Template);
    else if (srb.isTavikAspi())
        dialog = new TavikAspiInquireDlg(parent, kTavikAspiTemplate);
    else
        dialog = new AspiInquireDlg(parent, kAspiInquiryTemplate);
    // The adapter number is set before initialize, while the dialog is not yet shown.
    dialog->setHostAdapterNumber(getAspiHostAdapterNumber());
    dialog->initialize();
    showModeless(dialog);
}

void AppHost::inquire(zWindow* parent)
{
    AspiHostInquirySrb srb(getAspiHostAdapterNumber());
    const uint8_t status = sendAspiRequest(srb);
    // The title and the inquiry block are logged whatever the status, so a failed inquiry leaves a
    // log entry but opens no dialog.
    writeLogTitle(logFile, appString(kInquiryTitle).c_str());
    writeHostInquiryToLog(logFile, srb);
    if (status != eSrbDone)
        return;
    auto* dialog = new AspiInquireDlg(parent, kAspiInquiryTemplate);
    dialog->setHostAdapterNumber(getAspiHostAdapterNumber());
    dialog->initialize();
    showModeless(dialog);
}
