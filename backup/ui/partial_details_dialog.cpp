/*
 * Copies four column flags from the shared view options into check boxes and, on OK, back again.
 * Between the two the choices live only in the check boxes, so Cancel leaves the options as they
 * were. The options object belongs to the caller and must outlive the dialog.
 */
#include "backup/ui/partial_details_dialog.h"

#include "backup/ui/view_options.h"

namespace {

constexpr int idSize = 503, idAttributes = 507, idDate = 508, idTime = 509;

}  // namespace

PartialDetailsDlg::PartialDetailsDlg(ViewOptions* options_, zWindow* parent)
    : zDorvexDialog(parent, zResId(500)), options(options_)
{
    size = std::make_unique<zDorvexCheckBox>(this, idSize);
    date = std::make_unique<zDorvexCheckBox>(this, idDate);
    time = std::make_unique<zDorvexCheckBox>(this, idTime);
    attributes = std::make_unique<zDorvexCheckBox>(this, idAttributes);
    size->check(options->getDetail(kDetailSize));
    date->check(options->getDetail(kDetailDate));
    time->check(options->getDetail(kDetailTime));
    attributes->check(options->getDetail(kDetailAttributes));
}

PartialDetailsDlg::~PartialDetailsDlg() = default;

bool PartialDetailsDlg::run()
{
    // The modal loop returns the value that the command handler passed to endModal, so ok is true
    // only after IDOK.
    ok = modal() == IDOK;
    return ok;
}

int PartialDetailsDlg::command(zCommandEvt* e)
{
    if (e->cmd() == IDOK) {
        // Written before endModal, so the caller finds the new columns in place when run returns.
        options->setDetail(kDetailSize, size->check() != 0);
        options->setDetail(kDetailDate, date->check() != 0);
        options->setDetail(kDetailTime, time->check() != 0);
        options->setDetail(kDetailAttributes, attributes->check() != 0);
        endModal(IDOK);
        return 1;
    }
    if (e->cmd() == IDCANCEL) {
        endModal(IDCANCEL);
        return 1;
    }
    return 0;
}
