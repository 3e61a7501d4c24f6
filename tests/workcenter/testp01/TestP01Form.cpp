/*
 * Builds a minimal program window that starts up like the kernel form and exposes its broker to
 * script commands. The constructor builds the controls and hooks show, hide, destroy and close
 * handlers that append to log_, which tests read back in order. Initialize fills the broker from
 * the login parameters and the module's file name, connects services and loads settings. It then
 * converts and translates the texts before fillWindow writes the login data, title and status bar,
 * because fillWindow needs converter_, windowCaption_ and caption_ in place. showModal runs
 * duringModal instead of a message loop, and processMessages runs the posted_ queue in order.
 */
#include "tests/workcenter/testp01/TestP01Form.h"

#include <cctype>
#include <tuple>

#include "host/HostContract.h"
#include "lang/LangCommon.h"
#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/wire/PacketCodec.h"

namespace corvane::testp01 {

using db::DataSet;
using db::DataSource;

// The registered name TfrmTestP01 is the same name fillWindow passes to GetLangMsg.
CORVANE_DEFINE_CLASS(TestP01Form, "TfrmTestP01", ui::Form, (void)p)

std::string programIdOf(const std::string& modulePath) {
    // With no "/" or "\" in the path, find_last_of gives npos and npos + 1 wraps to 0, so the
    // whole path is used as the name.
    std::string name = modulePath.substr(modulePath.find_last_of("/\\") + 1);
    std::size_t dot = name.find('.');
    // A file name without a dot has no program id.
    if (dot == std::string::npos) return {};
    name.resize(dot);
    while (!name.empty() && !std::isdigit(static_cast<unsigned char>(name.back()))) name.pop_back();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

TestP01Form::TestP01Form() {
    buildWindow();
    OnShow = [this](ui::Component*) { log_.push_back("show"); };
    OnHide = [this](ui::Component*) { log_.push_back("hide"); };
    OnDestroy = [this](ui::Component*) { log_.push_back("destroy"); };
    OnClose = [this](ui::Component*, ui::CloseAction& action) {
        log_.push_back("close");
        // The throw comes before action is set, so a refused close leaves the action as the caller
        // passed it.
        if (closeRaises) throw Exception("the form refuses to close");
        action = ownCloseAction;
        // ResultCode becomes 1 only when the form will be freed; other actions leave it unchanged.
        if (action == ui::CloseAction::caFree) ResultCode = 1;
    };
}

TestP01Form::~TestP01Form() {
    destroyOwned();  // the controls go while the members their handlers reach are whole
    // The notification comes last, after the owned controls are gone, so a test that sees it knows
    // teardown has run.
    if (onDeleted) onDeleted();
}

template <class EditT>
EditT& TestP01Form::labelledEdit(const std::string& name, const char* caption, ui::Control& parent, int top) {
    auto& label = make<ui::Label>("lbl" + name, &parent);
    label.setCaption(caption);
    // The label sits 3 pixels below the edit's top, so top 16 puts the label at 19 beside a
    // 22-pixel edit at 16.
    label.setBounds(16, top + 3, 90, 16);
    auto& edit = make<EditT>("ed" + name, &parent);
    edit.setBounds(110, top, 300, 22);
    return edit;
}

void TestP01Form::buildWindow() {
    ui::Form& w = *this;
    w.setName("frmTestP01");
    w.setCaption("测试程序");
    w.setBounds(0, 0, 480, 320);
    // The converter and language controller are owned by the form; the pointers kept here are
    // dereferenced by convertAndTranslate, fillWindow and the code-page accessors, which therefore
    // need buildWindow to have run.
    converter_ = &w.create<lang::TCodeConverter>();
    converter_->setName("QvConverter");
    langController_ = &w.create<lang::TQvLangController>();
    langController_->setName("LangController");

    auto& bar = make<ui::ToolBar>("ToolBar1", &w);
    bar.setAlign(ui::Align::alTop);
    bar.setShowCaptions(true);
    bar.setHeight(36);
    int left = 0;
    for (auto [name, caption] : {std::pair{"btnAdd", "新增"},
                                 {"btnEdit", "修改"},
                                 {"btnDelete", "删除"},
                                 {"btnQuery", "查询"},
                                 {"btnExit", "退出"}}) {
        auto& button = make<ui::ToolButton>(name, &bar);
        button.setCaption(caption);
        button.setHint(caption);
        // The buttons sit side by side at left 0, 48, 96, 144 and 192.
        button.setBounds(left, 0, 48, 34);
        left += 48;
    }
    // btnExit is looked up by the name given in the loop; it is the only button that gets a click
    // handler here.
    static_cast<ui::ToolButton*>(w.findComponent("btnExit"))->OnClick = [this](ui::Component*) { close(); };

    auto& status = make<ui::StatusBar>("Status", &w);
    status.setAlign(ui::Align::alBottom);
    // fillWindow later replaces the first panel's text with the translated sBrowse text and puts
    // the program id in the second.
    status.addPanel("浏览", 80);
    status.addPanel("", 200);

    auto& panel = make<ui::Panel>("pnlHead", &w);
    panel.setAlign(ui::Align::alClient);
    int top = 16;
    for (auto [name, caption] : {std::pair{"User", "用户代号"},
                                 {"Company", "公司代号"},
                                 {"CompanyDb", "公司数据库"},
                                 {"CompanyName", "公司名称"}}) {
        // These four read-only edits (edUser, edCompany, edCompanyDb, edCompanyName, at tops 16,
        // 48, 80 and 112) are found by name in fillWindow.
        labelledEdit<ui::Edit>(name, caption, panel, top).setReadOnly(true);
        top += 32;
    }
    buildNotePanel();
}

// The note record the data-aware edits show: NOTE (text) and QTY (a whole
// number, so that typed text can be refused), in a data set and data source
// the form owns as it owns its controls.
void TestP01Form::buildNotePanel() {
    auto& note = create<DataSet>("cdsNote");
    note.addField("NOTE", FieldType::String, 20);
    note.addField("QTY", FieldType::Integer);
    note.open();
    note.append();
    note.fieldByName("NOTE").setAsString("");
    note.fieldByName("QTY").setAsInteger(0);
    // Posting the one appended row leaves the data set in browse, with a row for the edits to
    // show.
    note.post();
    auto& noteSource = create<DataSource>("dsNote");
    noteSource.setDataSet(&note);

    auto& panel = make<ui::Panel>("pnlNote", this);
    panel.setAlign(ui::Align::alBottom);
    panel.setHeight(64);
    int top = 8;
    // The edits edNote and edQty land at tops 8 and 36 in the 64-pixel panel.
    for (auto [name, caption, field] : {std::tuple{"Note", "备注", "NOTE"}, {"Qty", "数量", "QTY"}}) {
        auto& edit = labelledEdit<ui::DBEdit>(name, caption, panel, top);
        edit.setDataField(field);
        edit.setDataSource(&noteSource);
        top += 28;
    }
}

void TestP01Form::convertAndTranslate() {
    if (!converted_) {
        // converted_ limits ConvertForm to one pass per form, while the language chain below is
        // applied on every call.
        converter_->ConvertForm(*this, "", true);
        converted_ = true;
    }
    lang::ApplyLanguageChain(*langController_, *this, "TForm");
    // Keeping the translated caption lets fillWindow rebuild the title from it each time instead
    // of appending to a caption that already holds one.
    windowCaption_ = ui::Form::caption();
}

void TestP01Form::fillWindow() {
    // Data from the database, shown in the interface's code page.
    auto data = [this](const std::string& value) { return converter_->DBToUI(Variant(value)).toString(); };
    auto text = [this](const char* name, const std::string& value) {
        // A component that is missing or is not an Edit is skipped.
        if (auto* edit = dynamic_cast<ui::Edit*>(findComponent(name))) edit->setText(value);
    };
    text("edUser", data(broker_.UserId));
    text("edCompany", data(broker_.CompanyId));
    text("edCompanyDb", data(broker_.CompanyDb));
    text("edCompanyName", data(broker_.GetSysValue("QVX002")));
    // The title's parts are in the interface's code page already.
    setCaption(windowCaption_ + " " + broker_.ProgramId + " " + caption_);
    if (auto* status = dynamic_cast<ui::StatusBar*>(findComponent("Status"))) {
        // The built-in text is converted to the interface's code page by toUI before GetLangMsg
        // receives it.
        status->setPanelText(0, lang::GetLangMsg(lang::TDesignType::dtClient, "TfrmTestP01", "sBrowse", toUI("浏览")));
        status->setPanelText(1, broker_.ProgramId);
    }
}

bool TestP01Form::Initialize(const Variant& params) {
    log_.push_back("initialize");
    // The window stays hidden through start-up; Initialize never shows it.
    setVisible(false);
    // The parameters are read by position: 0 is the user, 1 the company and 2 the company
    // database.
    broker_.UserId = params[0].toString();
    broker_.CompanyId = params[1].toString();
    broker_.CompanyDb = params[2].toString();
    // ModulePath gives the id, for example TESTP01 from TESTP01C.so.
    broker_.ProgramId = programIdOf(ModulePath);
    broker_.ConnectServices();
    broker_.LoadSysInfo();
    convertAndTranslate();
    // caption_ is the program name followed by the QVX002 system value in brackets, converted from
    // the database's code page to the interface's.
    caption_ = converter_->DBToUI(Variant(broker_.ProgramName + "[" + broker_.GetSysValue("QVX002") + "]")).toString();
    fillWindow();
    // Every start-up step runs even when tests set initializeResult to false, so a failed
    // Initialize still leaves a filled window.
    return initializeResult;
}

void TestP01Form::UpdateEditState() {
    log_.push_back("update-edit-state RunMode=" + std::to_string(RunMode) +
                   " HostOptions=" + std::to_string(HostOptions));
}

std::int64_t TestP01Form::windowHandle() {
    // The handle is assigned on the first call and then kept, so every later call returns the same
    // value.
    if (handle_ == 0) handle_ = 0x5001;  // the window is created on first use
    return handle_;
}

int TestP01Form::showModal() {
    log_.push_back("modal");
    setVisible(true);
    // Without a duringModal, the window closes at once, so the call returns immediately.
    if (duringModal) duringModal(*this);
    else close();
    setVisible(false);
    // The result is 2 whatever duringModal did.
    return 2;
}

void TestP01Form::processMessages() {
    while (!posted_.empty()) {
        // The message is moved out and popped before it runs, so a message that posts another one
        // has it run in the same loop.
        auto message = std::move(posted_.front());
        posted_.pop_front();
        message();
    }
}

bool TestP01Form::scriptCommand(std::string_view command, std::string_view argument, std::vector<std::string>& output) {
    std::string rest(argument);
    auto word = [&rest]() {
        // For "a b c", word returns "a" and leaves "b c"; once rest is empty it returns "", and a
        // double space also yields "".
        std::size_t space = rest.find(' ');
        std::string w = rest.substr(0, space);
        rest = space == std::string::npos ? std::string() : rest.substr(space + 1);
        return w;
    };
    if (command == "title") {
        output.push_back("TITLE " + caption_);
        return true;
    }
    if (command == "caption") {
        output.push_back("CAPTION " + ui::Form::caption());
        return true;
    }
    if (command == "panel") {
        auto* status = dynamic_cast<ui::StatusBar*>(findComponent("Status"));
        output.push_back("PANEL " + (status ? status->panel(0).text : std::string()));
        return true;
    }
    if (command == "showmsg") {
        std::string type = word();
        std::string code = word();
        std::vector<Variant> args;
        // Everything after type and code, spaces included, becomes a single message argument.
        if (!rest.empty()) args.emplace_back(rest);
        output.push_back("ANSWER " + std::to_string(broker_.ShowMsg(type, code, 2, true, 936, args)));
        return true;
    }
    if (command == "help") {
        // The first three characters of the program id form the module code, for example "TES"
        // from TESTP01.
        host::HostObject(broker_.HostObject).callHelp(broker_.ProgramId.substr(0, 3), std::string(argument));
        return true;
    }
    if (command == "exec") {
        Variant result;
        output.push_back("STATUS " + std::to_string(broker_.ExecProgram(word(), Variant(), true, result, Variant())));
        return true;
    }
    if (command == "check") {
        // check TABLE CODE [ARG...]: the broker's CheckValue through the host's validator.
        std::string table = word();
        std::string code = word();
        std::vector<Variant> values;
        // Values are read until an empty word, so a double space ends the list early.
        for (std::string value = word(); !value.empty(); value = word()) values.emplace_back(value);
        Variant result;
        bool found = broker_.CheckValue(table, code, result, Variant::arrayOf(values));
        std::string line = std::string("CHECK ") + (found ? "1" : "0");
        const Variant& answer = result.deref();
        // The answer's values are printed only when the result is a one-dimensional array, from
        // its low bound to its high bound.
        if (answer.isArray() && answer.dimCount() == 1)
            for (int i = answer.lowBound(); i <= answer.highBound(); ++i) line += " " + answer[i].toString();
        output.push_back(line);
        return true;
    }
    if (command == "phrase") {
        // phrase [TEXT]: the broker's GetPhrase, answered by the lookup window's pick list.
        output.push_back("PHRASE " + broker_.GetPhrase(rest));
        return true;
    }
    if (command == "server") {
        // server [PROGRAM]: the module's own application-server object, created
        // on this machine, logs in with the broker's login (for PROGRAM).
        std::string program = word();
        if (program.empty()) program = broker_.ProgramId;
        host::AppServer server(Variant(host::createServerObject(host::appServerLocation(), host::kAppServerProgId)));
        std::int64_t status =
            server.connect(Variant::arrayOf({codePageToUtf16(program, CP_GBK), codePageToUtf16(broker_.UserId, CP_GBK),
                                             codePageToUtf16(broker_.CompanyId, CP_GBK),
                                             codePageToUtf16(broker_.CompanyDb, CP_GBK), u"False", u"False"}));
        output.push_back("LOGIN " + std::to_string(status));
        // Only the first 8 characters of the server's date are printed.
        if (status == 0) output.push_back("TODAY " + server.today().substr(0, 8));
        return true;
    }
    if (command == "apply") {
        // apply insert|change|delete KEY: a change of one RESI01 row sent
        // straight to the server, past every check a window would make.
        std::string kind = word();
        std::string key = word();
        output.push_back(applyToServer(kind, key));
        return true;
    }
    // Unknown commands fail here instead of being passed to a base class.
    output.push_back("unknown command " + std::string(command));
    return false;
}

std::string TestP01Form::applyToServer(const std::string& kind, const std::string& key) {
    host::AppServer server(Variant(host::createServerObject(host::appServerLocation(), host::kAppServerProgId)));
    // The login always names program RESI01, whatever the broker's program id is.
    std::int64_t status = server.connect(Variant::arrayOf(
        {u"RESI01", codePageToUtf16(broker_.UserId, CP_GBK), codePageToUtf16(broker_.CompanyId, CP_GBK),
         codePageToUtf16(broker_.CompanyDb, CP_GBK), u"False", u"False"}));
    if (status != 0) return "LOGIN " + std::to_string(status);
    Dispatch& app = server.dispatch();
    // An insert uses the always-false condition 1=2, so the fetch returns the columns and no rows;
    // the other kinds select the row whose MB001 equals the key.
    std::u16string where = kind == "insert" ? u"1=2" : u"MPSMB.MB001='" + codePageToUtf16(key, CP_GBK) + u"'";
    app.call("AS_DataRequest", {Variant(u"pvdMain"), Variant::arrayOf({Variant(where), Variant(u"")})});
    auto recs = std::make_shared<Variant>(0);
    DataPacket packet = wire::decodeDataPacket(
        app.call("AS_GetRecords", {Variant(u"pvdMain"), Variant(-1), Variant::ref(recs), Variant(0)}).asString());
    auto column = [&](std::string_view name) {
        for (std::size_t i = 0; i < packet.columns.size(); ++i)
            if (packet.columns[i].name == name) return i;
        // A missing column throws instead of returning an index.
        throw Exception("the packet has no column " + std::string(name));
    };
    DeltaRow row;
    if (kind == "insert") {
        row.kind = UpdateKind::Insert;
        // The new row is null in every column except MB001, which gets the key, and MB003, which
        // gets "F01".
        row.current.assign(packet.columns.size(), Variant());
        row.current[column("MB001")] = Variant(codePageToUtf16(key, CP_GBK));
        row.current[column("MB003")] = Variant(u"F01");
    } else {
        // A change or delete needs exactly one matching row.
        if (packet.rows.size() != 1) return "NO ROW " + key;
        row.kind = kind == "delete" ? UpdateKind::Delete : UpdateKind::Modify;
        row.original = packet.rows[0];
        // A delete carries only the original row; a change copies it and marks MB007 as the only
        // changed column.
        if (row.kind == UpdateKind::Modify) {
            row.current = row.original;
            row.changed.assign(packet.columns.size(), false);
            row.current[column("MB007")] = Variant(u"changed");
            row.changed[column("MB007")] = true;
        }
    }
    auto errors = std::make_shared<Variant>(0);
    ApplyResult result = wire::decodeApplyResult(
        app.call("AS_ApplyUpdates", {Variant(u"pvdMain"), Variant(wire::encodeDelta(Delta{packet.columns, {row}})),
                                     Variant(0), Variant::ref(errors)})
            .asString());
    if (result.errors.empty()) return "APPLIED";
    // Only the first reconcile error is reported; its message is converted back to the GBK code
    // page.
    return "REFUSED " + std::to_string(result.errors[0].errorCode) + " " +
           utf16ToCodePage(result.errors[0].message, CP_GBK);
}

}  // namespace corvane::testp01
