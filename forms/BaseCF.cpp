/*
 * Builds the base record-maintenance window: a status bar, a toolbar and a main menu whose buttons
 * and items share one action each, all working on the data module's cdsMain. Program rights become
 * the Allow flags and FurtherRights in DecodeRights, with per-row overrides from
 * UpdateRecordRights. UpdateEditState then enables each command from those flags, the host option
 * bits and whether cdsMain is being edited. SetState records EditMode and, for browse, edit and
 * insert, refreshes the status caption and the commands; add, edit, delete, cancel and close-query
 * all go through it. Start-up runs FormCreate, then LoadRights, InitializeView and AfterFormShow,
 * which loads the toolbar pictures, the grids and the saved grid views.
 */
#include "forms/BaseCF.h"

#include <pugixml.hpp>

#include "config/LibStrs.h"
#include "controls/GSpdBtn.h"
#include "controls/LibVCLs.h"
#include "data/DataSetHelpers.h"
#include "data/GridView.h"
#include "forms/FieldLists.h"
#include "host/HostContract.h"
#include "platform/com/ProgIdRegistry.h"
#include "platform/core/AsciiText.h"
#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/os/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/CreateControl.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::forms {

using db::ClientDataSet;
using db::DataSet;
using db::DataSetState;
using db::DataSource;
using db::Field;
using db::FieldDataLink;

using controls::ForceFieldText;
using controls::GetOrdPropByName;
using controls::GetStrPropByName;
using controls::glyphAdd;
using controls::glyphColorFilter;
using controls::HasPropByName;
using controls::SetOrdPropByName;
using controls::SetStrPropByName;

using config::GetToken;
using config::TrimStr;
using config::WriteAlertLog;

using os::ShellOpen;

namespace {

// Source tag that DeleteRecord passes to WriteAlertLog when a deletion fails.
constexpr const char* kDeleteLogSource = "BaseCF-484";

// The component named name (any case) that root owns, at any depth.
ui::Component* findOwnedComponent(const ui::Component& root, std::string_view name) {
    // The direct lookup at this level comes first, then a depth-first search into each owned
    // component in index order, so a shallower match wins over a deeper one.
    if (ui::Component* found = root.findComponent(name)) return found;
    for (int i = 0; i < root.componentCount(); ++i)
        if (ui::Component* found = findOwnedComponent(*root.component(i), name)) return found;
    return nullptr;
}

// Pre-order walk: fn sees a component before the components it owns, at every depth below owner;
// owner itself is not passed to fn.
template <class Fn>
void forEachOwnedComponent(ui::Component& owner, const Fn& fn) {
    for (int i = 0; i < owner.componentCount(); ++i) {
        ui::Component& c = *owner.component(i);
        fn(c);
        forEachOwnedComponent(c, fn);
    }
}

// A null control gives false, so callers may pass activeControl() unchecked.
bool isGridControl(const ui::Control* control) { return control && control->isA("TDBGrid"); }

// The answer of a user-define service as UTF-8 XML.
std::string utf8Answer(const Variant& answer) {
    // deref reads through a by-reference answer; a wide string is taken as UTF-16, any other value
    // as GBK text from toString.
    const Variant& v = answer.deref();
    if (v.type() == VarType::WideString) return utf16ToUtf8(v.asWide());
    return gbkToUtf8(v.toString());
}

// index counts from the array's low bound: with low bound 1, index 1 gives the element at 2. A
// non-array, a multi-dimensional array or an index past the high bound gives nullptr.
const Variant* elementOf(const Variant& array, int index) {
    const Variant& a = array.deref();
    if (!a.isArray() || a.dimCount() != 1 || a.lowBound() + index > a.highBound()) return nullptr;
    return &a[a.lowBound() + index];
}

}  // namespace

// EditMode is published read-only (no setter), widened from its byte to an int.
CORVANE_DEFINE_CLASS(TfrmBase, "TfrmBase", TfrmRadical,
                     p.integer(
                         "EditMode", [](const TfrmBase& f) { return static_cast<int>(f.EditMode); }, nullptr))

TfrmBase::TfrmBase()
    : Status(create<ui::StatusBar>()),
      ImageList1(create<ui::ImageList>()),
      ToolBar1(create<ui::ToolBar>()),
      btnAdd(addToolButton("btnAdd", "新增", 0)),
      btnQuery(addToolButton("btnQuery", "查询", 1)),
      btnEdit(addToolButton("btnEdit", "更改", 2)),
      btnDelete(addToolButton("btnDelete", "删除", 3)),
      btnPrint(addToolButton("btnPrint", "打印", 4)),
      btnFirst(addToolButton("btnFirst", "第一个", 5)),
      btnPrior(addToolButton("btnPrior", "上一个", 6)),
      btnNext(addToolButton("btnNext", "下一个", 7)),
      btnLast(addToolButton("btnLast", "最后一个", 8)),
      btnReFresh(addToolButton("btnReFresh", "重取", 9)),
      MainMenu1(create<ui::MainMenu>()),
      MenuItem1(MainMenu1.items().addNew("MenuItem1", "资料(&D)")),
      miAdd(addMenuItem(MenuItem1, "miAdd", "新增(&A)", ui::VK_F5)),
      miQuery(addMenuItem(MenuItem1, "miQuery", "查询(&Q)", ui::VK_F6)),
      miEdit(addMenuItem(MenuItem1, "miEdit", "更改(&E)", ui::VK_F7)),
      miDelete(addMenuItem(MenuItem1, "miDelete", "删除(&D)", ui::VK_F8)),
      miViewItem(addMenuItem(MenuItem1, "miViewItem", "查看文档(&V)", ui::VK_F10)),
      miFirst(addMenuItem(MenuItem1, "miFirst", "第一个(&F)", ui::shortCut('H', ui::ssCtrl))),
      miPrior(addMenuItem(MenuItem1, "miPrior", "上一个(&P)")),
      miNext(addMenuItem(MenuItem1, "miNext", "下一个(&N)")),
      miLast(addMenuItem(MenuItem1, "miLast", "最后一个(&L)", ui::shortCut('E', ui::ssCtrl))),
      NG(addMenuItem(MenuItem1, "NG", "保存视图(&G)")),
      MenuItem11(MainMenu1.items().addNew("MenuItem11", "功能(&F)")),
      miToolBar(addMenuItem(MenuItem11, "miToolBar", "工具栏(&S)", ui::shortCut('S', ui::ssCtrl))),
      miManager(addMenuItem(MenuItem11, "miManager", "管理字段(&M)", ui::shortCut('M', ui::ssCtrl))),
      mnSearch(addMenuItem(MenuItem11, "mnSearch", "快速定位(&F)", ui::shortCut('F', ui::ssCtrl))),
      MenuItem16(MainMenu1.items().addNew("MenuItem16", "退出(&X)")),
      miExit(addMenuItem(MenuItem16, "miExit", "退出(&X)")) {
    setName("frmBase");
    buildComponents();
}

// Owned components are destroyed here, before the member controls they may point at.
TfrmBase::~TfrmBase() { destroyOwned(); }

ui::ToolButton& TfrmBase::addToolButton(const std::string& name, const std::string& hint, int imageIndex) {
    auto& button = ui::createControl<ui::ToolButton>(*this, name, &ToolBar1);
    button.setHint(hint);
    button.setImageIndex(imageIndex);
    // Each new button goes 23 further right than the one before, because the toolbar's control
    // count grows by one per button; the left edges fix the button order.
    button.setLeft(static_cast<int>(ToolBar1.controls().size()) * 23);
    return button;
}

// Separators follow btnDelete, btnPrint and btnLast, splitting the toolbar into record, print and
// navigation groups.
ui::ToolButton& TfrmBase::addToolSeparator(const std::string& name, const ui::ToolButton& after) {
    auto& separator = create<ui::ToolButton>();
    separator.setName(name);
    separator.setParent(&ToolBar1);
    separator.setStyle(ui::ToolButtonStyle::tbsSeparator);
    separator.setWidth(8);
    // Buttons sort by their left edge, equal edges in creation order.
    separator.setLeft(after.left() + 1);
    return separator;
}

void TfrmBase::loadToolBarImages() {
    ui::Application* app = application();
    const ui::PictureStore* store = app ? app->pictureStore() : nullptr;
    // Loads only once: without a picture store, or with the list already filled, nothing is added,
    // so a repeated show does not duplicate the pictures.
    if (!store || ImageList1.count() > 0) return;
    // One picture per glyph from glyphAdd to glyphColorFilter; a failed load adds an empty picture
    // so each later glyph keeps the index the buttons were given.
    for (int glyph = glyphAdd; glyph <= glyphColorFilter; ++glyph) {
        ui::Picture picture;
        if (!store->loadPicture(glyph, picture)) picture = ui::Picture();
        ImageList1.add(std::move(picture));
    }
    // The buttons show their pictures now (a button hears of a new index only).
    for (ui::ToolButton* button : ToolBar1.buttons()) {
        const int index = button->imageIndex();
        button->setImageIndex(-1);
        button->setImageIndex(index);
    }
}

ui::MenuItem& TfrmBase::addMenuItem(ui::MenuItem& parent, const std::string& name, const std::string& caption,
                                    ui::ShortCut shortCut) {
    ui::MenuItem& item = parent.addNew(name, caption);
    item.setShortCut(shortCut);
    return item;
}

void TfrmBase::buildComponents() {
    Status.setName("Status");
    Status.setParent(this);
    Status.setAlign(ui::Align::alBottom);
    // Panel 0 holds the state caption (ShowStateCaption), panel 3 the "row/total" position
    // (setStatusPosition) and panel 4 the server address (LoadRights).
    for (auto [text, width] : {std::pair{"浏览", 60}, {"", 200}, {"单据笔数", 60}, {"0/0", 80}, {"", 150}})
        Status.addPanel(text, width);
    ImageList1.setName("ImageList1");
    ImageList1.setWidth(18);
    ImageList1.setHeight(18);
    ToolBar1.setName("ToolBar1");
    ToolBar1.setParent(this);
    ToolBar1.setAlign(ui::Align::alTop);
    ToolBar1.setFlat(true);
    ToolBar1.setImagesObject(&ImageList1);
    // Pictures with their captions below them.
    ToolBar1.setShowCaptions(true);
    ToolBar1.setHeight(44);
    // Groups: the record, print, navigation.
    addToolSeparator("tsRecord", btnDelete);
    addToolSeparator("tsPrint", btnPrint);
    addToolSeparator("tsNavigate", btnLast);
    // Stays disabled until UpdateEditState decides from the rights, the host options and the
    // state.
    btnAdd.setEnabled(false);
    MainMenu1.setName("MainMenu1");
    setMenu(&MainMenu1);
    // Hidden until UpdateEditState finds rows and a PhraseFields list.
    miViewItem.setVisible(false);
    // Starts checked to match the visible toolbar; the miToolBar handler keeps the two in step.
    miToolBar.setChecked(true);

    // Assigns the menu item's or the control's OnClick; the handler drops the sender and runs
    // action.
    auto on = [](ui::Component& c, std::function<void()> action) {
        ui::NotifyEvent& event =
            c.isA("TMenuItem") ? static_cast<ui::MenuItem&>(c).OnClick : static_cast<ui::Control&>(c).OnClick;
        event = [action = std::move(action)](ui::Component*) { action(); };
    };
    // Button and menu item share one action, so both paths are checked by the same rights in
    // AddRecord, EditRecord and DeleteRecord.
    for (ui::Component* c : {static_cast<ui::Component*>(&btnAdd), static_cast<ui::Component*>(&miAdd)})
        on(*c, [this] { AddRecord(true); });
    for (ui::Component* c : {static_cast<ui::Component*>(&btnQuery), static_cast<ui::Component*>(&miQuery)})
        on(*c, [this] { QueryRecords(); });
    for (ui::Component* c : {static_cast<ui::Component*>(&btnEdit), static_cast<ui::Component*>(&miEdit)})
        on(*c, [this] { EditRecord(); });
    for (ui::Component* c : {static_cast<ui::Component*>(&btnDelete), static_cast<ui::Component*>(&miDelete)})
        on(*c, [this] { DeleteRecord(true); });
    on(btnFirst, [this] { miFirstClick(this); });
    on(miFirst, [this] { miFirstClick(this); });
    on(btnPrior, [this] { miPriorClick(this); });
    on(miPrior, [this] { miPriorClick(this); });
    on(btnNext, [this] { miNextClick(this); });
    on(miNext, [this] { miNextClick(this); });
    on(btnLast, [this] { miLastClick(this); });
    on(miLast, [this] { miLastClick(this); });
    on(miViewItem, [this] { ViewDocument(); });
    on(NG, [this] { SaveGridViews(); });
    on(miToolBar, [this] {
        ToolBar1.setVisible(!ToolBar1.visible());
        miToolBar.setChecked(ToolBar1.visible());
    });
    on(miManager, [this] {
        // The new check state is passed on, so the module shows management fields exactly while
        // the item is checked.
        miManager.setChecked(!miManager.checked());
        if (data::TdmBase* module = baseModule()) module->ShowManagementFields(miManager.checked());
    });
    on(miExit, [this] { close(); });
    OnCloseQuery = [this](ui::Component* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
}

// ------------------------------------------------------------- start-up

void TfrmBase::FormCreate(ui::Component* sender) {
    TfrmRadical::FormCreate(sender);
    // Runs after the base creation so the Allow flags and the command states exist before the
    // first show.
    DecodeRights();
}

void TfrmBase::PrepareForm() {
    TfrmRadical::PrepareForm();
    // ViewByItem selects which base-data check ViewDocument uses to look up the document.
    ViewByItem = true;
    SaveFailed = false;
    PreviewMode = false;
}

void TfrmBase::LoadRights() {
    TfrmRadical::LoadRights();
    data::TdmBase* module = baseModule();
    if (!module) return;
    // Only after an accepted login: management fields hidden, each TDataSource the module owns
    // rebound, and the module told it is ready.
    if (!loginRefused()) {
        module->ShowManagementFields(false);
        for (int i = 0; i < module->componentCount(); ++i)
            if (module->component(i)->isA("TDataSource"))
                RebindDataSources(*static_cast<DataSource*>(module->component(i)));
        module->DataModuleReady();
    }
    // Rights are decoded and the caption set to browse whether or not the login was refused.
    DecodeRights();
    ShowStateCaption(1);
    // Per-row rights apply only when the main set is already open.
    if (module->cdsMain.active()) UpdateRecordRights(module->cdsMain);
    Status.setPanelText(4, module->MIDAS.address() + " - " + std::to_string(module->MIDAS.port()));
}

void TfrmBase::InitializeView() {
    TfrmRadical::InitializeView();
    applyFieldRights();
    for (ui::Control* child : controls())
        if (TrimStr(child->hint()).empty() && !child->hint().empty()) child->setHint(" " + child->hint());
    if (data::TdmBase* module = baseModule()) module->LoadNumberFieldSettings();
    // Both settings default to true when the service fails or holds no such element.
    IsFocusPageOne = GetInputSetting("InputSettings001", "IsFocusPageOne", true);
    IsKeepOnAdd = GetInputSetting("InputSettings002", "IsKeepOnAdd", true);
}

void TfrmBase::applyFieldRights() {
    // Element 34 makes list A read-only; without it, lacking element 32 hides list A. The same
    // holds for list B with 35 and 33, so read-only wins over hiding.
    if (Rights.has(34)) ApplyFieldListState(GuardedFieldsA, "ReadOnly");
    else if (!Rights.has(32)) ApplyFieldListState(GuardedFieldsA, "Disabled");
    if (Rights.has(35)) ApplyFieldListState(GuardedFieldsB, "ReadOnly");
    else if (!Rights.has(33)) ApplyFieldListState(GuardedFieldsB, "Disabled");
    std::string sys024 = TrimStr(Broker.GetSysValue("SYS024"));
    // SYS024 "1" hides both lists, "3" only list A, "2" only list B; any other value hides
    // neither.
    if (sys024 == "1" || sys024 == "3") ApplyFieldListState(Sys024FieldsA, "Disabled");
    if (sys024 == "1" || sys024 == "2") ApplyFieldListState(Sys024FieldsB, "Disabled");
}

void TfrmBase::AfterFormShow() {
    TfrmRadical::AfterFormShow();
    // Pictures load here, after the form is shown; grids are set up except in run mode 10, then
    // the saved views load and the AfterLoadGridViews hook runs.
    loadToolBarImages();
    if (RunMode != 10) SetupGrids();
    LoadGridViews();
    AfterLoadGridViews();
}

void TfrmBase::SetupGrids() { TfrmRadical::SetupGrids(); }

void TfrmBase::FormClose(ui::Component* sender, ui::CloseAction& action) { TfrmRadical::FormClose(sender, action); }

// ----------------------------------------------------------------- rights

void TfrmBase::DecodeRights() {
    AllowQuery = Rights.has(ProgramRights::kQuery);
    AllowAdd = Rights.has(ProgramRights::kAdd);
    AllowPrint = Rights.has(ProgramRights::kPrint);
    // With rows by creator, AllowEdit, AllowDelete and elements 40, 41 and 45 are left as
    // UpdateRecordRights set them for the current row.
    const bool byCreator = Rights.has(ProgramRights::kRowsByCreator);
    if (!byCreator) {
        AllowEdit = Rights.has(ProgramRights::kEdit);
        AllowDelete = Rights.has(ProgramRights::kDelete);
    }
    // These elements always come from the program rights, whoever created the row.
    for (int element : {32, 34, 33, 35, 43, 44}) FurtherRights[element] = Rights.has(element);
    if (!byCreator)
        for (int element : {40, 41, 45}) FurtherRights[element] = Rights.has(element);
    UpdateEditState();
}

void TfrmBase::UpdateRecordRights(DataSet& dataSet) {
    // The row's owner comes from CREATOR and USR_GROUP, a missing field counting as empty;
    // rowElement maps each right to the element for that owner.
    if (Rights.has(ProgramRights::kRowsByCreator) && dataSet.active()) {
        Field* creator = dataSet.findField("CREATOR");
        Field* group = dataSet.findField("USR_GROUP");
        auto owner =
            ProgramRights::ownerOf(creator ? TrimStr(creator->asString()) : std::string(),
                                   group ? TrimStr(group->asString()) : std::string(), Broker.UserId, GroupList);
        AllowEdit = Rights.has(Rights.rowElement(ProgramRights::kEdit, owner));
        AllowDelete = Rights.has(Rights.rowElement(ProgramRights::kDelete, owner));
        for (int element : {40, 41, 45}) FurtherRights[element] = Rights.has(Rights.rowElement(element, owner));
    }
    // DecodeRights keeps the per-row values just set, because the rows-by-creator right is on, and
    // refreshes the commands.
    DecodeRights();
    setStatusPosition();
}

void TfrmBase::setStatusPosition() {
    data::TdmBase* module = baseModule();
    if (!module) return;
    ClientDataSet& main = module->cdsMain;
    // Row 5 of 120 server records shows "5/120"; a closed set or row 0 shows only "120".
    int row = main.active() ? main.recNo() : 0;
    std::string total = std::to_string(module->ServerRecordCount);
    Status.setPanelText(3, row > 0 ? std::to_string(row) + "/" + total : total);
}

bool TfrmBase::mainEditing() const {
    data::TdmBase* module = baseModule();
    return module && module->cdsMain.isEditing();
}

void TfrmBase::UpdateEditState() {
    data::TdmBase* module = baseModule();
    const bool editing = mainEditing();
    // No command that needs rows is offered while editing; each enabled command needs both its
    // right and its host option bit.
    const bool hasRows = !editing && module && module->cdsMain.active() && !module->cdsMain.isEmpty();
    auto both = [](ui::ToolButton& button, ui::MenuItem& item, bool enabled) {
        button.setEnabled(enabled);
        item.setEnabled(enabled);
    };
    both(btnAdd, miAdd, !editing && AllowAdd && (HostOptions & hoAdd));
    both(btnQuery, miQuery, !editing && AllowQuery && (HostOptions & hoQuery));
    both(btnEdit, miEdit, hasRows && AllowEdit && (HostOptions & hoEdit));
    both(btnDelete, miDelete, hasRows && AllowDelete && (HostOptions & hoDelete));
    // Print has no menu item here, so only the button follows the rule.
    btnPrint.setEnabled(hasRows && AllowPrint && (HostOptions & hoPrint));
    both(btnFirst, miFirst, hasRows);
    both(btnPrior, miPrior, hasRows);
    both(btnNext, miNext, hasRows);
    both(btnLast, miLast, hasRows);
    miExit.setEnabled(!editing);
    const bool viewable = module && module->cdsMain.active() && !module->cdsMain.isEmpty() && !PhraseFields.empty();
    miViewItem.setVisible(viewable);
    miViewItem.setEnabled(viewable);
    // Every state refresh clears a remembered failed save.
    SaveFailed = false;
    // Runs last, so the extra rights can disable what the lines above enabled.
    applyExtraControlRights();
}

void TfrmBase::applyExtraControlRights() {
    // The extra rights only take away: what the rights or the state
    // disabled stays disabled.
    for (const auto& [name, allowed] : extraControlRights(ExPower)) {
        if (allowed) continue;
        // The name is found at any depth; an unknown name or a component without Enabled is
        // skipped.
        ui::Component* target = findOwnedComponent(*this, name);
        if (target && HasPropByName(target, "Enabled")) SetOrdPropByName(target, "Enabled", 0);
    }
}

// ---------------------------------------------------------- state machine

void TfrmBase::SetState(int mode) {
    EditMode = static_cast<std::uint8_t>(mode);
    // The caption code is mode + 1, so the caption index is the mode itself. Other modes are
    // stored without a caption or a command refresh.
    if (mode >= data::emBrowse && mode <= data::emInsert) ShowStateCaption(mode + 1);
}

void TfrmBase::ShowStateCaption(int code) {
    static const char* const kChinese[] = {"浏览", "更改", "新增"};
    static const char* const kEnglish[] = {"Browse", "Edit", "Insert"};
    // Only codes 1 to 3 change the caption; the commands are refreshed for any code.
    if (code >= 1 && code <= 3) {
        const std::string& page = UICodePage();
        // Before the window is converted its conversion still comes: the
        // caption is converted once, not twice.
        std::string caption = page != "950" && page != "936" ? std::string(kEnglish[code - 1])
                              : FormConverted                ? QvConverter.textToUI(kChinese[code - 1])
                                                             : std::string(kChinese[code - 1]);
        Status.setPanelText(0, caption);
    }
    UpdateEditState();
}

bool TfrmBase::AddRecord(bool) {
    data::TdmBase* module = baseModule();
    // Whatever asks for it (a key, a run mode), only what the user and the host allow.
    if (!module || !AllowAdd || !(HostOptions & hoAdd)) return false;
    module->FetchServerDate();
    // The condition "1=2" opens the main set empty, so the new record is appended to no fetched
    // rows.
    OpenDataSet(module->cdsMain, "1=2", module->KeyFields);
    // Insert mode is set before append so its events see it; a failed append goes back to browse
    // and rethrows.
    SetState(data::emInsert);
    try {
        module->cdsMain.append();
    } catch (...) {
        SetState(data::emBrowse);
        throw;
    }
    // Set again so the state after a successful append is insert whatever the append's events did.
    SetState(data::emInsert);
    return true;
}

bool TfrmBase::EditRecord() {
    data::TdmBase* module = baseModule();
    if (!module) return false;
    ClientDataSet& main = module->cdsMain;
    // Editing needs an open, non-empty set in browse state and the module's own CanModifyRecord
    // check, besides the right and the host option.
    if (!AllowEdit || !(HostOptions & hoEdit) || !main.active() || main.state() != DataSetState::Browse ||
        main.isEmpty() || !module->CanModifyRecord())
        return false;
    module->FetchServerDate();
    SetState(data::emEdit);
    try {
        main.edit();
    } catch (...) {
        SetState(data::emBrowse);
        throw;
    }
    SetState(data::emEdit);
    return true;
}

bool TfrmBase::DeleteRecord(bool confirm) {
    data::TdmBase* module = baseModule();
    if (!module) return false;
    ClientDataSet& main = module->cdsMain;
    if (!AllowDelete || !(HostOptions & hoDelete) || !main.active() || main.state() != DataSetState::Browse ||
        main.isEmpty() || !module->CanModifyRecord())
        return false;
    // Message C/000001 must be answered OK; any other answer keeps the record.
    if (confirm && Broker.ShowMsg("C", "000001", 2, true) != ui::mrOk) return false;
    bool deleted = true;
    try {
        data::CascadeDelete(main, true, true);
        // applyUpdates(0) allows no error; any refused row is turned into an exception so the
        // catch below undoes it.
        if (main.applyUpdates(0) != 0) throw EDatabaseError("the server kept the record");
        // The status bar counts the rows that are left.
        if (module->ServerRecordCount > 0) --module->ServerRecordCount;
    } catch (const std::exception& error) {
        WriteAlertLog(kDeleteLogSource, error.what(), "D");
        // The record stays: the refused deletion does not wait in the change log.
        main.cancelUpdates();
        Broker.ShowMsg("E", "000007", 2, true);
        deleted = false;
    }
    // Browse mode follows both a deletion and a refused one.
    SetState(data::emBrowse);
    return deleted;
}

bool TfrmBase::mainHasPendingChanges() const {
    data::TdmBase* module = baseModule();
    if (!module || !module->cdsMain.active()) return false;
    ClientDataSet& main = module->cdsMain;
    // Pending means a change log, a modified current record, or an unposted edit in the focused
    // control bound to the main set.
    if (main.changeCount() > 0 || main.modified()) return true;
    ui::Control* focused = activeControl();
    FieldDataLink* link = focused ? focused->dataLink() : nullptr;
    return link && link->modified() && link->dataSource() && link->dataSource()->dataSet() == &main;
}

void TfrmBase::cancelMain() {
    // The focused control drops its typed text first, so it cannot post it back into the cancelled
    // record.
    if (ui::Control* focused = activeControl(); focused && focused->dataLink()) focused->dataLink()->reset();
    data::TdmBase* module = baseModule();
    if (!module || !module->cdsMain.active()) return;
    module->cdsMain.cancel();
    // cancel drops the current edit; cancelUpdates also drops the change log of earlier posted
    // changes.
    module->cdsMain.cancelUpdates();
}

bool TfrmBase::CancelRecord(bool confirm) {
    data::TdmBase* module = baseModule();
    if (!module) return false;
    if (confirm && mainHasPendingChanges()) {
        // Message 000004 asks about dropping a new record, 000002 about dropping changes.
        const char* code = EditMode == data::emInsert ? "000004" : "000002";
        // "No" keeps the record and every change the user made, also after a failed save.
        if (Broker.ShowMsg("C", code, 2, true) != ui::mrOk) return false;
    }
    cancelMain();
    SetState(data::emBrowse);
    // With CloseAfterSave the result is cleared and the main set closed, so the host receives no
    // record.
    if (CloseAfterSave) {
        ResultValue = Variant();
        module->cdsMain.close();
    }
    return true;
}

void TfrmBase::closeUnlessClosing() {
    // inCloseQuery_ keeps a close from starting again while FormCloseQuery is asking.
    if (!inCloseQuery_) close();
}

bool TfrmBase::CloseProgram() {
    close();
    return true;
}

void TfrmBase::FormCloseQuery(ui::Component*, bool& canClose) {
    // Only edit and insert ask; in browse the window closes without a question.
    if (EditMode != data::emEdit && EditMode != data::emInsert) return;
    // The answer is taken before inCloseQuery_ is set, while a close may still start.
    int answer = Broker.ShowMsg("D", EditMode == data::emEdit ? "000002" : "000001", 0, true);
    inCloseQuery_ = true;
    // Resets inCloseQuery_ on every way out, an exception included.
    struct Back {
        bool& flag;
        ~Back() { flag = false; }
    } back{inCloseQuery_};
    try {
        switch (answer) {
            case ui::mrYes:
                canClose = SaveRecord();
                break;
            case ui::mrNo:
                // "No" cancels without asking again, the question having just been answered.
                canClose = CancelRecord(false);
                break;
            default:
                // Any other answer keeps the window and the record.
                canClose = false;
                break;
        }
    } catch (const EAbort&) {
        canClose = false;  // the save said why it stopped
    }
}

void TfrmBase::FormKeyDown(ui::Component* sender, int& key, unsigned shift) {
    // Escape without modifiers is consumed: in browse it closes the window, otherwise it cancels
    // after confirming.
    if (key == ui::VK_ESCAPE && shift == 0) {
        key = 0;
        if (EditMode == data::emBrowse) CloseProgram();
        else CancelRecord(true);
        return;
    }
    // Function keys with Ctrl or Alt are menu shortcuts (Ctrl+F2 exports), not lookups.
    if (key >= ui::VK_F1 && key <= ui::VK_F12 && (shift & (ui::ssCtrl | ui::ssAlt))) return;
    TfrmRadical::FormKeyDown(sender, key, shift);
}

// -------------------------------------------------------------- navigation

void TfrmBase::miFirstClick(ui::Component*) {
    if (data::TdmBase* module = baseModule(); module && module->cdsMain.active()) module->cdsMain.first();
}

void TfrmBase::miPriorClick(ui::Component*) {
    // prior is skipped at the first row.
    if (data::TdmBase* module = baseModule(); module && module->cdsMain.active() && !module->cdsMain.bof())
        module->cdsMain.prior();
}

void TfrmBase::miNextClick(ui::Component*) {
    data::TdmBase* module = baseModule();
    if (!module || !module->cdsMain.active()) return;
    module->cdsMain.next();
    // At the end once more: the scroll fetches the next packet.
    if (module->cdsMain.eof()) module->cdsMain.next();
}

void TfrmBase::miLastClick(ui::Component*) {
    // GoLastOrFetch moves to the last row, fetching from the server when needed.
    if (data::TdmBase* module = baseModule(); module && module->cdsMain.active()) data::GoLastOrFetch(module->cdsMain);
}

// ---------------------------------------------------------- required fields

void TfrmBase::SetRequiredFields(std::string_view spec) {
    // The raw spec is compared before normalizing, so only an identical text is skipped.
    if (spec == RequiredFields) return;
    RequiredFields = normalizeFieldList(spec);
}

// The new spec is joined to the current list with ";" and the whole list normalized again.
void TfrmBase::AddRequiredFields(std::string_view spec) { SetRequiredFields(RequiredFields + ";" + std::string(spec)); }

bool TfrmBase::CheckRequiredFields(DataSet& dataSet) {
    // Only edit and insert check; otherwise and when no required field is empty the result is
    // true.
    if (EditMode != data::emEdit && EditMode != data::emInsert) return true;
    Field* empty = nullptr;
    if (!data::FindEmptyRequiredField(dataSet, RequiredFields, empty) || !empty) return true;
    // Message E/000003 names the empty field by its display label.
    Broker.ShowMsg("E", "000003", 2, true, 936, {empty->displayLabel()});
    focusRequiredField(dataSet, *empty);
    return false;
}

void TfrmBase::focusRequiredField(DataSet& dataSet, Field& field) {
    data::TdmBase* module = baseModule();
    ui::Control* active = activeControl();
    // In a detail set shown in the focused grid, the field's column is selected instead; with
    // repeated columns the last match stays selected.
    if (module && &dataSet != &module->cdsMain && isGridControl(active)) {
        auto& grid = static_cast<ui::DBGrid&>(*active);
        for (std::size_t c = 0; c < grid.columns().size(); ++c)
            if (equalsIgnoringAsciiCase(grid.columns()[c].fieldName, field.fieldName()))
                grid.setSelectedIndex(static_cast<int>(c));
        return;
    }
    // Non-grid controls bound to the field are collected in walk order; the first is shown and
    // focused.
    std::vector<ui::Control*> bound;
    forEachOwnedComponent(*this, [&](ui::Component& c) {
        if (!c.isA("TControl")) return;
        auto& control = static_cast<ui::Control&>(c);
        if (!isGridControl(&control) && control.field() == &field) bound.push_back(&control);
    });
    if (bound.empty()) return;
    activatePagesUpTo(*bound.front());
    try {
        // Focus goes only to a control that can take it; an EAbort from the control leaving is
        // swallowed.
        if (bound.front()->canFocus()) setActiveControl(bound.front());
    } catch (const EAbort&) {
        // the control left kept the focus; its message was shown
    }
}

void TfrmBase::activatePagesUpTo(ui::Control& control) {
    // Each enclosing tab sheet up to the form is made active; at the first hidden or disabled page
    // or page control the walk stops.
    for (ui::Control* parent = control.parent(); parent && parent != this; parent = parent->parent()) {
        if (!parent->isA("TTabSheet")) continue;
        auto* page = static_cast<ui::TabSheet*>(parent);
        ui::PageControl* pages = page->pageControl();
        if (!pages || !pages->visible() || !pages->enabled() || !page->visible() || !page->enabled()) return;
        pages->setActivePage(page);
    }
}

void TfrmBase::ApplyFieldListState(std::string_view spec, std::string_view kind) {
    data::TdmBase* module = baseModule();
    if (!module) return;
    const bool readOnly = equalsIgnoringAsciiCase(kind, "ReadOnly");
    // Any kind other than ReadOnly or Disabled (any case) is ignored.
    if (!readOnly && !equalsIgnoringAsciiCase(kind, "Disabled")) return;
    for (const auto& [dataSetName, fieldName] : fieldListEntries(spec)) {
        ui::Component* owner = module->findComponent(dataSetName);
        // An entry naming no data set or no field in the module is skipped.
        if (!owner || !owner->isA("TDataSet")) continue;
        Field* field = static_cast<DataSet*>(owner)->findField(fieldName);
        if (!field) continue;
        // Read-only keeps the field shown; Disabled hides it.
        readOnly ? field->setReadOnly(true) : field->setVisible(false);
        forEachOwnedComponent(*this, [&](ui::Component& c) {
            if (!HasPropByName(&c, "DataField") ||
                !equalsIgnoringAsciiCase(GetStrPropByName(&c, "DataField"), fieldName))
                return;
            if (readOnly) {
                if (HasPropByName(&c, "ReadOnly")) SetOrdPropByName(&c, "ReadOnly", 1);
                if (HasPropByName(&c, "TabStop")) SetOrdPropByName(&c, "TabStop", 0);
            } else {
                // A disabled field's controls are unbound and disabled, not only greyed.
                SetStrPropByName(&c, "DataField", "");
                if (HasPropByName(&c, "Enabled")) SetOrdPropByName(&c, "Enabled", 0);
            }
            // Each matched control takes the form's colour.
            if (c.isA("TControl")) static_cast<ui::Control&>(c).setColor(color());
        });
    }
}

// ------------------------------------------------------------- data sets

bool TfrmBase::OpenDataSet(ClientDataSet& dataSet, const std::string& where, const std::string& orderBy) {
    data::TdmBase* module = baseModule();
    // For the main set the condition and order are remembered and the colour data opened with
    // them, before the main set opens.
    if (module && &dataSet == &module->cdsMain) {
        LastWhere = where;
        LastOrderBy = orderBy;
        OpenColorData(where, orderBy);
    }
    return data::OpenByDataRequest(dataSet, where, orderBy);
}

bool TfrmBase::OpenColorData(const std::string& where, const std::string& orderBy) {
    data::TdmBase* module = baseModule();
    // Without its provider there is no colour data to open.
    if (!module || module->cdsMainColor.providerName().empty()) return false;
    try {
        if (!data::OpenByDataRequest(module->cdsMainColor, where, orderBy)) return false;
        AfterColorDataOpened();
        return true;
    } catch (const std::exception& error) {
        WriteAlertLog("Class BaseCF", std::string("the colour data did not open: ") + error.what(), "D");
        return false;
    }
}

bool TfrmBase::OpenColorDataForRecord() {
    data::TdmBase* module = baseModule();
    if (!module || !module->cdsMain.active()) return false;
    // The condition selects the current main record by its key fields in MainTable.
    LastWhere = module->BuildKeyCondition(module->cdsMain, module->KeyFields, module->MainTable);
    return OpenColorData(LastWhere, "");
}

// ------------------------------------------------------------ grid views

void TfrmBase::forEachModuleDataSet(const std::function<void(DataSet&, const std::string& viewName)>& fn) {
    data::TdmBase* module = baseModule();
    if (!module) return;
    std::string id;
    GetProgramId(id);
    for (int i = 0; i < module->componentCount(); ++i)
        if (module->component(i)->isA("TDataSet")) fn(*static_cast<DataSet*>(module->component(i)), id + "C");
}

void TfrmBase::SaveGridViews() {
    forEachModuleDataSet(
        [this](DataSet& ds, const std::string& view) { data::SaveGridView(Broker.UserId, view, ds, -1); });
}

void TfrmBase::LoadGridViews() {
    forEachModuleDataSet(
        [this](DataSet& ds, const std::string& view) { data::LoadGridView(Broker.UserId, view, ds, -1); });
}

// ---------------------------------------------------------- user settings

bool TfrmBase::GetInputSetting(std::string_view settingName, std::string_view elementName, bool defaultValue) {
    try {
        Variant answer;
        // The service gets company, user, program and the setting name; its answer is one XML
        // document.
        Broker.CallService(
            "GetUserDefine",
            Variant::arrayOf({Broker.CompanyId, Broker.UserId, Broker.ProgramId, std::string(settingName)}), answer);
        std::string xml = utf8Answer(answer);
        pugi::xml_document document;
        // An empty or unparsable answer gives the default.
        if (TrimStr(xml).empty() || !document.load_string(xml.c_str())) return defaultValue;
        pugi::xml_node element = document.document_element().child(std::string(elementName).c_str());
        if (!element) return defaultValue;
        // Only the exact text "True" is true: an element <IsKeepOnAdd>False</IsKeepOnAdd> gives
        // false, and "true" gives false as well.
        return std::string(element.text().get()) == "True";
    } catch (const std::exception& error) {
        WriteAlertLog("Class BaseCF",
                      "the input setting " + std::string(settingName) + " was not read: " + error.what(), "D");
        return defaultValue;
    }
}

// ------------------------------------------------------------------- keys

namespace {
// The kernel's handling, then a read-only control ends the lookup silently.
void refuseOnReadOnly(int& key, ui::Control* control) {
    // A ReadOnly property that is nonzero clears the key and throws EAbort, ending the lookup with
    // no message.
    if (control && HasPropByName(control, "ReadOnly") && GetOrdPropByName(control, "ReadOnly") != 0) {
        key = 0;
        throw EAbort();
    }
}
}  // namespace

void TfrmBase::HandleF2Key(int& key, ui::Control* control) {
    TfrmRadical::HandleF2Key(key, control);
    refuseOnReadOnly(key, control);
}

void TfrmBase::HandleF3Key(int& key, ui::Control* control) {
    TfrmRadical::HandleF3Key(key, control);
    refuseOnReadOnly(key, control);
}

void TfrmBase::HandleF4Key(int& key, ui::Control* control) {
    TfrmRadical::HandleF4Key(key, control);
    refuseOnReadOnly(key, control);
}

void TfrmBase::HandleF11Key(int& key, ui::Control* control) {
    TfrmRadical::HandleF11Key(key, control);
    // F11 always runs phrase input and consumes the key.
    PhraseInput(control);
    key = 0;
}

void TfrmBase::GetHelpContext(std::string_view prefix, std::string& topic) const {
    if (EditMode == data::emBrowse) {
        // In browse the topic is the prefix followed by "0000": prefix "ABC" gives "ABC0000".
        topic = std::string(prefix) + "0000";
        return;
    }
    TfrmRadical::GetHelpContext(prefix, topic);
}

void TfrmBase::PhraseInput(ui::Control* control) {
    // Nothing happens in run mode 10 or without a control.
    if (RunMode == 10 || !control) return;
    if ((control->isA("TQvBtnDBEdit") || control->isA("TQvDBComboBox")) && control->readOnly()) return;
    DataSource* source = control->dataSource();
    DataSet* dataSet = source ? source->dataSet() : nullptr;
    // The data set must be open and writable, and the field, from the grid's selected column or
    // the control's DataField, writable too.
    if (!dataSet || !dataSet->active() || dataSet->readOnly()) return;
    std::string fieldName =
        isGridControl(control) ? static_cast<ui::DBGrid*>(control)->selectedField() : control->dataField();
    Field* field = dataSet->findField(fieldName);
    if (!field || field->readOnly()) return;
    bool listed = false;
    for (const auto& [setName, name] : fieldListEntries(PhraseFields))
        listed =
            listed || (equalsIgnoringAsciiCase(setName, dataSet->name()) && equalsIgnoringAsciiCase(name, fieldName));
    // Only fields listed in PhraseFields as data set and field, both matched in any case, take a
    // phrase.
    if (!listed) return;
    Variant chosen;
    Broker.ShowCharacters(2, Variant(), chosen, windowHandle(), Broker.UserId, Broker.CompanyId);
    const Variant* text = elementOf(chosen, 0);
    // The first element of the choice is the text; nothing is written outside edit and insert.
    if (!text || (EditMode != data::emEdit && EditMode != data::emInsert)) return;
    // The data set is put into edit first so the field text can be forced.
    if (!dataSet->isEditing()) dataSet->edit();
    ForceFieldText(field, text->toString(), false);
}

void TfrmBase::ViewDocument() {
    data::TdmBase* module = baseModule();
    // Uses the PhraseFields entry at token 1, split at its colon into data set and field.
    std::string entry = GetToken(PhraseFields, ";", 1);
    std::size_t colon = entry.find(':');
    if (!module || colon == std::string::npos) return;
    auto* dataSet = dynamic_cast<DataSet*>(module->findComponent(TrimStr(entry.substr(0, colon))));
    Field* field = dataSet ? dataSet->findField(TrimStr(entry.substr(colon + 1))) : nullptr;
    if (!field) return;
    Variant found;
    // ViewByItem chooses between the two base-data checks; the field's value is the only key.
    bool known = ViewByItem ? Broker.CheckValue("INVMB", "12", found, Variant::arrayOf({field->asString()}))
                            : Broker.CheckValue("CMSMV", "07", found, Variant::arrayOf({field->asString()}));
    const Variant* first = elementOf(found, 0);
    const Variant* second = elementOf(found, 1);
    // The check must find the value and return a non-empty first element; the second may be
    // missing and is then sent as "".
    if (!known || !first || first->toString().empty()) return;
    try {
        DispatchRef viewer = com::createOleObject("DmsC.DMSClass1");
        if (!viewer) return;
        auto files = std::make_shared<Variant>();
        Variant status = viewer->call(
            "CheckOut",
            {Variant::arrayOf({Broker.UserId, "R", *first, second ? *second : Variant(""), ""}), Variant::ref(files)});
        const Variant* file = elementOf(*files, 0);
        // Only a non-negative status with a first file opens it in the shell.
        if (status.toInt() >= 0 && file) ShellOpen(file->toString());
    } catch (const std::exception& error) {
        WriteAlertLog("Class BaseCF", std::string("the document viewer did not open: ") + error.what(), "D");
    }
}

// ------------------------------------------------------------ script mode

bool TfrmBase::scriptCommand(std::string_view command, std::string_view argument, std::vector<std::string>& output) {
    if (command == "status") {
        // With the caption "Browse" and position "5/120" the line reads "STATUS Browse 5/120".
        output.push_back("STATUS " + Status.panel(0).text + " " + Status.panel(3).text);
        return true;
    }
    // Any other command goes to the base window.
    return TfrmRadical::scriptCommand(command, argument, output);
}

}  // namespace corvane::forms
