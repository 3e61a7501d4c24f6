/*
 * Builds and runs a window for keeping one record at a time. The constructor creates the tool
 * buttons, the menus, a three-page page control and a read-only browse grid. buildSingleComponents
 * then lays them out and connects every event to a member method. Start-up overrides each call the
 * base step of the same name first, bind the grid to the module's main dataset, and may open start
 * rows and perform the one action RunMode selects. Record commands wrap the base versions with
 * page switching, focus, attachment removal and close-after-save handling. UpdateEditState and
 * UpdateBatchMenu recompute which buttons, menu items and selection column are enabled.
 */
#include "forms/SingleCF.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

#include "config/LibStrs.h"
#include "controls/GSpdBtn.h"
#include "controls/LibVCLs.h"
#include "data/DataSetHelpers.h"
#include "host/HostContract.h"
#include "platform/core/AsciiText.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/db/NumberFormat.h"

namespace corvane::forms {

using db::ClientDataSet;
using db::DataSet;
using db::DataSetState;
using db::DataSource;
using db::Field;
using db::FieldDataLink;
using db::FormatFloat;

using controls::ColorFieldControls;
using controls::EnableFieldControls;
using controls::ExtPageControl;
using controls::FirstControlsOfPages;
using controls::FitGridColumns;
using controls::ForceFieldText;
using controls::glyphAdd;
using controls::glyphCalculator;
using controls::glyphColorFilter;

using config::DateToFmtStr;
using config::GetToken;
using config::QuotedStr;
using config::Str8ToDate;
using config::TokenCount;
using config::TrimStr;
using config::WriteAlertLog;

namespace {

// Source tag written to the alert log when the start rows fail to open in AfterFormShow.
constexpr const char* kStartLogSource = "Class BaseCF-476";
// Highest page index that pgHeadChange checks against the view rights. ShowStateCaption keeps
// pages above it disabled while editing.
constexpr int kLastGuardedPage = 14;
// Background for controls bound to the required fields of cdsMain, applied in AfterLoadGridViews.
const ui::Color kRequiredColor = ui::rgb(255, 255, 175);
// Background for controls bound to the module's key fields.
const ui::Color kKeyColor = ui::rgb(0, 200, 200);

// Matches the three button classes by class name. enableHeadControls uses it so that only buttons
// among the header's descendants are switched.
bool isButtonControl(const ui::Control* c) { return c->isA("TButton") || c->isA("TSpeedButton") || c->isA("TBitBtn"); }

// Walks the tree depth-first and appends each child before its own children, so the list holds
// nested controls at every depth.
void collectDescendants(const ui::Control& parent, std::vector<ui::Control*>& found) {
    for (ui::Control* child : parent.controls()) {
        found.push_back(child);
        collectDescendants(*child, found);
    }
}

// Integer, floating and currency types count as numeric. The calculator keys in FormKeyPress act
// only on fields of these types.
bool isNumericType(FieldType type) {
    switch (type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Float:
        case FieldType::Currency:
            return true;
        default:
            return false;
    }
}

// %04d pads the year to four digits and %02d pads month and day to two, so any year from 0 to 9999
// gives eight digits with no separators.
std::string yyyymmdd(double days) {
    CalendarDate date = decodeDate(days);
    char text[16] = {};
    std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
    return text;
}

}  // namespace

CORVANE_DEFINE_CLASS(TfrmSingle, "TfrmSingle", TfrmBase, (void)p)

namespace {
// Creates a T through owner, names it and returns the reference that the constructor's initializer
// list binds a member to.
template <class T>
T& makeNamed(ui::Component& owner, const std::string& name) {
    T& c = owner.create<T>();
    c.setName(name);
    return c;
}
}  // namespace

// The initializer list builds members in declaration order: tool buttons with their glyph index,
// panel, pages, grid, popups, then menu items under MainMenu1, MenuItem1, MenuItem11 or a popup.
// miExport, P1 and miTools are each created before the items added beneath them, which depends on
// their being declared first. Layout and event wiring wait until every member exists.
TfrmSingle::TfrmSingle()
    : btnOK(addToolButton("btnOK", "保存", 10)),
      btnCancel(addToolButton("btnCancel", "取消", 11)),
      btnColorFilter(addToolButton("btnColorFilter", "颜色筛选", glyphColorFilter - glyphAdd)),
      btnCalculator(addToolButton("btnCalculator", "计算器", glyphCalculator - glyphAdd)),
      pnlHead(makeNamed<ui::Panel>(*this, "pnlHead")),
      pgHead(makeNamed<ExtPageControl>(*this, "pgHead")),
      tbsHead1(makeNamed<ui::TabSheet>(*this, "tbsHead1")),
      tbsUDF(makeNamed<ui::TabSheet>(*this, "tbsUDF")),
      tbsBrowse(makeNamed<ui::TabSheet>(*this, "tbsBrowse")),
      gdHead(makeNamed<ui::DBGrid>(*this, "gdHead")),
      miPreview(addMenuItem(MenuItem1, "miPreview", "预览(&B)")),
      miPrint(addMenuItem(MenuItem1, "miPrint", "打印(&T)")),
      miVoucherFormats(addMenuItem(MenuItem1, "miVoucherFormats", "凭证格式")),
      miOK(addMenuItem(MenuItem11, "miOK", "确定", ui::VK_F12)),
      miCancel(addMenuItem(MenuItem11, "miCancel", "取消")),
      miExport(MainMenu1.items().addNew("miExport", "汇出(&E)")),
      miTable2Excel(addMenuItem(miExport, "miTable2Excel", "资料转Excel(含格式)", ui::shortCut(ui::VK_F1, ui::ssCtrl))),
      miTable2Excel2(
          addMenuItem(miExport, "miTable2Excel2", "资料转Excel(不含格式)", ui::shortCut(ui::VK_F2, ui::ssCtrl))),
      P1(MainMenu1.items().addNew("P1", "整批处理(&P)")),
      miBBPrint(addMenuItem(P1, "miBBPrint", "整批打印")),
      miBBSelectAll(addMenuItem(P1, "miBBSelectAll", "全选")),
      miBBUnSelectAll(addMenuItem(P1, "miBBUnSelectAll", "全不选")),
      miTools(MainMenu1.items().addNew("miTools", "工具(&T)")),
      miCacl(addMenuItem(miTools, "miCacl", "计算器")),
      miOptions(addMenuItem(miTools, "miOptions", "选项(&O)")),
      popPrint(makeNamed<ui::PopupMenu>(*this, "popPrint")),
      mnCondition(makeNamed<ui::PopupMenu>(*this, "mnCondition")),
      pmColorCondition(makeNamed<ui::PopupMenu>(*this, "pmColorCondition")),
      popOpenF2Window(makeNamed<ui::PopupMenu>(*this, "popOpenF2Window")),
      pmMultiSelect(makeNamed<ui::PopupMenu>(*this, "pmMultiSelect")),
      miDirectPrint(addMenuItem(popPrint.items(), "miDirectPrint", "直接打印")),
      miPriewPrint(addMenuItem(popPrint.items(), "miPriewPrint", "打印预览")),
      miVoucherFormatsPrint(addMenuItem(popPrint.items(), "miVoucherFormatsPrint", "凭证格式")) {
    setName("frmSingle");
    buildSingleComponents();
}

TfrmSingle::~TfrmSingle() { destroyOwned(); }

void TfrmSingle::buildSingleComponents() {
    // OK and Cancel, the colour filter and the calculator follow the navigation group.
    int left = btnLast.left();
    // Each button is placed one past the previous left value, so the four follow btnLast in this
    // order. ArrangeToolButtons below lays the bar out afterwards.
    for (ui::ToolButton* b : {&btnOK, &btnCancel, &btnColorFilter, &btnCalculator}) b->setLeft(++left);
    addToolSeparator("tsSave", btnCancel);
    btnColorFilter.setStyle(ui::ToolButtonStyle::tbsDropDown);
    btnColorFilter.setDropdownMenuObject(&pmColorCondition);
    // FormShow hides it again, and UpdateEditState hides it whenever btnQuery is hidden.
    btnColorFilter.setVisible(false);
    btnQuery.setStyle(ui::ToolButtonStyle::tbsDropDown);
    btnQuery.setDropdownMenuObject(&mnCondition);
    btnPrint.setStyle(ui::ToolButtonStyle::tbsDropDown);
    btnPrint.setDropdownMenuObject(&popPrint);
    btnReFresh.setEnabled(false);
    ArrangeToolButtons(ToolBar1);

    pnlHead.setParent(this);
    pnlHead.setAlign(ui::Align::alTop);
    pnlHead.setVisible(false);
    pgHead.setParent(this);
    pgHead.setAlign(ui::Align::alClient);
    pgHead.setTabWidth(80);
    pgHead.setTabHeight(20);
    // The pages join pgHead in this order, so tbsHead1 is page 0 and tbsBrowse is the last page.
    // ShowStateCaption and enableHeadControls treat the last page differently from the others.
    for (auto [page, caption] : {std::pair{&tbsHead1, "详细字段"}, {&tbsUDF, "自定义信息"}, {&tbsBrowse, "信息浏览"}}) {
        page->setPageControl(&pgHead);
        page->setCaption(caption);
    }
    pgHead.setActivePage(&tbsHead1);
    // OnChanging records the page being left so that OnChange can return to it.
    pgHead.OnChanging = [this](ui::Component* s, bool& allow) { pgHeadChanging(s, allow); };
    pgHead.OnChange = [this](ui::Component* s) { pgHeadChange(s); };
    gdHead.setParent(&tbsBrowse);
    gdHead.setAlign(ui::Align::alClient);
    // The grid stays read-only even though dgEditing is set. PrepareForm clears dgMultiSelect
    // again, and UpdateBatchMenu restores it only when batch selection is allowed.
    gdHead.setReadOnly(true);
    gdHead.setColor(15532027);
    gdHead.setOptions(ui::dgEditing | ui::dgTitles | ui::dgIndicator | ui::dgColumnResize | ui::dgColLines |
                      ui::dgRowLines | ui::dgTabs | ui::dgAlwaysShowSelection | ui::dgConfirmDelete |
                      ui::dgCancelOnExit | ui::dgMultiSelect);
    gdHead.OnTitleButtonClick = [this](ui::Component* s, const std::string& f) { gdHeadTitleButtonClick(s, f); };
    gdHead.OnCalcTitleImage = [this](ui::Component* s, const std::string& f, int& image) {
        gdHeadCalcTitleImage(s, f, image);
    };
    gdHead.OnDblClick = [this](ui::Component* s) { gdHeadDblClick(s); };
    gdHead.OnKeyDown = [this](ui::Component* s, int& key, unsigned shift) { gdHeadKeyDown(s, key, shift); };

    // These start disabled; UpdateEditState later copies btnPrint's enabled state onto them.
    for (ui::MenuItem* item : {&miPreview, &miPrint, &miVoucherFormats}) item->setEnabled(false);
    miPrior.setShortCut(ui::shortCut('P', ui::ssCtrl));
    miNext.setShortCut(ui::shortCut('N', ui::ssCtrl));
    for (const char* caption : {"F2 查询窗口", "F3 查询窗口", "F4 查询窗口"})
        popOpenF2Window.items().addNew("", caption);
    for (const char* caption : {"全选", "全不选"}) pmMultiSelect.items().addNew("", caption);

    // Wraps a parameterless action as a notify handler that ignores its sender.
    auto on = [](ui::NotifyEvent& event, std::function<void()> action) {
        event = [action = std::move(action)](ui::Component*) { action(); };
    };
    on(btnOK.OnClick, [this] { SaveRecord(); });
    on(miOK.OnClick, [this] { SaveRecord(); });
    on(btnCancel.OnClick, [this] { CancelRecord(true); });
    on(miCancel.OnClick, [this] { CancelRecord(true); });
    // PreviewMode is set only for this one call and then reset, so the next print from elsewhere
    // starts in direct mode.
    auto print = [this](bool preview) {
        PreviewMode = preview;
        PrintRecords();
        PreviewMode = false;
    };
    for (ui::NotifyEvent* e : {&btnPrint.OnClick, &miPrint.OnClick, &miDirectPrint.OnClick})
        on(*e, [print] { print(false); });
    for (ui::NotifyEvent* e : {&miPreview.OnClick, &miPriewPrint.OnClick}) on(*e, [print] { print(true); });
    miTable2Excel.OnClick = [this](ui::Component* s) { miTable2ExcelClick(s); };
    miTable2Excel2.OnClick = [this](ui::Component* s) { miTable2Excel2Click(s); };
    miBBPrint.OnClick = [this](ui::Component* s) { miBBPrintClick(s); };
    miBBSelectAll.OnClick = [this](ui::Component* s) { miBBSelectAllClick(s); };
    miBBUnSelectAll.OnClick = [this](ui::Component* s) { miBBUnSelectAllClick(s); };
    miCacl.OnClick = [this](ui::Component* s) { miCaclClick(s); };
    // The tool button and the menu item share one handler, which works on whichever control has
    // focus.
    btnCalculator.OnClick = [this](ui::Component* s) { miCaclClick(s); };
}

// ------------------------------------------------------------- start-up

void TfrmSingle::PrepareForm() {
    TfrmBase::PrepareForm();
    AttachmentsEnabled = false;
    SortingEnabled = true;
    // Batch multi-select starts off; UpdateBatchMenu turns it on when it is allowed.
    gdHead.setOptions(gdHead.options() & ~ui::dgMultiSelect);
    // Without a module the grid stays unbound.
    if (data::TdmSingle* module = singleModule()) gdHead.setDataSource(&module->dsMain);
}

void TfrmSingle::LoadRights() {
    TfrmBase::LoadRights();
    // Page 0 is made active and LastControls is emptied, so FirstControlsOfPages replaces the
    // previous list instead of adding to it.
    pgHead.setActivePage(pgHead.pageCount() > 0 ? pgHead.page(0) : nullptr);
    LastControls.clear();
    ui::Control* last = nullptr;
    FirstControlsOfPages(pgHead, LastControls, last);
    // Enter on the control named here saves the record in FormKeyPress. An empty name turns that
    // off.
    FinalControl = last ? last->name() : std::string();
}

void TfrmSingle::InitializeView() {
    TfrmBase::InitializeView();
    AddComboRequiredFields();
    tbsUDF.setTabVisible(false);
    if (data::TdmSingle* module = singleModule()) module->ApplyLocalCurrencyDigits();
    IsColorManage = GetInputSetting("InputSettings003", "IsColorManage", false);
    FastInputEnabled = GetInputSetting("InputSettings004", "FastInputEnabled", true);
}

void TfrmSingle::SetupGrids() {
    TfrmBase::SetupGrids();
    // Default columns are built only when no layout supplied columns and the grid has a row
    // source.
    if (gdHead.columns().empty() && gdHead.rowSource()) gdHead.buildDefaultColumns();
}

void TfrmSingle::AfterLoadGridViews() {
    TfrmBase::AfterLoadGridViews();
    if (data::TdmSingle* module = singleModule()) {
        // Required fields are coloured first and key fields second, so a control bound to both
        // ends up with the key colour.
        ColorFieldControls(this, data::fieldsOfList(RequiredFields, "cdsMain"), ',', kRequiredColor);
        ColorFieldControls(this, module->KeyFields, ',', kKeyColor);
    }
    FitGridColumns(&gdHead);
}

void TfrmSingle::FormShow(ui::Component* sender) {
    // The button is hidden before the base FormShow runs.
    btnColorFilter.setVisible(false);
    TfrmBase::FormShow(sender);
    buildConditionMenu();
    btnColorFilter.setHint(GetLangText("TfrmSingle", "sColorFilter", true, "颜色筛选"));
    btnCalculator.setHint(GetLangText("TfrmSingle", "sCalculator", true, "计算器"));
    // When ImportDone is set, the window closes right after it is shown.
    if (ImportDone) close();
}

void TfrmSingle::AfterFormShow() {
    TfrmBase::AfterFormShow();
    data::TdmSingle* module = singleModule();
    // Start rows are opened only when there is a module, a non-empty StartParam and a RunMode
    // other than 11. StartParam serves as the where text.
    if (module && !StartParam.empty() && RunMode != 11) {
        StartDataOpened = true;
        // A failure is logged and then thrown, so AfterStartData and the run-mode action below do
        // not run.
        if (!OpenDataSet(module->cdsMain, StartParam, "")) {
            WriteAlertLog(kStartLogSource, "the start rows did not open: " + StartParam, "D");
            throw EDatabaseError("the rows of " + StartParam + " did not open");
        }
    }
    AfterStartData();
    // StartParam is cleared so that a later call does not open the start rows again.
    StartParam.clear();
    // Only EAbort is swallowed; any other exception reaches the caller.
    try {
        executeRunMode();
    } catch (const EAbort&) {
        // A value the new or edited record refused was shown; the window browses.
    }
}

// Maps RunMode to a single action. 1 adds with kept values cleared, 3 edits, 5 prints directly,
// and 7 and 8 add or edit with RunModeValue as presets. Any other value leaves the window
// browsing.
void TfrmSingle::executeRunMode() {
    switch (RunMode) {
        case 1:
            AddRecord(true);
            break;
        case 3:
            EditRecord();
            break;
        case 5:
            PreviewMode = false;
            PrintRecords();
            break;
        case 7:
            AddWithValues(RunModeValue);
            break;
        case 8:
            EditWithValues(RunModeValue);
            break;
        default:
            break;
    }
}

// CloseAfterSave makes SaveRecord and CancelRecord close the window once this record is finished.
// The presets are stored on the module before AddRecord runs.
void TfrmSingle::AddWithValues(const Variant& values) {
    CloseAfterSave = true;
    if (data::TdmSingle* module = singleModule()) module->PresetValues = values;
    AddRecord(true);
}

// CloseAfterSave is set even when there is no module. The presets are applied only after
// EditRecord reports success.
void TfrmSingle::EditWithValues(const Variant& values) {
    CloseAfterSave = true;
    data::TdmSingle* module = singleModule();
    if (!module) return;
    module->PresetValues = values;
    if (EditRecord()) module->ApplyPresetValues();
}

void TfrmSingle::FormResize(ui::Component* sender) {
    TfrmBase::FormResize(sender);
    // Panel 1 gets whatever width is left beyond 290, clamped at 0. For example, a width of 1000
    // gives 710, and a width of 200 gives 0.
    Status.setPanelWidth(1, std::max(0, width() - 290));
}

void TfrmSingle::FormClose(ui::Component* sender, ui::CloseAction& action) {
    TfrmBase::FormClose(sender, action);
    // caFree replaces whatever action the base set.
    action = ui::CloseAction::caFree;
    // A one-shot run succeeded only when its record was stored.
    ResultCode = (RunMode == 7 || RunMode == 8) && saved_ ? 1 : 2;
}

// ------------------------------------------------------------------ pages

int TfrmSingle::pageIndexOf(const ui::TabSheet* page) const {
    // A linear search over pgHead's pages. It returns -1 for a page that does not belong to
    // pgHead.
    for (int i = 0; i < pgHead.pageCount(); ++i)
        if (pgHead.page(i) == page) return i;
    return -1;
}

// Returns page 0, or null when pgHead has no pages.
ui::TabSheet* TfrmSingle::firstDataPage() const { return pgHead.pageCount() ? pgHead.page(0) : nullptr; }

void TfrmSingle::showFirstPage() {
    if (ui::TabSheet* first = firstDataPage()) pgHead.setActivePage(first);
}

// Remembers the page being left. The allow flag is never cleared, so the switch always happens and
// pgHeadChange may undo it.
void TfrmSingle::pgHeadChanging(ui::Component*, bool&) { PreviousPage = pgHead.activePage(); }

void TfrmSingle::pgHeadChange(ui::Component*) {
    ui::TabSheet* now = pgHead.activePage();
    const bool editing = EditMode == data::emEdit || EditMode == data::emInsert;
    // While editing with IsFocusPageOne set, a move to a page that isBrowsePage accepts is undone,
    // provided a previous page was recorded.
    if (editing && isBrowsePage(now) && IsFocusPageOne && PreviousPage) {
        pgHead.setActivePage(PreviousPage);
        return;
    }
    // A page the user may not view stays closed.
    int index = pageIndexOf(now);
    // Pages 1 to 14 are checked against rights 16 to 29 (15 plus the index). For example, page 3
    // is left again when Rights has 18. Page 0 and pages after 14 are never turned back here.
    if (index >= 1 && index <= kLastGuardedPage && Rights.has(15 + index) && PreviousPage)
        pgHead.setActivePage(PreviousPage);
}

void TfrmSingle::enableHeadControls(bool editing, bool keysEnabled) {
    std::vector<ui::Control*> controls;
    // Scans every page except the last, together with pnlHead.
    for (int i = 0; i + 1 < pgHead.pageCount(); ++i) collectDescendants(*pgHead.page(i), controls);
    collectDescendants(pnlHead, controls);
    for (ui::Control* c : controls)
        if (isButtonControl(c)) c->setEnabled(editing);
    // Key field controls are switched separately from the buttons, using their own flag.
    if (data::TdmSingle* module = singleModule()) EnableFieldControls(this, module->KeyFields, ',', keysEnabled);
}

void TfrmSingle::ShowStateCaption(int code) {
    // Codes 2 and 3 count as editing. Key field controls are disabled only for code 2, so they
    // stay enabled for code 3 and while browsing.
    const bool editing = code == 2 || code == 3;
    enableHeadControls(editing, code != 2);
    const int last = pgHead.pageCount() - 1;
    // Each page except the last is enabled only while editing, only up to index 14, and only when
    // Rights holds its index. The last page is enabled only for code 1.
    for (int i = 0; i < last; ++i) pgHead.page(i)->setEnabled(i <= kLastGuardedPage && Rights.has(i) && editing);
    if (last >= 0) pgHead.page(last)->setEnabled(code == 1);
    pnlHead.setEnabled(Rights.has(0) && editing);
    // The base caption step runs after this layer has set the enabling.
    TfrmBase::ShowStateCaption(code);
}

// ----------------------------------------------------------- tool bar state

void TfrmSingle::UpdateEditState() {
    TfrmBase::UpdateEditState();
    data::TdmSingle* module = singleModule();
    const bool browsing = EditMode == data::emBrowse;
    const bool editing = mainEditing();
    const bool hasRows = module && module->cdsMain.active() && !module->cdsMain.isEmpty();
    // btnPrint keeps the base layer's enabled state only if it also has a non-blank
    // ReportProgramId, browse mode, an open and non-empty cdsMain, AllowPrint, and the hoPrint bit
    // in HostOptions.
    btnPrint.setEnabled(btnPrint.enabled() && !TrimStr(ReportProgramId).empty() && browsing && hasRows && AllowPrint &&
                        (HostOptions & hoPrint));
    for (ui::MenuItem* item : {&miPrint, &miPreview, &miVoucherFormats}) item->setEnabled(btnPrint.enabled());
    const bool inEdit = EditMode == data::emEdit || EditMode == data::emInsert;
    btnOK.setEnabled(inEdit);
    miOK.setEnabled(inEdit);
    btnCancel.setEnabled(inEdit);
    miCancel.setEnabled(inEdit);
    // Both exports need rows, no editing in progress and AllowPrint.
    const bool exportable = hasRows && !editing && AllowPrint;
    miTable2Excel.setEnabled(exportable);
    miTable2Excel2.setEnabled(exportable);
    // UpdateBatchMenu reads btnPrint's state, so it must run after btnPrint is settled above.
    UpdateBatchMenu();
    // The browse tab is visible only in browse mode; FormKeyPress and EditRecord rely on that.
    tbsBrowse.setTabVisible(browsing);
    btnColorFilter.setEnabled(btnQuery.enabled());
    if (!btnQuery.visible()) btnColorFilter.setVisible(false);
    // What this layer enabled obeys the extra control rights too.
    applyExtraControlRights();
}

void TfrmSingle::UpdateBatchMenu() {
    // Batch printing needs direct print and btnPrint enabled and a non-blank report id. The select
    // entries also require browse mode.
    miBBPrint.setEnabled(miDirectPrint.enabled() && btnPrint.enabled() && !TrimStr(ReportProgramId).empty());
    miBBSelectAll.setEnabled(EditMode == data::emBrowse && miBBPrint.enabled());
    miBBUnSelectAll.setEnabled(miBBSelectAll.enabled());
    const bool show = miBBSelectAll.enabled();
    // One flag drives the grid's multi-select option, the module's setting and the MultiSelected
    // column's visibility, so the three stay in step.
    gdHead.setOptions(show ? gdHead.options() | ui::dgMultiSelect : gdHead.options() & ~ui::dgMultiSelect);
    if (data::TdmSingle* module = singleModule()) module->SetShowMultiSelect(show);
    for (ui::GridColumn& column : gdHead.columns())
        if (column.fieldName == "MultiSelected") column.visible = show;
}

// ------------------------------------------------------------------ keys

void TfrmSingle::FormKeyDown(ui::Component* sender, int& key, unsigned shift) {
    const bool ctrl = shift & ui::ssCtrl;
    // Ctrl+Shift+Tab or Ctrl+PageUp turns back, and Ctrl+Tab or Ctrl+PageDown turns forward. The
    // shift test applies only to Tab, so Ctrl+Shift+PageDown still turns forward.
    const bool back = (ctrl && (shift & ui::ssShift) && key == ui::VK_TAB) || (ctrl && key == ui::VK_PRIOR);
    const bool forward = (ctrl && !(shift & ui::ssShift) && key == ui::VK_TAB) || (ctrl && key == ui::VK_NEXT);
    if (back || forward) {
        // While editing the browse page's tab is hidden, so the turn wraps
        // round the data pages.
        pgHead.selectNextPage(forward, true);
        // The key is zeroed so that the base handler does not act on it again.
        key = 0;
        return;
    }
    // Plain Enter in the browse grid opens the first data page, as a double click does.
    if (key == ui::VK_RETURN && shift == 0 && pgHead.activePage() == &tbsBrowse && activeControl() == &gdHead) {
        showFirstPage();
        key = 0;
        return;
    }
    TfrmBase::FormKeyDown(sender, key, shift);
}

bool TfrmSingle::isNumericFieldControl(ui::Control* control) const {
    if (!control) return false;
    // For the grid, the field comes from the selected column of its dataset; for any other
    // control, from the control's own field.
    Field* field = control == &gdHead ? nullptr : control->field();
    if (control == &gdHead) {
        DataSource* source = gdHead.dataSource();
        field = source && source->dataSet() ? source->dataSet()->findField(gdHead.selectedField()) : nullptr;
    }
    return field && isNumericType(field->dataType());
}

void TfrmSingle::FormKeyPress(ui::Component* sender, char& key) {
    ui::Control* active = activeControl();
    // Plus, asterisk or slash on a numeric field opens the calculator instead of typing the
    // character.
    if ((key == '+' || key == '*' || key == '/') && isNumericFieldControl(active)) {
        key = 0;
        openCalculator(active);
        return;
    }
    data::TdmSingle* module = singleModule();
    // Enter gets special handling only outside memo controls and while cdsMain is not browsing.
    if (key == '\r' && active && !active->isA("TMemo") && module && module->cdsMain.state() != DataSetState::Browse) {
        // Names are compared ignoring ASCII case. Enter on FinalControl saves the record.
        if (!FinalControl.empty() && equalsIgnoringAsciiCase(active->name(), FinalControl)) {
            key = 0;
            SaveRecord();
            return;
        }
        // Enter on the last control of a page is handled here instead of by the base handler.
        if (std::any_of(LastControls.begin(), LastControls.end(),
                        [active](const std::string& n) { return equalsIgnoringAsciiCase(n, active->name()); })) {
            key = 0;
            // The control's value is written to the record before focus moves to another page.
            if (FieldDataLink* link = active->dataLink()) link->updateRecord();
            pgHead.selectNextPage(true, true);
            // Focus goes to the first focusable control in the new page's tab order.
            if (ui::TabSheet* page = pgHead.activePage())
                for (ui::Control* c : page->tabList())
                    if (c->canFocus()) {
                        setActiveControl(c);
                        break;
                    }
            return;
        }
    }
    TfrmBase::FormKeyPress(sender, key);
}

// --------------------------------------------------------------- records

void TfrmSingle::focusIfPossible(ui::Control* control) {
    // A null or unfocusable control is ignored. An EAbort raised by the control losing focus is
    // swallowed.
    if (!control || !control->canFocus()) return;
    try {
        setActiveControl(control);
    } catch (const EAbort&) {
        // the control left refused; its message was shown
    }
}

bool TfrmSingle::AddRecord(bool clearKept) {
    data::TdmSingle* module = singleModule();
    // With clearKept, the module's kept values are cleared first. SaveRecord passes false when
    // keeping values on add, so they survive.
    if (clearKept && module) module->ClearKeptValues();
    // Page 0 is shown before the base add, so the focus control can be reached.
    showFirstPage();
    bool added = TfrmBase::AddRecord(clearKept);
    focusIfPossible(AddFocusControl);
    return added;
}

bool TfrmSingle::EditRecord() {
    // Page 0 is forced when IsFocusPageOne is set or the browse page is showing, because the
    // browse tab is hidden outside browse mode.
    if (IsFocusPageOne || pgHead.activePage() == &tbsBrowse) showFirstPage();
    bool editing = TfrmBase::EditRecord();
    focusIfPossible(EditFocusControl);
    return editing;
}

// Joins the key field values in KeyFields order with "||". For example, keys A,B holding 7 and X
// give "7||X". During an insert with AutoSerialKey, the automatic key's value is AutoKeyText.
// Missing fields add empty text, and no module or a closed dataset gives an empty result.
std::string TfrmSingle::currentKeyText() const {
    data::TdmSingle* module = singleModule();
    if (!module || !module->cdsMain.active()) return {};
    std::string autoKey;
    module->GetAutoKeyField(autoKey);
    std::string text;
    // Tokens are counted and fetched from position 1.
    for (int i = 1, n = TokenCount(module->KeyFields, ","); i <= n; ++i) {
        std::string name = TrimStr(GetToken(module->KeyFields, ",", i));
        Field* field = module->cdsMain.findField(name);
        std::string value = field ? field->asString() : std::string();
        if (EditMode == data::emInsert && module->AutoSerialKey && equalsIgnoringAsciiCase(name, autoKey))
            value = AutoKeyText;
        text += (i > 1 ? "||" : "") + value;
    }
    return text;
}

// Removes the ATTACH rows for keyText through the TransactionSQL service, then drops every equal
// entry from AttachmentKeys. That local removal happens even when the service call fails and is
// only logged.
void TfrmSingle::deleteAttachments(const std::string& keyText) {
    // Every value is a quoted literal: a key such as A'B touches its own rows only.
    std::string statement = " DELETE FROM ATTACH  WHERE Parent = " + QuotedStr(Broker.ProgramId) +
                            "       AND CompanyID = " + QuotedStr(Broker.CompanyId) +
                            "       AND KeyValues = " + QuotedStr(keyText) + " ";
    try {
        Variant answer;
        Broker.CallService("TransactionSQL", Variant::arrayOf({Variant::arrayOf({statement}), ""}), answer);
    } catch (const std::exception& error) {
        // The record is gone; orphaned attachment rows are only clutter.
        WriteAlertLog("Class SingleCF", std::string("the attachments of a deleted record stay: ") + error.what(), "D");
    }
    AttachmentKeys.erase(std::remove(AttachmentKeys.begin(), AttachmentKeys.end(), keyText), AttachmentKeys.end());
}

bool TfrmSingle::DeleteRecord(bool confirm) {
    // The key text is read before the base delete, while the record is still current.
    std::string keyText = currentKeyText();
    if (!TfrmBase::DeleteRecord(confirm)) return false;
    deleteAttachments(keyText);
    if (data::TdmSingle* module = singleModule()) UpdateRecordRights(module->cdsMain);
    return true;
}

bool TfrmSingle::SaveRecord() {
    data::TdmSingle* module = singleModule();
    if (!module) return false;
    ClientDataSet& main = module->cdsMain;
    bool result = false;
    // Mark's destructor sets SaveFailed from result on every exit, including an exception from
    // post or a rethrown EAbort. Only the success branch sets result, so every other path leaves
    // SaveFailed true.
    struct Mark {
        bool& failed;
        const bool& result;
        ~Mark() { failed = !result; }
    } mark{SaveFailed, result};
    if (main.isEditing()) main.post();  // the required fields may stop it here
    // Runs the module's insert preparation only when inserting.
    if (EditMode == data::emInsert) module->BeforeInsertSave();
    bool saved = false;
    try {
        saved = module->SaveDataSet(main);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& error) {
        messageBox(QvConverter.textToUI(error.what()), ui::mbOK);
    }
    if (saved) {
        // After a successful save: a one-shot run closes, keep-on-add starts another insert, and
        // otherwise the window returns to browsing.
        if (CloseAfterSave) {
            saved_ = true;
            SetState(data::emBrowse);
            closeUnlessClosing();
        } else if (IsKeepOnAdd && EditMode == data::emInsert) {
            // The new insert keeps the kept values because clearKept is false.
            AddRecord(false);
        } else {
            SetState(data::emBrowse);
        }
        result = true;
        return true;
    }
    // After the failure message, an open, non-empty dataset that left edit mode during post is put
    // back into edit mode so the record can be corrected.
    Broker.ShowMsg("E", "000008", 2, true);
    if (main.active() && !main.isEditing() && !main.isEmpty()) main.edit();
    return false;
}

bool TfrmSingle::CancelRecord(bool confirm) {
    if (!TfrmBase::CancelRecord(confirm)) return false;
    // LastWhere is reset to "1=1" once the base cancel succeeds.
    LastWhere = "1=1";
    if (data::TdmSingle* module = singleModule()) module->RefreshColorForCurrent();
    // A one-shot run ends with its record, saved or not.
    if (CloseAfterSave) closeUnlessClosing();
    return true;
}

bool TfrmSingle::CheckRequiredFields(DataSet& dataSet) {
    data::TdmSingle* module = singleModule();
    // Only cdsMain gets the key check, and only during edit or insert. The automatic serial key is
    // left out of the list.
    if (module && &dataSet == &module->cdsMain && (EditMode == data::emEdit || EditMode == data::emInsert)) {
        std::string autoKey;
        module->GetAutoKeyField(autoKey);
        std::string keys;
        for (int i = 1, n = TokenCount(module->KeyFields, ","); i <= n; ++i) {
            std::string name = TrimStr(GetToken(module->KeyFields, ",", i));
            if (module->AutoSerialKey && equalsIgnoringAsciiCase(name, autoKey)) continue;
            keys += (keys.empty() ? "" : ",") + name;
        }
        Field* empty = nullptr;
        // An empty key field is reported by its display label and focused. Otherwise the base
        // rules apply.
        if (!keys.empty() && data::FindEmptyRequiredField(dataSet, "cdsMain:" + keys, empty) && empty) {
            Broker.ShowMsg("E", "000003", 2, true, 936, {empty->displayLabel()});
            focusRequiredField(dataSet, *empty);
            return false;
        }
    }
    return TfrmBase::CheckRequiredFields(dataSet);
}

void TfrmSingle::AddComboRequiredFields() {
    data::TdmSingle* module = singleModule();
    // The whole step is skipped when both code pages are "936".
    if (!module || (SysCodePage() == "936" && UICodePage() == "936")) return;
    std::string names;
    std::string required = data::fieldsOfList(RequiredFields, "cdsMain");
    for (int i = 0; i < componentCount(); ++i) {
        ui::Component* c = component(i);
        if (!c->isA("TComboBox")) continue;
        auto* combo = static_cast<ui::ComboBox*>(c);
        Field* field = combo->field();
        // Only visible, enabled, writable combo boxes bound to dsMain through a writable field
        // qualify, and names starting with cboUDF are excluded.
        if (!combo->visible() || !combo->enabled() || combo->readOnly() || combo->name().rfind("cboUDF", 0) == 0 ||
            combo->dataSource() != &module->dsMain || !field || field->readOnly())
            continue;
        // Both sides are upper-cased and wrapped in commas, so a field already required is skipped
        // and "NAME" is not found inside "FULLNAME".
        if (("," + upperAscii(required) + ",").find("," + upperAscii(field->fieldName()) + ",") != std::string::npos)
            continue;
        names += (names.empty() ? "" : ",") + field->fieldName();
    }
    // All qualifying fields are added in a single call, prefixed with the dataset name.
    if (!names.empty()) AddRequiredFields("cdsMain:" + names);
}

bool TfrmSingle::currentRowSelected() const {
    ui::GridRowSource* rows = gdHead.rowSource();
    // True only when the grid has an active row source and its current row is in the selection.
    return rows && rows->isActive() && gdHead.selectedRows().count(rows->currentRow()) > 0;
}

Field* TfrmSingle::FindMainTableField(std::string_view table, std::string_view field) {
    data::TdmSingle* module = singleModule();
    // The table name is compared ignoring ASCII case. Any other table gives null.
    if (!module || !equalsIgnoringAsciiCase(table, module->MainTable)) return nullptr;
    return module->cdsMain.findField(field);
}

// ------------------------------------------------------------------ query

bool TfrmSingle::RunQueryDialog(std::string&, std::string&) { return false; }

// RunQueryDialog returns false at this level, so this and SavedConditionClick run nothing unless
// it is overridden.
bool TfrmSingle::QueryRecords() {
    std::string where, orderBy;
    if (!RunQueryDialog(where, orderBy)) return false;
    return RunQuery(where, orderBy);
}

bool TfrmSingle::RunQuery(const std::string& where, const std::string& orderBy) {
    data::TdmSingle* module = singleModule();
    if (!module) return false;
    std::string mapped;
    // The where text goes through MapFieldText before the dataset is opened.
    MapFieldText(where, mapped);
    bool opened = false;
    try {
        opened = OpenDataSet(module->cdsMain, mapped, orderBy);
    } catch (const std::exception& error) {
        messageBox(QvConverter.textToUI(error.what()), ui::mbOK);
    }
    // Browse state is set whether or not the open succeeded.
    SetState(data::emBrowse);
    if (!opened) {
        Broker.ShowMsg("W", "000001", 2, false);
        return false;
    }
    // A successful query shows the browse page and focuses the grid.
    pgHead.setActivePage(&tbsBrowse);
    focusIfPossible(&gdHead);
    return true;
}

void TfrmSingle::buildConditionMenu() {
    data::TdmSingle* module = singleModule();
    // The menu is emptied and btnQuery becomes a plain button first, so a failed read or an empty
    // list leaves no drop-down.
    mnCondition.items().clear();
    btnQuery.setStyle(ui::ToolButtonStyle::tbsButton);
    if (!module || module->LoginStatus != 0) return;
    try {
        // The saved conditions are loaded for this user and program, then cdsSaveCondition is
        // reopened to read them.
        host::AppServer(module->AppServer).loadTable(Broker.UserId, Broker.ProgramId);
        module->cdsSaveCondition.close();
        module->cdsSaveCondition.open();
        module->cdsSaveCondition.first();
    } catch (const std::exception& error) {
        WriteAlertLog("Class SingleCF", std::string("the saved conditions were not read: ") + error.what(), "D");
        return;
    }
    ClientDataSet& saved = module->cdsSaveCondition;
    if (saved.isEmpty()) return;
    btnQuery.setStyle(ui::ToolButtonStyle::tbsDropDown);
    int n = 0;
    // Items are named mnu0, mnu1 and so on. Captions come from NCONDITION converted for display,
    // or empty text when that field is missing.
    for (saved.first(); !saved.eof(); saved.next(), ++n) {
        Field* name = saved.findField("NCONDITION");
        ui::MenuItem& item = mnCondition.items().addNew("mnu" + std::to_string(n),
                                                        DBToUI(Variant(name ? name->asString() : "")).toString());
        // Each handler captures its own menu item, which is passed back on click.
        item.OnClick = [this, &item](ui::Component*) { SavedConditionClick(item); };
    }
    // The dataset is rewound so later readers start at the first condition.
    saved.first();
}

void TfrmSingle::SavedConditionClick(ui::MenuItem& item) {
    data::TdmSingle* module = singleModule();
    if (!module) return;
    // The caption is converted back from display text and located together with the current user
    // and program.
    std::string name = FromUI(Variant(item.caption())).toString();
    bool found = module->cdsSaveCondition.locate("NCONDITION;CREATOR;PROGRAMME",
                                                 Variant::arrayOf({name, Broker.UserId, Broker.ProgramId}));
    if (!found) return;
    // The stored scheme becomes a condition through the query form, which
    // builds it; a window without one has nothing to run.
    std::string where, orderBy;
    if (RunQueryDialog(where, orderBy)) RunQuery(where, orderBy);
}

// --------------------------------------------------------- automatic numbers

void TfrmSingle::GetNextSerialNumber(std::string& text) {
    data::TdmSingle* module = singleModule();
    if (!module) return;
    std::string dateText;
    // The date comes from SerialDateField. String fields are converted by Str8ToDate and
    // DateToFmtStr, other fields give eight digits or empty text when null, and without the field
    // the current date is formatted.
    Field* dateField = SerialDateField.empty() ? nullptr : module->cdsMain.findField(SerialDateField);
    try {
        if (dateField && dateField->dataType() == FieldType::String) {
            dateText = DateToFmtStr(DateFormatType, DateSeparator, Str8ToDate(dateField->asString()));
        } else if (dateField) {
            dateText = dateField->isNull() ? std::string() : yyyymmdd(dateField->value().toDate().days);
        } else {
            dateText = DateToFmtStr(DateFormatType, DateSeparator, nowDateTime());
        }
        ClientDataSet& main = module->cdsMain;
        Broker.QueryMaxSeq(
            [&main](const std::string& name) {
                Field* f = main.findField(name);
                return f ? f->asString() : std::string();
            },
            module->MainTable, text, dateText, module->KeyFields);
    } catch (const std::exception& error) {
        WriteAlertLog("Class SingleCF", std::string("no next number: ") + error.what(), "D");
        // On any failure, text becomes "unknown", the error is logged and a message is shown.
        text = "unknown";
        Broker.ShowMsg("E", "000033", 2, true);
    }
}

// --------------------------------------------------------------- the grid

void TfrmSingle::gdHeadTitleButtonClick(ui::Component*, const std::string& fieldName) {
    // The selection column never sorts.
    if (fieldName == "MultiSelected") return;
    if (data::TdmSingle* module = singleModule()) module->SortByField(fieldName);
}

void TfrmSingle::gdHeadCalcTitleImage(ui::Component*, const std::string& fieldName, int& image) {
    data::TdmSingle* module = singleModule();
    if (!module || !module->SortField || !equalsIgnoringAsciiCase(module->SortField->fieldName(), fieldName)) return;
    // Only the column of the current sort field gets an image: 0 when ascending, 1 when
    // descending.
    image = module->IsAscending(module->cdsMain) ? 0 : 1;
}

void TfrmSingle::gdHeadDblClick(ui::Component*) {
    ui::GridRowSource* rows = gdHead.rowSource();
    // A double click on the MultiSelected column toggles the row's selection; anywhere else it
    // opens page 0.
    if (gdHead.selectedField() == "MultiSelected" && rows) {
        gdHead.toggleRowSelected(rows->currentRow());
        return;
    }
    showFirstPage();
}

void TfrmSingle::gdHeadKeyDown(ui::Component*, int& key, unsigned) {
    ui::GridRowSource* rows = gdHead.rowSource();
    if (key == ui::VK_SPACE && gdHead.selectedField() == "MultiSelected" && rows)
        gdHead.toggleRowSelected(rows->currentRow());
    // Every key refreshes the tool bar state, including after a selection toggle.
    UpdateEditState();
}

// ------------------------------------------------------------ batch menu

void TfrmSingle::miBBPrintClick(ui::Component*) {
    ui::GridRowSource* rows = gdHead.rowSource();
    if (!rows) return;
    // Each selected row, in ascending order, becomes current and is printed once; the selection is
    // then cleared.
    std::set<int> chosen = gdHead.selectedRows();
    for (int row : chosen) {
        rows->setCurrentRow(row);
        PrintRecords();
    }
    gdHead.clearSelection();
}

void TfrmSingle::miBBSelectAllClick(ui::Component*) {
    pgHead.setActivePage(&tbsBrowse);
    data::TdmSingle* module = singleModule();
    ui::GridRowSource* rows = gdHead.rowSource();
    if (!module || !rows) return;
    // FetchOnScroll is switched off while every row is selected, then restored to its earlier
    // value.
    bool fetching = module->FetchOnScroll;
    module->FetchOnScroll = false;
    for (int r = 0; r < rows->rowCount(); ++r) gdHead.selectRow(r, true);
    module->FetchOnScroll = fetching;
}

void TfrmSingle::miBBUnSelectAllClick(ui::Component*) { gdHead.clearSelection(); }

// ---------------------------------------------------------------- export

void TfrmSingle::miTable2ExcelClick(ui::Component*) {
    if (data::TdmSingle* module = singleModule()) module->ExportToExcelFormatted(module->cdsMain, this, true);
}

void TfrmSingle::miTable2Excel2Click(ui::Component*) {
    if (data::TdmSingle* module = singleModule()) module->ExportToXlsFile(module->cdsMain, this, true);
}

// ------------------------------------------------------------ calculator

void TfrmSingle::miCaclClick(ui::Component*) { openCalculator(activeControl()); }

// The text comes from the grid's selected field, the control's bound field, or the control's own
// text.
void TfrmSingle::openCalculator(ui::Control* control) {
    if (!control) return;
    Field* field = nullptr;
    std::string text;
    if (control == &gdHead) {
        DataSource* source = gdHead.dataSource();
        field = source && source->dataSet() ? source->dataSet()->findField(gdHead.selectedField()) : nullptr;
        text = field ? field->text() : std::string();
    } else if (control->dataLink()) {
        field = control->field();
        text = field ? field->text() : std::string();
    } else {
        text = control->text();
    }
    try {
        std::string result = Broker.GetCalcValue(text);
        // Nothing changes for an empty result or a disabled or read-only control. Unbound controls
        // simply receive the result.
        if (result.empty() || !control->isEffectivelyEnabled() || control->readOnly()) return;
        if (!field) {
            control->setText(result);
            return;
        }
        // A bound field is changed only if it is writable and the window is in edit or insert
        // mode. Its dataset is put into edit mode first if needed.
        if (field->readOnly() || (EditMode != data::emEdit && EditMode != data::emInsert)) return;
        DataSet& dataSet = field->dataSet();
        if (!dataSet.isEditing()) dataSet.edit();
        std::string edited = field->text();
        // When the displayed text differs from the stored string and ends in %, a fully parsed
        // result is multiplied by 100. For example, "0.125" becomes "12.5".
        if (edited != field->asString() && !edited.empty() && edited.back() == '%') {
            double value = 0;
            auto [end, failed] = std::from_chars(result.data(), result.data() + result.size(), value);
            if (failed == std::errc() && end == result.data() + result.size())
                result = FormatFloat("0.##########", value * 100);
        }
        ForceFieldText(field, result, false);
    } catch (const EAbort&) {
        // EAbort is rethrown; other errors are only logged.
        throw;
    } catch (const std::exception& error) {
        WriteAlertLog("Class SingleCF", std::string("the calculator's value was not taken: ") + error.what(), "D");
    }
}

// ------------------------------------------------------------ script mode

bool TfrmSingle::scriptCommand(std::string_view command, std::string_view argument, std::vector<std::string>& output) {
    if (command == "query") {
        data::TdmSingle* module = singleModule();
        // "query" uses the argument as where text, ordered by KeyFields, and reports "ROWS n", or
        // 0 when the query failed. It returns true either way.
        bool ran = RunQuery(std::string(argument), module ? module->KeyFields : std::string());
        output.push_back("ROWS " + std::to_string(ran && module ? module->cdsMain.recordCount() : 0));
        return true;
    }
    if (command == "sort") {
        // A click on the title of the field's column.
        const auto& columns = gdHead.columns();
        // The first column whose field name matches, ignoring ASCII case, gets its title clicked.
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (equalsIgnoringAsciiCase(columns[c].fieldName, argument)) {
                gdHead.titleClick(static_cast<int>(c));
                return true;
            }
        output.push_back("gdHead has no column " + std::string(argument));
        return false;
    }
    if (command == "page") {
        ui::TabSheet* page = pgHead.activePage();
        // Reports the active page's name, or "none" when there is no active page.
        output.push_back("PAGE " + (page ? page->name() : std::string("none")));
        return true;
    }
    // Any other command goes to the base handler.
    return TfrmBase::scriptCommand(command, argument, output);
}

}  // namespace corvane::forms
