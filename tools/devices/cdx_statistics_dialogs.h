#pragma once
// The statistics of the family's CD-ROM extensions driver: its three caches, its files and
// its memory.
#include "tools/devices/cdrom_info_dialogs.h"

class TavikCdxCacheInfoDlg : public CdromInfoDialog {
public:
    TavikCdxCacheInfoDlg(zWindow* parent, zResId id, ScsiCdromDrive* drive);
    void initialize() override;
};

class TavikCdxFileInfoDlg : public CdromInfoDialog {
public:
    TavikCdxFileInfoDlg(zWindow* parent, zResId id, ScsiCdromDrive* drive);
    void initialize() override;
};

class TavikCdxMemoryInfoDlg : public CdromInfoDialog {
public:
    TavikCdxMemoryInfoDlg(zWindow* parent, zResId id, ScsiCdromDrive* drive);
    void initialize() override;
};
