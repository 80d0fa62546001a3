#pragma once
// The history-mark dialogs: the list of a write-once cartridge's marks by type and date with
// its two date fields, and the number of a user mark.
#include <cstdint>
#include <memory>
#include <string>

#include "tavikdvr.h"
#include "tools/optical/optical_dialog.h"
#include "tools/optical/optical_templates.h"

// A date field of at most 10 characters, always shown as mm/dd/yyyy.
class DateEdit : public zEditLine {
public:
    DateEdit(zDialogFrame* dialog, int id);
    void setMinDMY(int day, int month, int year);
    void setMaxDMY(int day, int month, int year);
    void setCurrentDMY(int day, int month, int year);
    // The date the text reads as (one-digit months and days allowed), 0FFFFFFFFh when none;
    // the text is rewritten from the current date.
    uint32_t getCurrentDate();
    uint32_t getCurrentDMY() { return getCurrentDate(); }
    bool isValid();
    // EN_SETFOCUS selects the text; EN_KILLFOCUS to anything but the dialog's buttons takes
    // the focus back while the date is not valid.
    void focusHandler(UINT notification);

private:
    void show();
    uint32_t minimum = 0;
    uint32_t maximum;
    uint32_t current = 0;
};

class HistoryDlg : public OpticalDialog {
public:
    HistoryDlg(zWindow* parent, zResId id, ScsiTavikDrive* drive);
    ~HistoryDlg() override;
    int command(zCommandEvt* event) override;

    void buildHistoryMarkList();
    void buildHistoryMarkString(uint32_t number, const TavikHistoryMark& mark, char* out);
    bool includeHistoryMark(const TavikHistoryMark& mark);
    uint16_t historyQueryAbort();
    // The mark number of the selected line (its first five characters).
    uint32_t getSelection();
    uint32_t getSelectedHistoryMark() const { return selectedMark; }
    uint16_t isCancelled() const { return cancelled; }

private:
    void alignHeaderWithList();
    bool datesValid();
    uint16_t maskFromBoxes() const;

    uint32_t selectedMark = 0;
    uint16_t cancelled = 1;
    uint16_t typeMask = 0;
    uint32_t startDate = 0;
    uint32_t endDate = 0;
    HFONT previousFont_ = 0;
    std::unique_ptr<zListBoxBase> list_;
    std::unique_ptr<DateEdit> start_;
    std::unique_ptr<DateEdit> end_;
    std::unique_ptr<zDorvexMeter> meter_;
    std::string timePicture_;
    std::string datePicture_;
};

class HistoryUserDlg : public zDorvexDialog {
public:
    HistoryUserDlg(zWindow* parent, zResId id);
    ~HistoryUserDlg() override;
    int command(zCommandEvt* event) override;
    uint16_t dialogCancelled() const { return cancelled; }
    uint16_t getUserType() const { return userType; }

private:
    uint16_t cancelled = 0;
    uint16_t userType = 0;
    std::unique_ptr<zNumEdit> type_;
};
