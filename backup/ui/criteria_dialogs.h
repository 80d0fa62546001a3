#pragma once
// Select Criteria (which untagged files are selected) and Include / Exclude (one more
// file specification for its pattern list).
#include <cstdint>
#include <memory>

#include "platform/rwtools/rwcstring.h"
#include "uikit/dorvex_controls.h"
#include "uikit/dorvex_dialog.h"

class DriveList;
class SelectionCriteria;

// A one-line date edit in the picture "mm/dd/yyyy", at most 10 characters.
class CriteriaDateEdit : public zEditLine {
public:
    CriteriaDateEdit(zDialogFrame* dialog, int id);
    void setDate(uint16_t years, uint16_t month, uint16_t day);
    RWCString getText() const;
};

class SelectCriteriaDlg : public zDorvexDialog {
public:
    SelectCriteriaDlg(DriveList* list, zWindow* parent);
    ~SelectCriteriaDlg() override;

    // Runs the dialog; true when OK applied the criteria.
    bool run();
    bool isOk() const { return ok; }
    SelectionCriteria& getWorkingCriteria() { return *criteria; }
    // Adds a pattern's line to the pattern list.
    void addPatternLine(const char* pattern);

    int command(zCommandEvt* event) override;

    // A pattern and, when its extension names a registered file type, " (description)".
    static RWCString patternDisplayText(const char* pattern);

private:
    void show();
    bool takeDates();
    void apply();
    void deletePattern();

    DriveList* driveList;
    std::unique_ptr<SelectionCriteria> criteria;
    std::unique_ptr<zDorvexCheckBox> archiveOnly, excludeArchive, excludeReadOnly, excludeHidden, excludeSystem;
    std::unique_ptr<zDorvexRadioButton> include, exclude;
    std::unique_ptr<zListBoxBase> patterns;
    std::unique_ptr<CriteriaDateEdit> earliest, latest;
    bool ok = false;
};

class IncludeExcludeDlg : public zDorvexDialog {
public:
    IncludeExcludeDlg(SelectCriteriaDlg* owner, bool excludes, zWindow* parent);
    ~IncludeExcludeDlg() override;

    bool run();
    int command(zCommandEvt* event) override;

private:
    void fillTypes();
    void takeSpecification();

    SelectCriteriaDlg* owner;
    bool excludes;
    std::unique_ptr<zComboBoxBase> specification;
    bool ok = false;
};

// The registered description of a file extension such as ".TXT" (empty when none).
RWCString fileTypeDescription(const char* extension);
