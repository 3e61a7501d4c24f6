/*
 * Implements TfrmRadical, the kernel program window. The constructor wires the form's events and
 * maps each function-key user message to its virtual handler. FormCreate creates the data module
 * and resets rights and options. When the window is not hosted, FormCreate also creates a host
 * object and runs Initialize itself. Initialize records the start parameters, connects the broker,
 * loads system values and rights through the data module, and then converts, translates and titles
 * the window. F2State is shared between GetBaseClassParam, SetReturn and the F2 handler, and tells
 * the handler which phase of the lookup-control exchange it is running in.
 */
#include "forms/RadicalCF.h"

#include <cctype>
#include <filesystem>

#include "config/IniFile.h"
#include "config/LibStrs.h"
#include "config/TessaroINI.h"
#include "controls/LibVCLs.h"
#include "host/HostContract.h"
#include "platform/com/ProgIdRegistry.h"
#include "platform/core/AsciiText.h"
#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::forms {

using db::DataSet;
using db::DataSource;
using db::Field;

using component::Component;

using controls::ForceFieldText;
using controls::GetObjectPropByName;
using controls::GetOrdPropByName;
using controls::SetObjectPropByName;

using config::parseIntegerText;
using config::ReplaceStr;
using config::TrimStr;
using config::TTessaroIniC;
using config::WriteAlertLog;
using config::WriteAlertLogAndRaise;

namespace {

constexpr const char* kLookupLogSource = "Class RadicalCF-461";
constexpr const char* kStartLogSource = "RadicalCF";
// Registered in the constructor, so that a close message sent to the window runs close().
constexpr unsigned WM_CLOSE = 0x0010;

// The start parameters outside the host.
Variant standAloneParams() { return Variant::arrayOf({"QV", "PRTest65", "PRTest65", 0, ""}); }

// Goes by the class chain, so grids of derived grid classes count as well.
bool isGrid(const ui::Control* control) { return control && control->isA("TDBGrid"); }
// Looks one level up only: a control directly inside a grid counts, one nested deeper does not.
bool inGrid(const ui::Control* control) { return isGrid(control) || (control && isGrid(control->parent())); }

// Element index of a one-dimensional array, null when there is none.
const Variant* elementAt(const Variant& array, int index) {
    // Works on the value the variant refers to, so a variant holding an array by reference is read
    // as that array.
    const Variant& a = array.deref();
    // The index counts from the low bound. For bounds 1..5, index 4 gives element 5 and index 5
    // gives null.
    if (!a.isArray() || a.dimCount() != 1 || a.lowBound() + index > a.highBound()) return nullptr;
    return &a[a.lowBound() + index];
}

// Why the server refused a login (Connect's answers).
const char* loginRefusalText(std::int64_t status) {
    // Any status without a case of its own gets the last, general text. Status 5 and negative
    // statuses are answered by showLoginRefused before or instead of this text.
    switch (status) {
        case 1:
            return "用户不存在";
        case 2:
            return "用户已停用";
        case 3:
            return "公司或公司数据库不符";
        case 4:
            return "应用服务器不认识此作业";
        default:
            return "应用服务器拒绝登录";
    }
}

// "0..14 30 33 34": the elements of a rights set, runs of three or more as ranges.
std::string rightsText(const ProgramRights& rights) {
    std::string text;
    // Walks the elements in ascending order. For each set element it finds how far the run of set
    // elements reaches.
    for (int e = 0; e < ProgramRights::kElements; ++e) {
        if (!rights.has(e)) continue;
        int last = e;
        while (last + 1 < ProgramRights::kElements && rights.has(last + 1)) ++last;
        if (!text.empty()) text += " ";
        // Only runs of three or more become a range. Elements 0,1,2,5,6 give "0..2 5 6".
        if (last - e >= 2) {
            text += std::to_string(e) + ".." + std::to_string(last);
            // Jumps to the run's end, so the loop's increment moves past the whole run.
            e = last;
        } else {
            text += std::to_string(e);
        }
    }
    return text;
}

// Every control below parent, depth first.
void collectControls(const ui::Control& parent, std::vector<ui::Control*>& found) {
    // Pre-order: each child comes before its own children.
    for (ui::Control* child : parent.controls()) {
        found.push_back(child);
        collectControls(*child, found);
    }
}

// The file name without its folder, in either notation.
std::string_view fileNameOf(std::string_view path) { return path.substr(path.find_last_of("/\\") + 1); }

}  // namespace

std::string programIdOfModule(std::string_view modulePath) {
    // Without any folder separator, find_last_of gives npos, and npos + 1 wraps to 0, so the whole
    // path is kept.
    std::string name(fileNameOf(modulePath));
    std::size_t dot = name.find('.');
    if (dot == std::string::npos) return {};
    name.resize(dot);
    while (!name.empty() && !std::isdigit(static_cast<unsigned char>(name.back()))) name.pop_back();
    return upperAscii(name);
}

// Publishes DateFormatType as a readable and writable integer property, and F2State as a read-only
// one.
CORVANE_DEFINE_CLASS(TfrmRadical, "TfrmRadical", TQVFormT<host::ControlledForm>,
                     p.integer(
                          "DateFormatType", [](const TfrmRadical& f) { return f.DateFormatType; },
                          [](TfrmRadical& f, int v) { f.DateFormatType = v; })
                         .integer(
                             "F2State", [](const TfrmRadical& f) { return static_cast<int>(f.F2State); }, nullptr))

TfrmRadical::TfrmRadical() {
    setName("frmRadical");
    OnDestroy = [this](ui::Component* sender) { FormDestroy(sender); };
    OnClose = [this](ui::Component* sender, ui::CloseAction& action) { FormClose(sender, action); };
    OnKeyDown = [this](ui::Component* sender, int& key, unsigned shift) { FormKeyDown(sender, key, shift); };
    OnKeyPress = [this](ui::Component* sender, char& key) { FormKeyPress(sender, key); };
    OnResize = [this](ui::Component* sender) { FormResize(sender); };
    OnPaint = [this](ui::Component* sender) { FormPaint(sender); };
    // Closes through close(), so the OnClose handler, and with it FormClose, runs as it does for
    // any other close.
    onMessage(WM_CLOSE, [this](ui::Message&) { close(); });
    // Each route ties a user message to the key code and the handler that the message stands in
    // for.
    struct Route {
        unsigned msg;
        int key;
        void (TfrmRadical::*handler)(int&, ui::Control*);
    };
    for (Route route :
         {Route{WM_F2KEY, ui::VK_F2, &TfrmRadical::HandleF2Key}, Route{WM_F3KEY, ui::VK_F3, &TfrmRadical::HandleF3Key},
          Route{WM_F4KEY, ui::VK_F4, &TfrmRadical::HandleF4Key},
          Route{WM_F11KEY, ui::VK_F11, &TfrmRadical::HandleF11Key}})
        onMessage(route.msg, [this, route](ui::Message& message) {
            // Matches FormKeyDown's F2 path: a message-driven F2 always runs in the normal lookup
            // state.
            if (route.msg == WM_F2KEY) F2State = f2Normal;
            int key = route.key;
            ui::Component* target = message.control.get();
            // The message's control is passed on only when it is a TControl; otherwise the handler
            // gets null.
            auto* control = target && target->isA("TControl") ? static_cast<ui::Control*>(target) : nullptr;
            (this->*route.handler)(key, control);
        });
}

// Owned components are destroyed here, while TfrmRadical's own members such as Broker still exist;
// base destructors run afterwards.
TfrmRadical::~TfrmRadical() { destroyOwned(); }

// ------------------------------------------------------------- creation

void TfrmRadical::FormCreate(ui::Component* sender) {
    // A module set earlier through setDataModule is kept. Without one, DataModuleClass decides,
    // and the plain kernel's null creates none.
    if (!dataModule_) {
        if (DataModuleClassRef moduleClass = DataModuleClass()) dataModule_ = &moduleClass(*this);
    }
    // The module's own creation step runs before the base form's creation handler.
    if (data::TdmRadical* module = dataModule()) module->doCreate();
    TQVFormT::FormCreate(sender);
    // Initialize translates the window through convertAndTranslate, so showing it does not
    // translate it again.
    ApplyLanguageOnShow = false;
    // Reset before the stand-alone start, because that start runs Initialize, which replaces these
    // values.
    Rights = ProgramRights::initial();
    HostOptions = host::kAllHostOptions;
    StartParam.clear();
    RunMode = 0;
    // Outside the host, the whole start-up, including Initialize, runs inside FormCreate.
    if (!IsHosted()) startStandAlone();
    if (ui::Application* app = application()) {
        app->hintPause = 100;
        app->hintHidePause = 500000;
    }
    F2State = f2Normal;
}

std::string TfrmRadical::runningProgramName() const {
    std::error_code ec;
    // On Linux this link names the running executable. On any error the name is empty.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : utf8ToGbk(exe.string());
}

// Has a side effect. On the first stand-alone call it records the program's file name in
// ModulePath, so later calls take the first branch and still answer false.
bool TfrmRadical::IsHosted() {
    std::string program = runningProgramName();
    if (!ModulePath.empty()) {
        // A program file is no library: ".exe" in Windows notation, here
        // the program itself (the name a stand-alone start records).
        std::filesystem::path path(ModulePath);
        if (equalsIgnoringAsciiCase(path.extension().string(), ".exe")) return false;
        // Only file names are compared. ModulePath "RESI01C.so" under a program named "corvane"
        // means hosted; ModulePath equal to the program's own name means not hosted.
        return fileNameOf(ModulePath) != fileNameOf(program);
    }
    // The test ignores case, so any spelling of the name counts.
    if (upperAscii(program).find("CORVANE") != std::string::npos) return true;
    ModulePath = fileNameOf(program);
    return false;
}

void TfrmRadical::startStandAlone() {
    try {
        // Throws on failure; the handler below then catches it.
        Variant hostObject(com::createOleObject(host::kHostProgId));
        Broker.HostObject = hostObject;
        host::HostObject(hostObject).connect();
        // A refused login, or any exception below, leaves CloseOnPaint set, so the first paint
        // closes the window.
        CloseOnPaint = !Initialize(standAloneParams());
    } catch (const std::exception& error) {
        showErrorBox(error.what());
        CloseOnPaint = true;
    }
}

void TfrmRadical::showErrorBox(const std::string& text) {
    ui::DialogService* dialogs = dialogService();
    // Without a dialog service, the error only reaches the alert log.
    if (!dialogs) {
        WriteAlertLog(kStartLogSource, "Error!! " + text);
        return;
    }
    ui::MessageDialogRequest request;
    request.type = ui::MsgDlgType::Error;
    request.caption = "Error!!";
    request.text = text;
    dialogs->messageDialog(request);
}

// -------------------------------------------------------------- start-up

bool TfrmRadical::Initialize(const Variant& params) {
    // The window stays hidden for the whole start-up.
    setVisible(false);
    if (IsHosted()) {
        // A hosted start needs element 4. Without it, a message is shown and a close is posted;
        // the close runs at the next processMessages while start-up carries on.
        if (const Variant* extra = elementAt(params, 4)) {
            StartExtra = *extra;
        } else {
            Broker.ShowMsg("E", "000038", 2, true, 936, {""});
            post([this] { close(); });
        }
    } else {
        StartExtra = Variant::array2(0, -1, 0, -1);
    }
    PrepareForm();
    const Variant* user = elementAt(params, 0);
    const Variant* company = elementAt(params, 1);
    const Variant* companyDb = elementAt(params, 2);
    // A missing element leaves the matching broker field empty.
    Broker.UserId = user ? user->toString() : std::string();
    Broker.CompanyId = company ? company->toString() : std::string();
    Broker.CompanyDb = companyDb ? companyDb->toString() : std::string();
    std::string id;
    GetProgramId(id);
    // The broker holds the id in upper case whatever GetProgramId returns, since that method can
    // be overridden.
    Broker.ProgramId = upperAscii(id);
    // The order matters: services and system values come first, because LoadRights reads SYS001
    // and SYS002 and asks the server for rights.
    Broker.ConnectServices();
    Broker.LoadSysInfo();
    LoadRights();
    // A refused login has opened nothing and granted nothing: the window
    // does not start.
    if (loginRefused()) return false;
    // Reached only when the login was accepted or the form has no data module.
    convertAndTranslate();
    if (data::TdmRadical* module = dataModule()) {
        module->TranslateFieldLabels();
        ApplyLanguageToModule(*module);
    }
    setTitle();
    InitializeView();
    const Variant* hostWindow = elementAt(params, 3);
    // A null or empty element 3 gives 0.
    HostWindow = hostWindow && !hostWindow->deref().isNullOrEmpty() ? hostWindow->toInt() : 0;
    // A blank report id from the broker leaves ReportProgramId as it was.
    if (std::string report = TrimStr(Broker.ReportProgramId); !report.empty()) ReportProgramId = report;
    return true;
}

// Reads the profile path from the Tessaro configuration file.
void TfrmRadical::PrepareForm() { ProfilePath = TTessaroIniC().ProfilePath; }

void TfrmRadical::convertAndTranslate() {
    // The converter runs only once per window, even when Initialize runs again. The language is
    // applied on every call.
    if (!FormConverted) {
        QvConverter.ConvertForm(*this, "", true);
        FormConverted = true;
    }
    ApplyLanguage(*this);
}

void TfrmRadical::setTitle() {
    // The program's and the company's names are data: shown in the interface's code page.
    std::string title = Broker.ProgramName + "[" + Broker.GetSysValue("QVX002") + "]";
    // The title has the form "ProgramName[value of QVX002]".
    setCaption(QvConverter.DBToUI(Variant(title)).toString());
}

void TfrmRadical::LoadRights() {
    long long type = 1;
    // A blank or non-numeric SYS001 gives date format type 1.
    if (!parseIntegerText(TrimStr(Broker.GetSysValue("SYS001")), type)) type = 1;
    DateFormatType = static_cast<int>(type);
    DateSeparator = Broker.GetSysValue("SYS002");
    // Nothing is granted until the server has said what the user may do.
    Rights = ProgramRights();
    data::TdmRadical* module = dataModule();
    // Without a module, the rights stay empty and SqlType keeps its value.
    if (!module) return;
    module->Brokers = &Broker;
    module->DateFormatType = DateFormatType;
    module->DateSeparator = DateSeparator;
    // On a refused connection the rights stay empty. Initialize then stops when LoginStatus is
    // non-zero.
    if (!module->ConnectServer()) {
        showLoginRefused(module->LoginStatus);
        return;
    }
    Broker.UserGroup = Broker.ServerData.value("USER_GROUP");
    decodeRights();
    SqlType = static_cast<std::uint8_t>(host::AppServer(module->AppServer).sqlType());
}

bool TfrmRadical::loginRefused() const {
    data::TdmRadical* module = dataModule();
    // A form without a module never counts as refused.
    return module && module->LoginStatus != 0;
}

void TfrmRadical::showLoginRefused(std::int64_t status) {
    // Status 5 has a message of its own, with no program id.
    if (status == 5) {
        Broker.ShowMsg("E", "000004", 2, true, 936, {""});
        return;
    }
    std::string text = "[" + Broker.ProgramId + "]" + std::string(loginRefusalText(status));
    // Any negative status replaces the text. For status 2 and program RESI01 the text is
    // "[RESI01]" followed by case 2's text.
    if (status < 0) text = "[" + Broker.ProgramId + "]" + "无法连接应用服务器";
    Broker.ShowMsg("E", "000032", 2, true, 936, {QvConverter.textToUI(text)});
}

void TfrmRadical::decodeRights() {
    GroupList = Broker.ServerData.value("GROUP_LIST");
    ExPower = Broker.ServerData.value("EX_POWER");
    std::string powerData = Broker.ServerData.value("POWER_DATA");
    // Decoded even when empty; the message below then tells the user.
    Rights = ProgramRights::decode(powerData);
    if (powerData.empty()) Broker.ShowMsg("E", "000004", 2, true, 936, {""});
}

void TfrmRadical::GetProgramId(std::string& id) const { id = programIdOfModule(ModulePath); }

std::int64_t TfrmRadical::OpenProgram(std::string_view programId, const Variant& param) {
    Variant result;
    // The returned value is ExecProgram's answer. The result variant is dropped.
    return Broker.ExecProgram(programId, param, true, result, Variant::arrayOf({0, 0, Variant()}));
}

std::string TfrmRadical::GetProgramName(std::string_view programId) { return Broker.GetProgramName(programId); }

// ------------------------------------------------------------- window events

void TfrmRadical::FormShow(ui::Component* sender) {
    TQVFormT::FormShow(sender);
    // A minimized window is restored before the after-show hook runs.
    if (windowState() == ui::WindowState::wsMinimized) setWindowState(ui::WindowState::wsNormal);
    AfterFormShow();
    bringToFront();
}

void TfrmRadical::FormDestroy(ui::Component*) {}

void TfrmRadical::FormClose(ui::Component*, ui::CloseAction&) {
    if (data::TdmRadical* module = dataModule()) {
        // Closing the window closes the module's connections; the module itself stays.
        module->MIDAS.close();
        module->scLookUpData.close();
    }
}

void TfrmRadical::FormResize(ui::Component*) {}

void TfrmRadical::FormPaint(ui::Component*) {
    // Set when the stand-alone start failed, so the window closes as soon as it first paints.
    if (CloseOnPaint) close();
}

void TfrmRadical::bringToFront() {
    if (ui::Application* app = application()) app->setActiveForm(this);
}

std::int64_t TfrmRadical::windowHandle() {
    // The counter is shared by every TfrmRadical. The first window that asks gets 0x6001, the next
    // 0x6002.
    static std::int64_t lastHandle = 0x6000;
    // Assigned once, so a window keeps its handle.
    if (handle_ == 0) handle_ = ++lastHandle;  // the window is created on first use
    return handle_;
}

ui::DialogService* TfrmRadical::dialogService() const {
    // A service set through setDialogService takes precedence over the application's.
    if (dialogs_) return dialogs_;
    ui::Application* app = application();
    return app ? app->dialogService() : nullptr;
}

void TfrmRadical::post(std::function<void()> message) { posted_.push_back(std::move(message)); }

void TfrmRadical::processMessages() {
    if (ui::Application* app = application()) app->processMessages();
    // Runs posted calls in order after the application's messages. The emptiness test is repeated
    // each time, so a call posted from within a posted call runs in the same pass.
    while (!posted_.empty()) {
        auto message = std::move(posted_.front());
        posted_.pop_front();
        message();
    }
}

std::string TfrmRadical::dbToUI(std::string_view text) const {
    return QvConverter.DBToUI(Variant(std::string(text))).toString();
}

void TfrmRadical::focusFieldControl(Field& field) {
    std::vector<ui::Control*> controls;
    collectControls(*this, controls);
    for (ui::Control* control : controls) {
        // Chooses the first focusable control bound to the field, in collectControls' order.
        if (control->field() != &field || !control->canFocus()) continue;
        setActiveControl(control);
        return;
    }
}

int TfrmRadical::messageBox(const std::string& text, unsigned buttons) {
    // Any set of buttons that includes Yes makes the dialog a confirmation.
    ui::MsgDlgType type = (buttons & ui::mbYes) ? ui::MsgDlgType::Confirmation : ui::MsgDlgType::Information;
    return ShowMessageDlg(text, type, buttons);
}

// ------------------------------------------------------------------ keys

void TfrmRadical::FormKeyDown(ui::Component*, int& key, unsigned shift) {
    ui::Control* active = activeControl();
    switch (key) {
        // The function keys return here, so only other keys reach the Ctrl+Alt+V check.
        case ui::VK_F1:
            ShowHelp();
            return;
        case ui::VK_F2:
            F2State = f2Normal;
            HandleF2Key(key, active);
            return;
        case ui::VK_F3:
            HandleF3Key(key, active);
            return;
        case ui::VK_F4:
            HandleF4Key(key, active);
            return;
        case ui::VK_F11:
            HandleF11Key(key, active);
            return;
        default:
            break;
    }
    if (key == 'V' && (shift & ui::ssCtrl) && (shift & ui::ssAlt)) {
        ShowMessageDlg(ModulePath, ui::MsgDlgType::Information, ui::mbOK);
        // The key is consumed so the control does not also see it.
        key = 0;
    }
}

void TfrmRadical::FormKeyPress(ui::Component*, char& key) {
    if (key != '\r') return;
    ui::Control* active = activeControl();
    // Enter is left to grids and to forms with no active control.
    if (!active || inGrid(active)) return;
    key = 0;
    selectNext(active, true, true);
}

namespace {
// The kernel's function-key handlers only focus the control. Derived forms override them to do
// their own work.
void focusUnlessInGrid(ui::Control* control) {
    if (control && !inGrid(control) && control->canFocus()) control->setFocus();
}
}  // namespace

void TfrmRadical::HandleF2Key(int&, ui::Control* control) { focusUnlessInGrid(control); }
void TfrmRadical::HandleF3Key(int&, ui::Control* control) { focusUnlessInGrid(control); }
void TfrmRadical::HandleF4Key(int&, ui::Control* control) { focusUnlessInGrid(control); }
void TfrmRadical::HandleF11Key(int&, ui::Control* control) { focusUnlessInGrid(control); }

// ------------------------------------------------------------------ help

void TfrmRadical::ShowHelp() {
    std::string id;
    GetProgramId(id);
    // Ids shorter than four characters get no help.
    if (id.size() < 4) return;
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(id[3])));
    std::string prefix;
    switch (kind) {
        case 'I':
            prefix = "11";
            break;
        case 'Q':
            prefix = "14";
            break;
        case 'A':
            prefix = "64";
            break;
        case 'M':
            prefix = "84";
            break;
        default:
            return;  // no help for other kinds of program
    }
    // The program id "RESI01" has 'I' as its fourth character, which gives the prefix "11"; adding
    // the last two characters makes "1101".
    prefix += id.substr(id.size() - 2);
    std::string topic;
    GetHelpContext(prefix, topic);
    host::HostObject hostObject(Broker.HostObject);
    // Sends only the id's first three characters ("RES") together with the topic.
    if (!hostObject.absent()) hostObject.callHelp(id.substr(0, 3), Variant(topic));  // no host, no help
}

void TfrmRadical::GetHelpContext(std::string_view prefix, std::string& topic) const {
    // Default topic, e.g. "11010000". It stays when the form is hidden or has no active control.
    topic = std::string(prefix) + "0000";
    ui::Control* control = activeControl();
    if (!visible() || !control) return;
    // A non-zero help context on the control itself takes precedence over field-based topics.
    if (std::int64_t own = GetOrdPropByName(control, "HelpContext"); own != 0) {
        topic = std::to_string(own);
        return;
    }
    auto fieldTopic = [&](const std::string& fieldName, const DataSet* dataSet, char place) {
        if (!dataSet || !equalsIgnoringAsciiCase(dataSet->name(), "cdsMain")) return;
        // Field "FD012X" in cdsMain gives prefix + '1' + "012", e.g. "11011012". Grids use '2' in
        // place of '1'.
        if (fieldName.size() < 5 || !std::isdigit(static_cast<unsigned char>(fieldName[2]))) return;
        topic = std::string(prefix) + place + fieldName.substr(2, 3);
    };
    if (!inGrid(control)) {
        if (Field* field = control->field()) fieldTopic(field->fieldName(), &field->dataSet(), '1');
        return;
    }
    const ui::Control* gridControl = isGrid(control) ? control : control->parent();
    const auto* grid = static_cast<const ui::DBGrid*>(gridControl);
    DataSource* source = grid->dataSource();
    fieldTopic(grid->selectedField(), source ? source->dataSet() : nullptr, '2');
}

// --------------------------------------------------------------- lookups

void TfrmRadical::LookupField(Field& field, std::string_view table, const Variant& params, std::string_view kind) {
    // Only a visible form's active edit supplies the typed text; otherwise the field's own text is
    // used.
    ui::Control* active = visible() ? activeControl() : nullptr;
    auto* edit = active && active->isA("TEdit") ? static_cast<ui::Edit*>(active) : nullptr;
    std::string typed = edit ? edit->text() : field.text();
    // Commas are removed from float input: "1,234.5" becomes "1234.5".
    if (edit && field.dataType() == FieldType::Float) typed = ReplaceStr(typed, ",", "", false);
    Variant rows;
    Broker.LookupData(table, kind, rows, false, false, typed, params);
    const Variant& chosen = rows.deref();
    // When no rows were chosen, the field and the data set are left untouched.
    if (!chosen.isArray() || chosen.length() == 0) return;
    DataSet& dataSet = field.dataSet();
    try {
        for (int r = chosen.lowBound(); r <= chosen.highBound(); ++r) {
            if (r > chosen.lowBound()) {
                // Several rows chosen: one record each.
                dataSet.post();
                dataSet.append();
            }
            // The field takes the first element of each row.
            const Variant* value = elementAt(chosen[r], 0);
            std::string text = value ? value->toString() : std::string();
            ForceFieldText(&field, text, false);
            // Only the first row's text is selected in the edit.
            if (edit && r == chosen.lowBound()) edit->selectAll();
        }
    } catch (...) {
        // Any exception is logged under this source and then raised again.
        WriteAlertLogAndRaise(kLookupLogSource);
    }
}

void TfrmRadical::LookupPhrase(Field& field) {
    std::string text = Broker.GetPhrase(field.text());
    // An empty phrase leaves the field unchanged.
    if (!text.empty()) ForceFieldText(&field, text, false);
}

void TfrmRadical::GetBaseClassParam(ui::Control* child, LookupControlParams& param) {
    struct Back {
        std::uint8_t& state;
        ~Back() { state = f2Normal; }
    } back{F2State};
    F2State = f2Collecting;
    // Cleared first, so that parameters from an earlier lookup are never handed over. With the
    // kernel's own F2 handler they stay empty.
    LookupOpenParams = Variant();
    int key = ui::VK_F2;
    HandleF2Key(key, child);
    param.openParams = LookupOpenParams;
    param.dateFormatType = DateFormatType;
    param.dateSeparator = DateSeparator;
    // Each flag is true when either of its two rights elements is granted.
    param.rights32or34 = Rights.has(32) || Rights.has(34);
    param.rights33or35 = Rights.has(33) || Rights.has(35);
    param.fastInputEnabled = FastInputEnabled;
    param.toUI = [this](const Variant& v) { return QvConverter.ToUI(v); };
    param.dbToUI = [this](const Variant& v) { return QvConverter.DBToUI(v); };
    param.title = ui::Form::caption();
    param.uiCodePage = QvConverter.UICodePage;
}

void TfrmRadical::SetReturn(ui::Control* child, const Variant& data) {
    struct Back {
        std::uint8_t& state;
        ~Back() { state = f2Normal; }
    } back{F2State};
    // In this phase the handler can read the rows through returnedRows().
    F2State = f2Delivering;
    ReturnedRows = data.deref();
    int key = ui::VK_F2;
    HandleF2Key(key, child);
}

// ------------------------------------------------------- for descendants

void TfrmRadical::RebindDataSources(DataSource& source) {
    forEachOwned(*this, [&source](ui::Component& c) {
        Component* current = GetObjectPropByName(&c, "DataSource");
        // Rebinds a component whose data source has the same name (case ignored) but is a
        // different object. Components already on source, or on a differently named source, stay
        // as they are.
        if (current && current != &source && equalsIgnoringAsciiCase(current->name(), source.name()))
            SetObjectPropByName(&c, "DataSource", &source);
    });
}

void TfrmRadical::ArrangeToolButtons(ui::ToolBar& toolBar) {
    int left = 0;
    for (ui::ToolButton* button : toolBar.buttons()) {
        // Hidden buttons take no room. Widths 23, hidden, 30 give lefts 0 and 23.
        if (!button->visible()) continue;
        button->setLeft(left);
        left += button->width();
    }
}

// ------------------------------------------------------------ script mode

bool TfrmRadical::scriptCommand(std::string_view command, std::string_view, std::vector<std::string>& output) {
    if (command == "rights") {
        output.push_back("RIGHTS " + rightsText(Rights));
        return true;
    }
    if (command == "title") {
        output.push_back("TITLE " + ui::Form::caption());
        return true;
    }
    if (command == "login") {
        data::TdmRadical* module = dataModule();
        // Without a module the answer is -1.
        output.push_back("LOGIN " + std::to_string(module ? module->LoginStatus : -1));
        return true;
    }
    // An unknown command still writes a line and returns false.
    output.push_back("unknown command " + std::string(command));
    return false;
}

}  // namespace corvane::forms
