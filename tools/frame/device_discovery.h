#pragma once
// The build of the device list at start: every ASPI host adapter, every target (and with the
// preferences' word, every lun), one entry of the right kind per device that answers INQUIRY
// and one host adapter entry per adapter, linked in one circular list.
#include <cstdint>

class AppDevice;
class zWindow;

// 0 when no ASPI manager answers (after a message box), 1 when the list was built.
uint16_t createDeviceList(zWindow* parent);
uint16_t createByScanningIdsOnly(zWindow* parent);
uint16_t createByScanningLuns(zWindow* parent);
AppDevice* createDevice(unsigned char peripheralType, unsigned char host, unsigned char id, unsigned char lun);
// The letters served at the address, blank (' ') when none.
char getTavikDriveLetter(unsigned char host, unsigned char id, unsigned char lun);
char getCdromDriveLetter(unsigned char host, unsigned char id, unsigned char lun);
// Links the entry at the tail of the list; the list owns it from then on.
void appendDevice(AppDevice* device);
// Deletes every entry of the list (the end of the program).
void destroyDeviceList();
