#pragma once

// TfrmSingle, the complete maintenance window of a single-table program:
// a page control whose first pages hold the record's edits, a page of
// user-defined fields and a browse page with the grid; saving and
// cancelling with OK and Cancel; start-up in the run modes the host asks
// for (1 add, 3 edit, 5 print, 7 add once with values, 8 edit once with
// values, 10 without grids, 11 import) and the result code; keyboard
// navigation between fields and pages; page rights; sorting by a grid
// title and multi-selection; the batch menu; the calculator keys;
// automatic numbering; the saved-condition drop-down of the query button;
// export of the rows to a spreadsheet file.
//
// A program derives its form from it, puts its edits on tbsHead1 (and
// further pages before tbsUDF) and names its data module class.

#include <string>
#include <string_view>
#include <vector>

#include "controls/ExtPage.h"
#include "data/SingleCD.h"
#include "forms/BaseCF.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::forms {

class TfrmSingle : public TfrmBase {
    CORVANE_COMPONENT()
public:
    TfrmSingle();
    ~TfrmSingle() override;

    // ---- components
    ui::ToolButton &btnOK, &btnCancel, &btnColorFilter, &btnCalculator;
    ui::Panel& pnlHead;
    controls::ExtPageControl& pgHead;
    ui::TabSheet &tbsHead1, &tbsUDF, &tbsBrowse;
    ui::DBGrid& gdHead;
    ui::MenuItem &miPreview, &miPrint, &miVoucherFormats;
    ui::MenuItem &miOK, &miCancel;
    ui::MenuItem &miExport, &miTable2Excel, &miTable2Excel2;
    ui::MenuItem &P1, &miBBPrint, &miBBSelectAll, &miBBUnSelectAll;
    ui::MenuItem &miTools, &miCacl, &miOptions;
    ui::PopupMenu &popPrint, &mnCondition, &pmColorCondition, &popOpenF2Window, &pmMultiSelect;
    ui::MenuItem &miDirectPrint, &miPriewPrint, &miVoucherFormatsPrint;

    // ---- state
    bool AttachmentsEnabled = false;
    std::vector<std::string> AttachmentKeys;
    bool SortingEnabled = false;
    std::vector<std::string> LastControls;
    std::string FinalControl;
    ui::TabSheet* PreviousPage = nullptr;
    std::string LinkFields;
    bool LinkArmed = false;
    bool IsColorManage = false;
    ui::Control* AddFocusControl = nullptr;
    ui::Control* EditFocusControl = nullptr;
    std::string VoucherKeyField;
    bool StartDataOpened = false;
    bool ImportDone = false;
    std::string AutoKeyText;
    std::string SerialDateField;

    data::TdmSingle* singleModule() const { return static_cast<data::TdmSingle*>(dataModule()); }

    // ---- virtual slots
    virtual void pgHeadChange(ui::Component* sender);
    virtual db::Field* FindMainTableField(std::string_view table, std::string_view field);
    virtual void AddComboRequiredFields();
    virtual void UpdateBatchMenu();
    virtual void AfterStartData() {}
    virtual void AddWithValues(const Variant& values);
    virtual void EditWithValues(const Variant& values);
    // The query form's dialog: true with a condition and an order. The
    // window has no query form of its own, so nothing is asked here.
    virtual bool RunQueryDialog(std::string& where, std::string& orderBy);
    virtual void GetNextSerialNumber(std::string& text);

    // ---- overrides
    void AfterFormShow() override;
    void InitializeView() override;
    void LoadRights() override;
    void PrepareForm() override;
    void SetupGrids() override;
    void UpdateEditState() override;
    bool AddRecord(bool clearKept = true) override;
    bool EditRecord() override;
    bool DeleteRecord(bool confirm) override;
    bool QueryRecords() override;
    bool SaveRecord() override;
    bool CancelRecord(bool confirm) override;
    bool KeepEditOnCancelRefused() override { return false; }
    bool CheckRequiredFields(db::DataSet& dataSet) override;
    void ShowStateCaption(int code) override;
    void AfterLoadGridViews() override;
    bool sortingEnabled() const override { return SortingEnabled; }
    bool currentRowSelected() const override;
    void clearRowSelection() override { gdHead.clearSelection(); }
    bool colorManaged() const override { return IsColorManage; }

    // ---- published handlers
    void FormShow(ui::Component* sender) override;
    void FormClose(ui::Component* sender, ui::CloseAction& action) override;
    void FormResize(ui::Component* sender) override;
    void FormKeyDown(ui::Component* sender, int& key, unsigned shift) override;
    void FormKeyPress(ui::Component* sender, char& key) override;
    void pgHeadChanging(ui::Component* sender, bool& allowChange);
    void gdHeadTitleButtonClick(ui::Component* sender, const std::string& fieldName);
    // The sort column's title shows image 0 when ascending, 1 when descending.
    void gdHeadCalcTitleImage(ui::Component* sender, const std::string& fieldName, int& image);
    void gdHeadDblClick(ui::Component* sender);
    void gdHeadKeyDown(ui::Component* sender, int& key, unsigned shift);
    void miTable2ExcelClick(ui::Component* sender);
    void miTable2Excel2Click(ui::Component* sender);
    void miBBPrintClick(ui::Component* sender);
    void miBBSelectAllClick(ui::Component* sender);
    void miBBUnSelectAllClick(ui::Component* sender);
    void miCaclClick(ui::Component* sender);
    void SavedConditionClick(ui::MenuItem& item);

    // Runs a condition as the query does after its dialog: open the rows,
    // browse, show the browse page. False (after W 000001) when it failed.
    bool RunQuery(const std::string& where, const std::string& orderBy);

    // Script mode: "query WHERE" runs a condition as the query dialog
    // would (ROWS <n>); "sort FIELD" clicks the title of the field's grid
    // column; "page" prints PAGE <the active page>.
    bool scriptCommand(std::string_view command, std::string_view argument, std::vector<std::string>& output) override;

protected:
    // The key text of the current record (key values joined by "||").
    std::string currentKeyText() const;

private:
    void buildSingleComponents();
    void buildConditionMenu();
    void executeRunMode();
    void showFirstPage();
    void focusIfPossible(ui::Control* control);
    void deleteAttachments(const std::string& keyText);
    bool isBrowsePage(const ui::TabSheet* page) const { return page == &tbsBrowse; }
    int pageIndexOf(const ui::TabSheet* page) const;
    ui::TabSheet* lastDataPage() const;
    ui::TabSheet* firstDataPage() const;
    void openCalculator(ui::Control* control);
    bool isNumericFieldControl(ui::Control* control) const;
    void enableHeadControls(bool editing, bool keysEnabled);

    bool saved_ = false;  // a record was saved in this one-shot run
};

}  // namespace corvane::forms
