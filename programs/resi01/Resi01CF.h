#pragma once

// TfrmResi01, the resource master window: the single-table maintenance
// window with the resource's edits on its first page (number, name,
// factory with its name and the remark on the left; the two capacities
// and the unit on the right) and the resources in the browse page's grid.
// F2 on the factory opens the factory lookup (only while adding: the
// factory of an existing resource stays), F2 on the remark the phrases.

#include "controls/QvxEdit.h"
#include "forms/SingleCF.h"
#include "programs/resi01/Resi01CD.h"

namespace corvane::resi01 {

class TfrmResi01 : public forms::TfrmSingle {
    CORVANE_COMPONENT()
public:
    TfrmResi01();

    // ---- components of the first data page, in tab order
    controls::TQvDBEdit& edMB001;
    controls::TQvDBEdit& edMB002;
    controls::TQvBtnDBEdit& edMB003;
    controls::TQvBtnDBEdit& edMB007;
    controls::TQvDBEdit& edMB004;
    controls::TQvDBEdit& edMB005;
    controls::TQvDBEdit& edMB006;
    ui::DBText& txtMB003;

    TdmResi01* resiModule() const { return static_cast<TdmResi01*>(dataModule()); }

    // ---- overrides
    forms::DataModuleClassRef DataModuleClass() const override;
    void FormCreate(ui::Component* sender) override;
    void PrepareForm() override;
    void InitializeView() override;
    void UpdateEditState() override;
    void HandleF2Key(int& key, ui::Control* control) override;

private:
    void layOutFirstPage();
};

}  // namespace corvane::resi01
