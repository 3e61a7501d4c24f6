/*
 * Builds the resource window: the constructor creates data-aware edits on the first page, each
 * bound to the field its control name gives, and lays them on a two-column grid. FormCreate makes
 * the data module when none is set and connects the page's controls to its dsMain before the base
 * FormCreate runs. PrepareForm, UpdateEditState and HandleF2Key each call the base first and then
 * add the factory rules: required, kept for the next new record, and editable and looked up only
 * while inserting.
 */
#include "programs/resi01/Resi01CF.h"

#include "platform/ui/CreateControl.h"

namespace corvane::resi01 {

using db::DataSource;
using db::Field;

using controls::glyphFactoryLookup;
using controls::glyphPhrase;
using controls::TGSpeedButton;
using controls::TQvBtnDBEdit;
using controls::TQvDBEdit;

namespace {

// The first page's grid: labels right-aligned against the edits of each
// column, one row every 30 pixels.
constexpr int kLeftColumn = 104;
constexpr int kRightColumn = 470;
constexpr int kFirstRow = 16;
constexpr int kRowStep = 30;
constexpr int kEditHeight = 22;

// Row 2 lies at 16 + 2 × 30 = 76.
int rowTop(int row) { return kFirstRow + row * kRowStep; }

template <class T>
T& labelledEdit(ui::Component& owner, ui::TabSheet& page, const std::string& name, const char* caption) {
    T& edit = ui::createControl<T>(owner, name, &page);
    // The field is the control name without its first two characters: edMB001 binds MB001.
    edit.setDataField(name.substr(2));
    edit.setLabelCaption(caption);
    return edit;
}

data::TdmRadical& newResiModule(ui::Component& owner) { return owner.create<TdmResi01>(); }

}  // namespace

CORVANE_DEFINE_CLASS(TfrmResi01, "TfrmResi01", forms::TfrmSingle, (void)p)

TfrmResi01::TfrmResi01()
    : edMB001(labelledEdit<TQvDBEdit>(*this, tbsHead1, "edMB001", "资源编号")),
      edMB002(labelledEdit<TQvDBEdit>(*this, tbsHead1, "edMB002", "资源名称")),
      edMB003(labelledEdit<TQvBtnDBEdit>(*this, tbsHead1, "edMB003", "工厂")),
      edMB007(labelledEdit<TQvBtnDBEdit>(*this, tbsHead1, "edMB007", "备注")),
      edMB004(labelledEdit<TQvDBEdit>(*this, tbsHead1, "edMB004", "每日最大产能")),
      edMB005(labelledEdit<TQvDBEdit>(*this, tbsHead1, "edMB005", "每日产能")),
      edMB006(labelledEdit<TQvDBEdit>(*this, tbsHead1, "edMB006", "产能单位")),
      txtMB003(ui::createControl<ui::DBText>(*this, "txtMB003", &tbsHead1)) {
    // The edits were created in their declaration order, which is the tab order.
    setName("frmResi01");
    setCaption("资源资料维护");
    setBounds(0, 0, 780, 500);
    pnlHead.setHeight(0);
    layOutFirstPage();
}

void TfrmResi01::layOutFirstPage() {
    edMB001.setBounds(kLeftColumn, rowTop(0), 110, kEditHeight);
    edMB002.setBounds(kLeftColumn, rowTop(1), 200, kEditHeight);
    edMB003.setBounds(kLeftColumn, rowTop(2), 80, kEditHeight);
    edMB003.setHint("[F2]工厂信息查询");
    edMB003.setButtonHint("工厂信息查询");
    edMB003.setGlyphIndex(glyphFactoryLookup);
    // The factory's name beside the factory and its lookup button.
    txtMB003.setDataField("MB003C");
    // 216 = 104 + 80 for the factory edit, 2 + 22 for the gap and its lookup button, plus 8; 4
    // down sets the 16-pixel text within the 22-pixel row.
    txtMB003.setBounds(kLeftColumn + 80 + 2 + kEditHeight + 8, rowTop(2) + 4, 170, 16);
    edMB007.setBounds(kLeftColumn, rowTop(3), 200, kEditHeight);
    edMB007.setHint("[F2]常用语查询");
    edMB007.setButtonHint("常用语查询");
    edMB007.setGlyphIndex(glyphPhrase);
    edMB004.setBounds(kRightColumn, rowTop(0), 110, kEditHeight);
    edMB005.setBounds(kRightColumn, rowTop(1), 110, kEditHeight);
    edMB006.setBounds(kRightColumn, rowTop(2), 60, kEditHeight);
    // Only the two edits with buttons show their hints.
    for (ui::Control* edit : {static_cast<ui::Control*>(&edMB003), static_cast<ui::Control*>(&edMB007)})
        edit->setShowHint(true);
}

forms::DataModuleClassRef TfrmResi01::DataModuleClass() const { return &newResiModule; }

void TfrmResi01::FormCreate(ui::Component* sender) {
    // A module set from outside is kept; otherwise DataModuleClass makes a TdmResi01.
    if (!dataModule()) setDataModule(&DataModuleClass()(*this));
    // The page's controls show the module's main data source.
    DataSource* source = &resiModule()->dsMain;
    // The button edits are reached through their TQvDBEdit base, so one loop binds all seven.
    for (TQvDBEdit* edit : {&edMB001, &edMB002, static_cast<TQvDBEdit*>(&edMB003), static_cast<TQvDBEdit*>(&edMB007),
                            &edMB004, &edMB005, &edMB006})
        edit->setDataSource(source);
    txtMB003.setDataSource(source);
    forms::TfrmSingle::FormCreate(sender);
}

void TfrmResi01::PrepareForm() {
    forms::TfrmSingle::PrepareForm();
    // Adding puts the focus on the number, editing on the name.
    AddFocusControl = &edMB001;
    EditFocusControl = &edMB002;
    SetRequiredFields("cdsMain:MB003");
    if (TdmResi01* module = resiModule()) {
        // MB003 is kept between new records, and both capacities are given SetDigitFields with 2.
        module->SetKeepFields("MB003");
        module->SetDigitFields(2, "CdsMain:MB004,MB005");
    }
}

void TfrmResi01::InitializeView() { forms::TfrmSingle::InitializeView(); }

void TfrmResi01::UpdateEditState() {
    forms::TfrmSingle::UpdateEditState();
    const bool inserting = EditMode == data::emInsert;
    // Outside inserting, the factory field is read-only and its lookup button disabled, so an
    // existing resource keeps its factory.
    if (TdmResi01* module = resiModule()) module->cdsMain.fieldByName("MB003").setReadOnly(!inserting);
    if (TGSpeedButton* lookup = edMB003.button()) lookup->setEnabled(inserting);
}

void TfrmResi01::HandleF2Key(int& key, ui::Control* control) {
    forms::TfrmSingle::HandleF2Key(key, control);
    TdmResi01* module = resiModule();
    Field* field = control ? control->field() : nullptr;
    // Controls without a field, or bound outside cdsMain, are left to the base alone.
    if (!module || !field || &field->dataSet() != &module->cdsMain) return;
    if (field->readOnly()) {
        // Setting key to 0 swallows F2 on a read-only field, so no lookup opens.
        key = 0;
        return;
    }
    if (field->fieldName() == "MB003") LookupField(*field, "CMSMB", Variant(), "01");
    else if (field->fieldName() == "MB007") LookupPhrase(*field);
}

}  // namespace corvane::resi01
