#pragma once

// TESTK01C.so: the kernel's test program. A program window on the kernel
// form (TfrmRadical) and the base data module (TdmBase), working on the
// resource master's data (it logs in as program RESI01): the resource
// number, name, factory with its name, capacity and remark, each in a
// data-aware edit, and a grid of the rows. The fields validate as the
// resource program's do (the number must be new, the factory must exist,
// a capacity is never negative, a new record proposes the company's
// default factory); F2 on the factory opens the factory lookup, F2 on the
// remark the phrase picker.
//
// Without the maintenance window's state machine, script commands move the
// record's state (and print what happened):
//   append            a new record (EditMode 2)
//   edit              the current record into editing (EditMode 1)
//   save              SaveDataSet; SAVED 1 when the server stored it, else SAVED 0
//   cancel            drops the pending edit (EditMode 0)
//   query WHERE       opens the rows of a condition; ROWS <the rows fetched>
// and the kernel's own: rights, title, login.

#include "data/BaseCD.h"
#include "forms/RadicalCF.h"
#include "platform/ui/CreateControl.h"

namespace corvane::testk01 {

class TdmTestK01 : public data::TdmBase {
    CORVANE_COMPONENT()
public:
    TdmTestK01();
    void SetNewRecordDefaults() override;
};

class TfrmTestK01 : public forms::TfrmRadical {
    CORVANE_COMPONENT()
public:
    TfrmTestK01();

    std::uint8_t EditMode = data::emBrowse;
    TdmTestK01& dm() const { return static_cast<TdmTestK01&>(*dataModule()); }

    void GetProgramId(std::string& id) const override { id = "RESI01"; }
    void HandleF2Key(int& key, ui::Control* control) override;
    void FormClose(ui::Component* sender, ui::CloseAction& action) override;
    int editMode() const override { return EditMode; }
    bool CheckRequiredFields(db::DataSet& dataSet) override;
    bool scriptCommand(std::string_view command, std::string_view argument, std::vector<std::string>& output) override;

private:
    void buildWindow();
    template <class T>
    T& make(const std::string& name, ui::Control* parent) {
        return ui::createControl<T>(*this, name, parent);
    }
};

}  // namespace corvane::testk01
