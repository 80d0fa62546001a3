#pragma once
// Summary Information (the report of the operation just run, saved as text on request),
// Backup Info (what a catalog records about a set) and About.
#include <memory>
#include <string>

#include "platform/rwtools/rwcstring.h"
#include "uikit/dorvex_dialog.h"

class CatalogFile;
class DeviceList;

class SummaryDlg : public zDorvexDialog {
public:
    static constexpr size_t kShownBytes = 32000;

    // The report is a DOS path.
    SummaryDlg(const char* reportPath, zWindow* parent);
    ~SummaryDlg() override;
    int run();
    int command(zCommandEvt* event) override;
    // Without a report file: the summary says why there is none, and nothing can be saved.
    void showWithoutReport(const std::string& why);

private:
    void save();
    // False when the copy could not be created or written whole.
    bool copyReport(const std::string& target) const;

    std::string reportPath;
};

class BackupInfoDlg : public zDorvexDialog {
public:
    BackupInfoDlg(CatalogFile* set, DeviceList* devices, zWindow* parent);
    ~BackupInfoDlg() override;
    int run();
    int command(zCommandEvt* event) override;

private:
    void show();

    CatalogFile* set;
    DeviceList* devices;
};

// The program's picture, drawn once into a bitmap of the pane's size on light grey.
class BackupAboutPane : public zPane {
public:
    BackupAboutPane(zWindow* parent, zSizer* sizer);
    ~BackupAboutPane() override;
    int draw(zDrawEvt* event) override;

private:
    HBITMAP picture = 0;
    int width = 0;
    int height = 0;
};

class BackupAboutDialog : public zDorvexDialog {
public:
    explicit BackupAboutDialog(zWindow* parent);
    ~BackupAboutDialog() override;
    int run();
    int command(zCommandEvt* event) override;

private:
    std::unique_ptr<BackupAboutPane> pane;
};
