#pragma once

// TESTS01C.so: the single-table test program. A maintenance window on
// TfrmSingle and TdmSingle working on the resource master's data (it logs
// in as program RESI01): the resource number, name, factory with its name,
// the two capacities and the remark in data-aware edits on the first page,
// the rows in the grid of the browse page. The fields check their values as
// the resource program's do; the factory is kept from one new record to
// the next; the name is required; the maximum capacity is guarded by rights
// elements 32/34, the normal capacity by 33/35.
//
// Script commands of its own (besides the windows' "query", "page",
// "status", "rights", "title" and "login"):
//   hostoptions N                 the host's option bits (1 add, 2 edit,
//                                 4 query, 8 delete, 16 print)
//   exec MODE START|- [F=V ...]   opens another TESTS01 through the host in
//                                 run mode MODE with the start condition and
//                                 preset values; STATUS <n>
//   lastresult                    RESULT <code> of the last window closed
//   exported                      EXPORTED <file name> of the last export

#include "data/SingleCD.h"
#include "forms/SingleCF.h"

namespace corvane::tests01 {

class TdmTestS01 : public data::TdmSingle {
    CORVANE_COMPONENT()
public:
    TdmTestS01();
    void SetNewRecordDefaults() override;
};

class TfrmTestS01 : public forms::TfrmSingle {
    CORVANE_COMPONENT()
public:
    TfrmTestS01();

    TdmTestS01& dm() const { return static_cast<TdmTestS01&>(*dataModule()); }

    void GetProgramId(std::string& id) const override { id = "RESI01"; }
    void PrepareForm() override;
    void HandleF2Key(int& key, ui::Control* control) override;
    void FormClose(ui::Component* sender, ui::CloseAction& action) override;
    bool scriptCommand(std::string_view command, std::string_view argument, std::vector<std::string>& output) override;

private:
    void buildPage();
    bool execCommand(std::string_view argument, std::vector<std::string>& output);
};

}  // namespace corvane::tests01
