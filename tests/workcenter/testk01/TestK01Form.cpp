/*
 * Builds the kernel test window and its data module over the resource fields, and lets scripts
 * move the record's state directly. TdmTestK01 sets up cdsMain with the shared resource fields and
 * checks. TfrmTestK01 creates that module in its constructor and binds its edits, the factory-name
 * text and the grid to the module's dsMain. F2 in an editable cdsMain field opens the MB003 lookup
 * or the MB007 phrase picker. scriptCommand sets EditMode alongside each append, edit, save,
 * cancel and query, so editMode() reports what the script did.
 */
#include "tests/workcenter/testk01/TestK01Form.h"

#include <tuple>

#include "config/LibStrs.h"
#include "controls/LibVCLs.h"
#include "data/DataSetHelpers.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "tests/workcenter/ResourceData.h"

namespace corvane::testk01 {

using db::ClientDataSet;
using db::DataSet;
using db::DataSource;
using db::Field;

CORVANE_DEFINE_CLASS(TdmTestK01, "TdmTestK01", data::TdmBase, (void)p)

TdmTestK01::TdmTestK01() {
    setName("dmTestK01");
    cdsMain.setProviderName("pvdMain");
    test::addResourceFields(cdsMain);
    test::attachResourceChecks(*this, cdsMain);
}

// Unlike TdmTestS01, this does not call the base class's SetNewRecordDefaults first; a new record
// gets only the resource defaults.
void TdmTestK01::SetNewRecordDefaults() { test::proposeResourceDefaults(*this, cdsMain); }

// ------------------------------------------------------------------ form

CORVANE_DEFINE_CLASS(TfrmTestK01, "TfrmTestK01", forms::TfrmRadical,
                     p.integer(
                         "EditMode", [](const TfrmTestK01& f) { return static_cast<int>(f.EditMode); }, nullptr))

TfrmTestK01::TfrmTestK01() {
    setName("frmTestK01");
    setCaption("内核测试程序");
    setBounds(0, 0, 560, 380);
    // The data module must be set before buildWindow, because buildWindow reaches dsMain through
    // dm(), which casts dataModule().
    setDataModule(&create<TdmTestK01>());
    buildWindow();
}

void TfrmTestK01::buildWindow() {
    auto& bar = make<ui::ToolBar>("ToolBar1", this);
    bar.setAlign(ui::Align::alTop);
    auto& exit = make<ui::ToolButton>("btnExit", &bar);
    exit.setCaption("退出");
    // Closing goes through FormClose, which always sets caFree, so Exit frees the form.
    exit.OnClick = [this](ui::Component*) { close(); };

    auto& panel = make<ui::Panel>("pnlRecord", this);
    panel.setAlign(ui::Align::alTop);
    panel.setHeight(190);
    // Each row sits 30 pixels below the previous one, so the five rows start at 8, 38, 68, 98 and
    // 128, and they fit inside the 190-pixel panel.
    int top = 8;
    DataSource* source = &dm().dsMain;
    for (auto [field, caption] : {std::pair{"MB001", "资源编号"},
                                  {"MB002", "资源名称"},
                                  {"MB003", "工厂"},
                                  {"MB004", "每日最大产能"},
                                  {"MB007", "备注"}}) {
        // For field MB001 this creates lblMB001 and edMB001.
        auto& label = make<ui::Label>(std::string("lbl") + field, &panel);
        label.setCaption(caption);
        label.setBounds(16, top + 3, 90, 16);
        auto& edit = make<ui::DBEdit>(std::string("ed") + field, &panel);
        edit.setBounds(110, top, 200, 22);
        edit.setDataSource(source);
        edit.setDataField(field);
        top += 30;
    }
    auto& factoryName = make<ui::DBText>("txtMB003", &panel);
    // Top 68 is the third row (8 + 2 × 30), the MB003 row, and x 320 is just right of that edit,
    // which ends at 110 + 200 = 310.
    factoryName.setBounds(320, 68, 160, 22);
    factoryName.setDataSource(source);
    factoryName.setDataField("MB003C");

    // alClient gives the grid whatever space the top-aligned tool bar and record panel leave.
    auto& grid = make<ui::DBGrid>("gdMain", this);
    grid.setAlign(ui::Align::alClient);
    grid.setDataSource(source);
    for (auto [field, title] : {std::pair{"MB001", "资源编号"},
                                {"MB002", "资源名称"},
                                {"MB003", "工厂"},
                                {"MB003C", "工厂名称"},
                                {"FLAG", "标识"}})
        grid.addColumn(field, title, 80);
}

void TfrmTestK01::HandleF2Key(int& key, ui::Control* control) {
    // The base handling runs first; the field-specific lookups below only add to it.
    forms::TfrmRadical::HandleF2Key(key, control);
    Field* field = control ? control->field() : nullptr;
    // A control with no field, or one bound to another data set, is left to the base handling.
    if (!field || &field->dataSet() != &dm().cdsMain) return;
    if (field->readOnly()) {
        // A read-only field gets key 0 here; TfrmTestS01 instead returns and leaves the key as it
        // is.
        key = 0;
        return;
    }
    if (field->fieldName() == "MB003") LookupField(*field, "CMSMB", Variant(), "01");
    else if (field->fieldName() == "MB007") LookupPhrase(*field);
}

void TfrmTestK01::FormClose(ui::Component* sender, ui::CloseAction& action) {
    forms::TfrmRadical::FormClose(sender, action);
    // Whatever action the base chose, the form is freed on close.
    action = ui::CloseAction::caFree;
}

bool TfrmTestK01::CheckRequiredFields(DataSet& dataSet) {
    Field* empty = nullptr;
    // The spec names the data set and field as "cdsMain:MB003"; when no listed field is empty, the
    // record passes.
    if (!data::FindEmptyRequiredField(dataSet, "cdsMain:MB003", empty)) return true;
    // The empty field's display label becomes the message's only argument, and the false result
    // stops the save.
    Broker.ShowMsg("E", "000003", 2, true, 936, {empty->displayLabel()});
    return false;
}

bool TfrmTestK01::scriptCommand(std::string_view command, std::string_view argument, std::vector<std::string>& output) {
    ClientDataSet& cds = dm().cdsMain;
    if (command == "append" || command == "edit") {
        dm().FetchServerDate();
        // EditMode is set before append or edit runs, so editMode() already reports 2 or 1 while
        // the data set changes state.
        EditMode = command == "append" ? data::emInsert : data::emEdit;
        command == "append" ? cds.append() : cds.edit();
        return true;
    }
    if (command == "save") {
        // The control with the focus writes its text first, as when a person leaves it.
        if (ui::Control* focused = activeControl(); focused && focused->dataLink()) focused->dataLink()->updateRecord();
        if (cds.isEditing()) cds.post();  // the required fields are checked here
        bool saved = dm().SaveDataSet(cds);
        // A failed save leaves EditMode at insert or edit, matching the record that is still
        // pending.
        if (saved) EditMode = data::emBrowse;
        output.push_back(std::string("SAVED ") + (saved ? "1" : "0"));
        return true;
    }
    if (command == "cancel") {
        cds.cancel();
        // Cancel always returns EditMode to browse, even when nothing was being edited.
        EditMode = data::emBrowse;
        return true;
    }
    if (command == "query") {
        bool opened = data::OpenByDataRequest(cds, argument, dm().KeyFields);
        output.push_back(opened ? "ROWS " + std::to_string(cds.recordCount()) : "ROWS none");
        // A condition that does not open prints "ROWS none" and makes the command fail.
        return opened;
    }
    return forms::TfrmRadical::scriptCommand(command, argument, output);
}

}  // namespace corvane::testk01
