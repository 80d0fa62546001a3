/*
 * Lets the user edit file selection criteria on a working copy and writes the result into the
 * drive list on OK. The constructor copies the list's criteria, makes the controls and shows the
 * copy; command() then routes the buttons. Patterns change in the working copy at once, through
 * deletePattern() or the second dialog, while check boxes and dates stay in their controls until
 * OK. OK runs takeDates() first, and apply() follows only if both dates are accepted. Cancel ends
 * the dialog without apply().
 */
#include "backup/ui/criteria_dialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "backup/engine/drive_list.h"
#include "backup/engine/selection_criteria.h"
#include "backup/ui/texts.h"
#include "platform/dlls/utilon/utilon.h"
#include "platform/dos/text_case.h"

namespace {

constexpr char kPicture[] = "mm/dd/yyyy";
constexpr int kDateLength = 10;
constexpr int kDescriptionLength = 80;

constexpr int idPatterns = 401, idArchiveOnly = 402, idReadOnly = 403, idSystem = 404, idHidden = 405,
              idArchive = 406, idDelete = 417, idLatest = 423, idEarliest = 424, idInclude = 426, idExclude = 427,
              idAdd = 428;
constexpr int idPrompt = 701, idSpecification = 705, idAddMore = 707;
constexpr uint16_t tIncludePrompt = 1, tExcludePrompt = 2;

// The newest year a DOS date holds.
constexpr int kLastDosYear = 1980 + 127;

// Reads the default value of a key under HKEY_CLASSES_ROOT. A missing key and a failed read both
// give an empty string, which the callers take as "nothing registered".
std::string defaultValue(const std::string& key)
{
    char value[kDescriptionLength + 1] = {};
    LONG size = sizeof value;
    if (RegQueryValue(HKEY_CLASSES_ROOT, key.c_str(), value, &size) != ERROR_SUCCESS) return std::string();
    return value;
}

std::string withDescription(const std::string& pattern, const std::string& description)
{
    return description.empty() ? pattern : pattern + " (" + description + ")";
}

// Takes at most 255 characters; longer window text is cut to fit the buffer.
std::string textOf(HWND window)
{
    char text[256] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

// The text up to its first blank, leading and trailing blanks gone.
std::string firstWord(const std::string& text)
{
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return std::string();
    // Without a later blank, find() gives npos, and the huge count left after subtracting start
    // makes substr() run to the end. For "  *.TXT (Text)" start is 2 and the blank is at 7, so
    // five characters, "*.TXT", come back.
    return text.substr(start, text.find(' ', start) - start);
}

}  // namespace

RWCString fileTypeDescription(const char* extension)
{
    // The lookup has two steps: the extension's key names a file class, and that class's own key
    // holds the description. The lower-case retry serves patterns, which this dialog keeps in
    // upper case. A class without a description yields an empty result.
    std::string fileClass = defaultValue(extension);
    if (fileClass.empty()) fileClass = defaultValue(dos::lowerCase(extension));
    return fileClass.empty() ? RWCString() : RWCString(defaultValue(fileClass));
}

CriteriaDateEdit::CriteriaDateEdit(zDialogFrame* dialog, int id) : zEditLine(dialog, id)
{
    limitText(kDateLength);
}

void CriteriaDateEdit::setDate(uint16_t years, uint16_t month, uint16_t day)
{
    char text[40];
    // The year arrives as an offset from 1980, as in a DOS date, so years 15, month 3, day 7 shows
    // as "03/07/1995".
    std::snprintf(text, sizeof text, "%2.2d/%2.2d/%4.4d", month, day, 1980 + years);
    this->text(text);
}

RWCString CriteriaDateEdit::getText() const
{
    return RWCString(textOf(hwnd()));
}

SelectCriteriaDlg::SelectCriteriaDlg(DriveList* list, zWindow* parent)
    : zDorvexDialog(parent, zResId(400)), driveList(list),
      criteria(std::make_unique<SelectionCriteria>(list->getCriteria()))
{
    archiveOnly = std::make_unique<zDorvexCheckBox>(this, idArchiveOnly);
    excludeArchive = std::make_unique<zDorvexCheckBox>(this, idArchive);
    excludeReadOnly = std::make_unique<zDorvexCheckBox>(this, idReadOnly);
    excludeHidden = std::make_unique<zDorvexCheckBox>(this, idHidden);
    excludeSystem = std::make_unique<zDorvexCheckBox>(this, idSystem);
    include = std::make_unique<zDorvexRadioButton>(this, idInclude);
    exclude = std::make_unique<zDorvexRadioButton>(this, idExclude);
    patterns = std::make_unique<zListBoxBase>(this, idPatterns);
    earliest = std::make_unique<CriteriaDateEdit>(this, idEarliest);
    latest = std::make_unique<CriteriaDateEdit>(this, idLatest);
    // Must come last, since show() writes into every control made above.
    show();
}

SelectCriteriaDlg::~SelectCriteriaDlg() = default;

// Looks up everything from the first dot on: "*.TXT" asks for ".TXT", but "A.B.C" asks for ".B.C".
// The pattern must stay the first word of the line, because deletePattern() recovers it from
// there.
RWCString SelectCriteriaDlg::patternDisplayText(const char* pattern)
{
    const std::string text = pattern;
    const size_t dot = text.find('.');
    if (dot == std::string::npos) return RWCString(text);
    return RWCString(withDescription(text, fileTypeDescription(text.substr(dot).c_str()).str()));
}

void SelectCriteriaDlg::addPatternLine(const char* pattern)
{
    patterns->send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(patternDisplayText(pattern).data()));
}

// Copies the working criteria into the controls. The pattern lines are appended without clearing
// the list box, so this suits a newly made dialog only.
void SelectCriteriaDlg::show()
{
    archiveOnly->check(criteria->getArchiveOnly());
    excludeArchive->check(criteria->getExcludeArchive());
    excludeReadOnly->check(criteria->getExcludeReadOnly());
    excludeHidden->check(criteria->getExcludeHidden());
    excludeSystem->check(criteria->getExcludeSystem());
    exclude->check(criteria->getExcludeMode());
    include->check(!criteria->getExcludeMode());
    for (const char* p = criteria->firstPattern(); p; p = criteria->nextPattern()) addPatternLine(p);
    uint16_t years = 0, month = 0, day = 0;
    criteria->getAfterDate(&years, &month, &day);
    earliest->setDate(years, month, day);
    criteria->getBeforeDate(&years, &month, &day);
    latest->setDate(years, month, day);
}

bool SelectCriteriaDlg::run()
{
    ok = modal() == IDOK;
    return ok;
}

namespace {

// An empty edit stands for its side's default; anything else must be a date of the picture.
bool passes(const RWCString& text)
{
    int d = 0, m = 0, y = 0;
    return text.isNull() || DATESTRINGTODMY(kPicture, text, &d, &m, &y) != 0;
}

// Puts the focus in the edit and marks its whole text, so that the next key typed replaces the
// rejected date.
void selectAll(zWindow& edit)
{
    SetFocus(edit.hwnd());
    edit.send(EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
}

}  // namespace

// Checks both edits before storing either, so a rejected date leaves the working copy as it was.
// On failure the edit at fault gets the focus and the dialog stays open.
bool SelectCriteriaDlg::takeDates()
{
    const RWCString first = earliest->getText();
    const RWCString last = latest->getText();
    if (!passes(first)) {
        selectAll(*earliest);
        return false;
    }
    if (!passes(last)) {
        selectAll(*latest);
        return false;
    }
    // The order is checked only when both dates are given. Equal dates pass and select a single
    // day.
    if (!first.isNull() && !last.isNull() && DATESTRINGTODATE(kPicture, last) < DATESTRINGTODATE(kPicture, first)) {
        selectAll(*latest);
        return false;
    }
    int d = 0, m = 0, y = 0;
    // Text that is not empty has already parsed above, so the else branch is reached only with an
    // empty edit. The year is forced into the DOS range before it becomes an offset: 1975 is
    // stored as 0 and 2150 as 127, the year 2107.
    if (DATESTRINGTODMY(kPicture, first, &d, &m, &y))
        criteria->setAfterDate(static_cast<uint16_t>(std::clamp(y, 1980, kLastDosYear) - 1980),
                               static_cast<uint16_t>(m), static_cast<uint16_t>(d));
    else
        criteria->setAfterDateWord(SelectionCriteria::kDefaultAfterDate);
    if (DATESTRINGTODMY(kPicture, last, &d, &m, &y))
        criteria->setBeforeDate(static_cast<uint16_t>(std::clamp(y, 1980, kLastDosYear) - 1980),
                                static_cast<uint16_t>(m), static_cast<uint16_t>(d));
    else
        criteria->setBeforeDateWord(SelectionCriteria::kDefaultBeforeDate);
    return true;
}

// The list keeps its own criteria object; the working copy is written into it.
void SelectCriteriaDlg::apply()
{
    SelectionCriteria& target = driveList->getCriteria();
    // The flags come straight from the controls because clicks on the check boxes are not written
    // to the working copy.
    target.setArchiveOnly(static_cast<uint16_t>(archiveOnly->check()));
    target.setExcludeArchive(static_cast<uint16_t>(excludeArchive->check()));
    target.setExcludeReadOnly(static_cast<uint16_t>(excludeReadOnly->check()));
    target.setExcludeHidden(static_cast<uint16_t>(excludeHidden->check()));
    target.setExcludeSystem(static_cast<uint16_t>(excludeSystem->check()));
    target.setExcludeMode(static_cast<uint16_t>(exclude->check()));
    uint16_t years = 0, month = 0, day = 0;
    // The getters also return the packed date word, which is what is passed on here; the three
    // separate parts are just required arguments.
    target.setAfterDateWord(criteria->getAfterDate(&years, &month, &day));
    target.setBeforeDateWord(criteria->getBeforeDate(&years, &month, &day));
    // The old patterns are copied out first, since removing them during the walk would change the
    // very list that firstPattern() and nextPattern() step through.
    std::vector<std::string> old;
    for (const char* p = target.firstPattern(); p; p = target.nextPattern()) old.emplace_back(p);
    for (const std::string& p : old) target.removePattern(p.c_str());
    for (const char* p = criteria->firstPattern(); p; p = criteria->nextPattern()) target.addPattern(p);
    target.setChanged(1);

    zHourGlass wait;
    ScanState state;
    // Runs the scan to its end with the new criteria, at least one step, before the dialog closes.
    // The call blocks until phase 4, hence the hourglass.
    do driveList->scanStep(state);
    while (state.phase != 4);
}

void SelectCriteriaDlg::deletePattern()
{
    const int index = static_cast<int>(patterns->send(LB_GETCURSEL));
    // LB_GETCURSEL gives -1 when no line is selected.
    if (index < 0) {
        MessageBeep(0);
        return;
    }
    char line[256] = {};
    patterns->send(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(line));
    // The line may carry a description, as in "*.TXT (Text)", while the criteria know only the
    // pattern. Both the criteria and the list box must lose the entry to stay in step.
    criteria->removePattern(firstWord(line).c_str());
    patterns->send(LB_DELETESTRING, static_cast<WPARAM>(index));
}

// Returns 1 for the commands handled here and 0 for the rest. OK with a rejected date still
// returns 1 but does not end the dialog.
int SelectCriteriaDlg::command(zCommandEvt* e)
{
    switch (e->cmd()) {
    case IDOK:
        if (takeDates()) {
            apply();
            endModal(IDOK);
        }
        return 1;
    case IDCANCEL:
        endModal(IDCANCEL);
        return 1;
    case idAdd: {
        // The prompt follows the radio buttons as they stand now, not the mode stored in the
        // working copy, which clicks do not update.
        IncludeExcludeDlg add(this, !include->check(), this);
        add.run();
        return 1;
    }
    case idDelete:
        deletePattern();
        return 1;
    case idInclude:
    case idExclude:
        // Both buttons are set from the one command, so exactly one of them is on afterwards.
        include->check(e->cmd() == idInclude);
        exclude->check(e->cmd() == idExclude);
        return 1;
    default:
        return 0;
    }
}

IncludeExcludeDlg::IncludeExcludeDlg(SelectCriteriaDlg* owner_, bool excludes_, zWindow* parent)
    : zDorvexDialog(parent, zResId(700)), owner(owner_), excludes(excludes_)
{
    setWindowTextId(item(idPrompt), excludes ? tExcludePrompt : tIncludePrompt);
    specification = std::make_unique<zComboBoxBase>(this, idSpecification);
    fillTypes();
}

IncludeExcludeDlg::~IncludeExcludeDlg() = default;

void IncludeExcludeDlg::fillTypes()
{
    char key[128];
    for (DWORD i = 0; RegEnumKey(HKEY_CLASSES_ROOT, i, key, sizeof key) == ERROR_SUCCESS; ++i) {
        // Keys with a leading dot are extensions; the others, such as class names, are skipped. A
        // key ".txt" becomes the line "*.TXT", followed by its description if it has one.
        if (key[0] != '.') continue;
        const std::string line = withDescription("*" + dos::upperCase(key), fileTypeDescription(key).str());
        specification->send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
}

void IncludeExcludeDlg::takeSpecification()
{
    // Accepts a typed pattern as well as a chosen line, whose description is dropped by
    // firstWord(). If the criteria refuse the pattern, no line is added, so the owner's list box
    // keeps matching its working copy.
    const std::string pattern = dos::upperCase(firstWord(textOf(specification->hwnd())));
    if (pattern.empty() || !owner->getWorkingCriteria().addPattern(pattern.c_str())) return;
    owner->addPatternLine(pattern.c_str());
}

bool IncludeExcludeDlg::run()
{
    ok = modal() == IDOK;
    return ok;
}

int IncludeExcludeDlg::command(zCommandEvt* e)
{
    // For a control's notification, the high word holds the code that tells a double click from
    // other events.
    const WORD code = HIWORD(static_cast<uint32_t>(e->parm2()));
    switch (e->cmd()) {
    case IDOK:
        takeSpecification();
        endModal(IDOK);
        return 1;
    case IDCANCEL:
        endModal(IDCANCEL);
        return 1;
    case idAddMore:
        takeSpecification();
        // Clears the selection and the text so that another specification can be entered while the
        // dialog stays open.
        specification->send(CB_SETCURSEL, static_cast<WPARAM>(-1));
        specification->text("");
        return 1;
    case idSpecification:
        // A double click on a line counts as choosing it and pressing OK; the other notifications
        // are left unhandled.
        if (code != CBN_DBLCLK) return 0;
        takeSpecification();
        endModal(IDOK);
        return 1;
    default:
        return 0;
    }
}
