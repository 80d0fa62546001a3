#include "backup/engine/operation_settings.h"

#include "backup/engine/drive_list.h"
#include "backup/engine/selection_criteria.h"

OperationSettings::OperationSettings() = default;
OperationSettings::~OperationSettings() = default;

int OperationSettings::readScript(const std::string& fileName)
{
    uint32_t lines = 0;
    return parseBackupScript(fileName, &script_, &lines);
}

int OperationSettings::writeScript(const std::string& fileName) const
{
    return writeBackupScript(fileName, script_);
}

int OperationSettings::applyScript()
{
    if (script_.operation >= 1 && script_.operation <= 3)
        kind_ = static_cast<uint16_t>(script_.operation - 1);
    if (script_.mode >= 1 && script_.mode <= 3)
        selectionMode_ = static_cast<uint16_t>(script_.mode - 1);

    SelectionCriteria& criteria = currentCriteria();
    criteria.setArchiveOnly(script_.archiveOnly != 0 ? 1 : 0);
    criteria.setExcludeReadOnly((script_.excludedAttributes & 0x01) ? 1 : 0);
    criteria.setExcludeHidden((script_.excludedAttributes & 0x02) ? 1 : 0);
    criteria.setExcludeSystem((script_.excludedAttributes & 0x04) ? 1 : 0);
    criteria.setExcludeArchive((script_.excludedAttributes & 0x20) ? 1 : 0);
    // A date the script leaves out keeps the window the user set.
    if (script_.afterDate != 0)
        criteria.setAfterDateWord(script_.afterDate);
    if (script_.beforeDate != 0)
        criteria.setBeforeDateWord(script_.beforeDate);
    // The criteria hold one list: an exclude list applies as one when the script has no
    // include list; with both, the include list applies, so nothing wanted is left out.
    bool includes = false;
    bool excludes = false;
    for (const ScriptPattern* p = script_.patterns.get(); p != nullptr; p = p->next.get())
        if (p->text[0] != '\0')
            (p->exclude != 0 ? excludes : includes) = true;
    if (includes || excludes)
        criteria.setExcludeMode(includes ? 0 : 1);
    for (const ScriptPattern* p = script_.patterns.get(); p != nullptr; p = p->next.get())
        if (p->text[0] != '\0' && (p->exclude != 0) != includes)
            criteria.addPattern(p->text);

    clearArchive_ = script_.clearArchive != 0 ? 1 : 0;
    if (script_.overwrite >= 3 && script_.overwrite <= 5)
        overwriteMode_ = static_cast<uint16_t>(script_.overwrite - 3);
    return 0;
}
