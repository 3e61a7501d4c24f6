#pragma once

// TfrmBase, the maintenance window every program builds on: the browse /
// edit / insert state machine over the data module's main data set, with
// the tool bar and the "资料" and "功能" menus enabled from the user's
// rights, the host's option bits, the edit state and the extra control
// rights of the login; record navigation with packet fetching; required
// fields; rights on field groups; the confirmations of cancelling,
// deleting and closing; per-user grid views and input settings; the
// document viewer and the phrase picker; the status bar.
//
// The data module is a TdmBase descendant; every operation that needs it
// does nothing (and reports false) on a window without one.

#include <bitset>
#include <functional>
#include <string>
#include <string_view>

#include "data/BaseCD.h"
#include "forms/RadicalCF.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menu.h"

namespace corvane::forms {

// The host's option bits (HostOptions).
enum HostOption : unsigned { hoAdd = 1, hoEdit = 2, hoQuery = 4, hoDelete = 8, hoPrint = 16 };

class TfrmBase : public TfrmRadical {
    CORVANE_COMPONENT()
public:
    TfrmBase();
    ~TfrmBase() override;

    // ---- components
    ui::StatusBar& Status;
    ui::ImageList& ImageList1;
    ui::ToolBar& ToolBar1;
    ui::ToolButton &btnAdd, &btnQuery, &btnEdit, &btnDelete, &btnPrint;
    ui::ToolButton &btnFirst, &btnPrior, &btnNext, &btnLast, &btnReFresh;
    ui::MainMenu& MainMenu1;
    ui::MenuItem &MenuItem1, &miAdd, &miQuery, &miEdit, &miDelete, &miViewItem;
    ui::MenuItem &miFirst, &miPrior, &miNext, &miLast, &NG;
    ui::MenuItem &MenuItem11, &miToolBar, &miManager, &mnSearch;
    ui::MenuItem &MenuItem16, &miExit;

    // ---- state
    std::uint8_t EditMode = data::emBrowse;
    bool AllowAdd = false, AllowQuery = false, AllowEdit = false, AllowDelete = false, AllowPrint = false;
    // The rights of elements 32..35, 40, 41, 43..45 for descendants, by element.
    std::bitset<64> FurtherRights;
    std::string RequiredFields;
    std::string GuardedFieldsA, GuardedFieldsB;
    std::string Sys024FieldsA, Sys024FieldsB;
    std::string PhraseFields;
    std::string LastWhere, LastOrderBy;
    bool IsFocusPageOne = true, IsKeepOnAdd = true;
    bool ViewByItem = false;
    bool SaveFailed = false;
    bool PreviewMode = false;
    bool CloseAfterSave = false;

    data::TdmBase* baseModule() const { return static_cast<data::TdmBase*>(dataModule()); }

    // ---- virtual slots (true: done)
    // clearKept: a new record starts without the values kept from the last
    // one (the single-table window keeps them for its automatic next add).
    virtual bool AddRecord(bool clearKept = true);
    virtual bool EditRecord();
    virtual bool DeleteRecord(bool confirm);
    virtual bool QueryRecords() { return true; }
    virtual bool PrintRecords() { return true; }
    virtual bool SaveRecord() = 0;
    virtual bool CancelRecord(bool confirm);
    virtual bool CloseProgram();
    virtual void ViewDocument();
    virtual void DecodeRights();
    virtual void Requery() {}
    virtual bool KeepEditOnCancelRefused() { return false; }
    bool CheckRequiredFields(db::DataSet& dataSet) override;
    // 1 Browse, 2 Edit, 3 Insert.
    virtual void ShowStateCaption(int code);
    void UpdateRecordRights(db::DataSet& dataSet) override;
    virtual void SaveGridViews();
    virtual void LoadGridViews();
    virtual void AfterLoadGridViews() {}
    virtual void MapFieldText(const std::string& in, std::string& out) { out = in; }
    virtual bool OpenColorData(const std::string& where, const std::string& orderBy);
    virtual bool OpenColorDataForRecord();
    virtual void AfterColorDataOpened() {}
    virtual bool OpenDataSet(db::ClientDataSet& dataSet, const std::string& where, const std::string& orderBy);

    // ---- overrides of the kernel
    void HandleF2Key(int& key, ui::Control* control) override;
    void HandleF3Key(int& key, ui::Control* control) override;
    void HandleF4Key(int& key, ui::Control* control) override;
    void HandleF11Key(int& key, ui::Control* control) override;
    void AfterFormShow() override;
    void InitializeView() override;
    void LoadRights() override;
    void PrepareForm() override;
    void SetupGrids() override;
    void UpdateEditState() override;
    void GetHelpContext(std::string_view prefix, std::string& topic) const override;
    int editMode() const override { return EditMode; }

    // ---- for descendants
    void SetState(int mode);
    void SetRequiredFields(std::string_view spec);
    void AddRequiredFields(std::string_view spec);
    // kind "ReadOnly" or "Disabled".
    void ApplyFieldListState(std::string_view spec, std::string_view kind);
    bool GetInputSetting(std::string_view settingName, std::string_view elementName, bool defaultValue);
    void PhraseInput(ui::Control* control);
    // The main data set is in edit or insert state.
    bool mainEditing() const;

    // ---- published handlers
    void FormCreate(ui::Component* sender) override;
    void FormClose(ui::Component* sender, ui::CloseAction& action) override;
    virtual void FormCloseQuery(ui::Component* sender, bool& canClose);
    void FormKeyDown(ui::Component* sender, int& key, unsigned shift) override;
    void miFirstClick(ui::Component*);
    void miPriorClick(ui::Component*);
    void miNextClick(ui::Component*);
    void miLastClick(ui::Component*);

    // Script mode: "rows" prints ROWS <n> and the status bar's position.
    bool scriptCommand(std::string_view command, std::string_view argument, std::vector<std::string>& output) override;

protected:
    ui::ToolButton& addToolButton(const std::string& name, const std::string& hint, int imageIndex);
    // A separator in the tool bar, after the button it follows.
    ui::ToolButton& addToolSeparator(const std::string& name, const ui::ToolButton& after);
    // The tool bar's pictures from the application's glyph library: image
    // index n is glyph 64 + n (add, query, ... cancel, calculator, colour
    // filter). Nothing without an application or a glyph library.
    void loadToolBarImages();
    ui::MenuItem& addMenuItem(ui::MenuItem& parent, const std::string& name, const std::string& caption,
                              ui::ShortCut shortCut = 0);
    // Applies the login's extra control rights (EX_POWER): they only disable.
    void applyExtraControlRights();
    // Shows the page of the field's control and focuses it.
    void focusRequiredField(db::DataSet& dataSet, db::Field& field);
    // Closes the window, unless it is deciding about closing already (a
    // save or cancel the close query runs closes with it).
    void closeUnlessClosing();

private:
    bool inCloseQuery_ = false;
    void buildComponents();
    void applyFieldRights();
    bool mainHasPendingChanges() const;
    void cancelMain();
    void setStatusPosition();
    void activatePagesUpTo(ui::Control& control);
    // Every data set of the data module, with the name of its grid view file.
    void forEachModuleDataSet(const std::function<void(db::DataSet&, const std::string& viewName)>& fn);
};

}  // namespace corvane::forms
