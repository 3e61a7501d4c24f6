/*
 * A data module that connects record sets to an application server and holds the field behaviour
 * that forms share. ConnectServer finds the server in the profile, opens the socket connection and
 * logs in with six UTF-16 texts. Only on a zero status does it bind each provider-backed client
 * data set, reach the lookup server and open nested sets. Insert and edit stamp the audit fields
 * and set FLAG negative, marking the change as stamped; SaveDataSet makes those counters positive
 * through resolveChangeCounters before applying updates. The other members are field text,
 * validation and lookup handlers, which FieldHandler and BindFieldHandler find by name.
 */
#include "data/RadicalCD.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "config/IniFile.h"
#include "config/LibStrs.h"
#include "config/TessaroINI.h"
#include "controls/LibVCLs.h"
#include "data/DataSetHelpers.h"
#include "data/KeyCondition.h"
#include "host/Brokers.h"
#include "host/HostContract.h"
#include "lang/LangCommon.h"
#include "platform/com/ProgIdRegistry.h"
#include "platform/core/AsciiText.h"
#include "platform/core/CodePage.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"

namespace corvane::data {

using db::Bookmark;
using db::ClientDataSet;
using db::DataModule;
using db::DataSet;
using db::DataSetState;
using db::Field;
using db::FieldKind;
using db::SocketConnection;
using db::UpdateStatus;

using component::Component;
using component::MethodRef;

using controls::ForceFieldText;
using controls::ScopedNamedEvents;

using config::DateTimeToFmtStr;
using config::DateToFmtStr;
using config::firstServerOf;
using config::FmtStrToDate;
using config::FmtStrToStr8;
using config::GetToken;
using config::IntToZeroStr;
using config::IsLocalHost;
using config::IsValidDateStr;
using config::parseIntegerText;
using config::Str17ToDateTime;
using config::Str8ToDate;
using config::TokenCount;
using config::TrimStr;
using config::TTessaroIniC;
using config::WriteAlertLog;
using config::WriteAlertLogAndRaise;

namespace {

// Log sources given to WriteAlertLog: one for save failures, one for connection events.
constexpr const char* kSaveLogSource = "Class knlRadical-311";
constexpr const char* kConnectLogSource = "knlRadical";

// Language keys and default labels of the audit fields (section "TdmRadical").
struct AuditLabel {
    const char* field;
    const char* key;
    const char* label;
};
// Seven audit fields; CREATE_DATE and MODI_DATE also get the date-time display handler.
constexpr AuditLabel kAuditLabels[] = {
    {"COMPANY", "sCompany", "公司编号"}, {"CREATOR", "sCreator", "录入者"},
    {"USR_GROUP", "sGroup", "组编号"},   {"CREATE_DATE", "sCreateDate", "录入日期"},
    {"MODIFIER", "sModifier", "更改者"}, {"MODI_DATE", "sModiDate", "更改日期"},
    {"FLAG", "sFlag", "标识"},
};

// The data-set events held off while change counters are resolved.
const std::vector<std::string>& resolveEvents() {
    // These events are held while ScopedNamedEvents lives in resolveChangeCounters, so the edits,
    // posts and record moves that flip counters run no event handlers.
    static const std::vector<std::string> names{"AfterEdit",    "AfterInsert",  "AfterOpen",  "AfterPost",
                                                "BeforeEdit",   "BeforeInsert", "BeforeOpen", "BeforePost",
                                                "BeforeScroll", "AfterScroll"};
    return names;
}

// True only for a non-null automation object, including one behind a reference variant.
bool isDispatch(const Variant& value) {
    const Variant& v = value.deref();
    return v.type() == VarType::Dispatch && v.asDispatch() != nullptr;
}

// A number read from a field; empty (or unreadable) counts as 0.
double numberOf(const Field& field) {
    // A null field reads as 0, and an asFloat that throws also gives 0, so odd FLAG values never
    // throw in StampAuditFields or resolveCurrentCounter.
    if (field.isNull()) return 0;
    try {
        return field.asFloat();
    } catch (const std::exception&) {
        return 0;
    }
}

// Today in local time as "YYYYMMDD"; tm_year counts from 1900 and tm_mon from 0, hence the
// corrections.
std::string localDateText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return IntToZeroStr(4, local.tm_year + 1900) + IntToZeroStr(2, local.tm_mon + 1) + IntToZeroStr(2, local.tm_mday);
}

// The current year, which MDFieldValidate passes to monthDayValid.
int currentYear() { return decodeDate(nowDateTime()).year; }

std::vector<std::string> commaList(std::string_view list) {
    std::vector<std::string> names;
    for (int i = 1, n = TokenCount(list, ","); i <= n; ++i) names.push_back(TrimStr(GetToken(list, ",", i)));
    return names;
}

// Every element of an array (its text), or the value itself.
std::vector<Variant> elementsOf(const Variant& value) {
    // Reference variants are unwrapped first, and elements are taken from low to high bound, so
    // arrays that do not start at 0 keep their order.
    const Variant& v = value.deref();
    if (!v.isArray()) return {v};
    std::vector<Variant> out;
    for (int i = v.lowBound(); i <= v.highBound(); ++i) out.push_back(v[i].deref());
    return out;
}

// "63" + 1 = "64", keeping the width of the kind.
std::string nextKind(std::string_view kind) {
    // The width comes from the text's length: "063" gives "064". A kind that is no integer comes
    // back unchanged.
    long long value = 0;
    if (!parseIntegerText(kind, value)) return std::string(kind);
    return IntToZeroStr(static_cast<int>(kind.size()), value + 1);
}

// Whether the current record's change alters nothing but its audit stamps.
bool onlyStampsChanged(const DataSet& dataSet) {
    // Only data fields other than audit fields count, and a field counts as changed only when
    // storedAlike finds its value and old value differ.
    for (const Field* field : dataSet.fields())
        if (field->fieldKind() == FieldKind::Data && !isAuditField(field->fieldName()) &&
            !db::storedAlike(field->value(), field->oldValue()))
            return false;
    return true;
}

}  // namespace

// The comparison ignores ASCII case, so "flag" matches like "FLAG".
bool isAuditField(std::string_view fieldName) {
    for (const char* name : kAuditFields)
        if (equalsIgnoringAsciiCase(fieldName, name)) return true;
    return false;
}

CORVANE_DEFINE_CLASS(TdmRadical, "TdmRadical", DataModule, (void)p)

TdmRadical::TdmRadical()
    : MIDAS(create<SocketConnection>()),
      cdsSaveCondition(create<ClientDataSet>("cdsSaveCondition")),
      scLookUpData(create<SocketConnection>()) {
    // The module holds a socket connection to the application server and a saved-condition set
    // indexed by condition, creator and programme. A second connection serves lookups; it stays at
    // the loopback address until ConnectLookupServer copies the address and port of MIDAS.
    setName("dmRadical");
    MIDAS.setName("MIDAS");
    MIDAS.setSupportCallbacks(false);
    cdsSaveCondition.setProviderName("pvdConSave");
    cdsSaveCondition.addIndex("Index1", "NCONDITION;CREATOR;PROGRAMME");
    cdsSaveCondition.setValidateWithMask(true);
    scLookUpData.setName("scLookUpData");
    scLookUpData.setServerName(host::kLookupServerProgId);
    scLookUpData.setServerGUID(host::kLookupServerClassId);
    scLookUpData.setAddress("127.0.0.1");
    scLookUpData.setSupportCallbacks(false);
}

TdmRadical::~TdmRadical() { destroyOwned(); }

// The owner is cast once and cached. The cache is rebuilt when the owner pointer changes or its
// life token has expired, so a new owner at a reused address is not taken for the old one. The
// result is null when the owner is no DataModuleOwner.
DataModuleOwner* TdmRadical::ownerForm() const {
    component::Component* current = owner();
    if (current != castOwner_ || castOwnerLife_.expired()) {
        castOwner_ = current;
        castOwnerLife_ = current ? current->lifeToken() : std::weak_ptr<const void>();
        castForm_ = dynamic_cast<DataModuleOwner*>(current);
    }
    return castForm_;
}

// Without an owning form, texts pass unchanged in both directions.
std::string TdmRadical::toUI(std::string_view text) const {
    DataModuleOwner* form = ownerForm();
    return form ? form->toUI(text) : std::string(text);
}

std::string TdmRadical::fromUI(std::string_view text) const {
    DataModuleOwner* form = ownerForm();
    return form ? form->fromUI(text) : std::string(text);
}

// Empty when there is no broker.
std::string TdmRadical::sysValue(std::string_view name) const { return Brokers ? Brokers->GetSysValue(name) : ""; }

// The message is shown through the broker, or logged when there is none, and then EAbort is always
// thrown, so no caller runs past failWith.
void TdmRadical::failWith(std::string_view type, std::string_view code, const std::vector<Variant>& args) {
    if (Brokers) {
        Brokers->ShowMsg(type, code, 2, true, 936, args);
    } else {
        WriteAlertLog(kConnectLogSource,
                      "message " + std::string(type) + " " + std::string(code) + " without a broker to show it");
    }
    throw EAbort();
}

// ------------------------------------------------------------- connection

void TdmRadical::locateServer(std::string& address, int& port) const {
    // Falls back to an empty address and the default port when the profile names no server; the
    // reset drops anything firstServerOf wrote before failing.
    address.clear();
    port = host::kDefaultServerPort;
    TTessaroIniC profile;
    if (!firstServerOf(profile, address, port)) {
        address.clear();
        port = host::kDefaultServerPort;
    }
}

// Closing first lets the new address and port take effect. A local address gets an automation
// object as its server instead of a socket open.
void TdmRadical::connectMidas(const std::string& address, int port) {
    MIDAS.close();
    MIDAS.setAddress(address);
    MIDAS.setPort(port);
    if (MIDAS.connected()) return;
    if (IsLocalHost(address)) {
        // The server "on this machine", as a local automation server.
        MIDAS.setServerObject(com::createOleObject("COPIS01S.Class1"));
    } else {
        MIDAS.open();
    }
}

bool TdmRadical::ConnectServer() {
    std::string address;
    int port = 0;
    locateServer(address, port);
    connectMidas(address, port);
    // AppServer stays empty when the connection has no server object, and isDispatch then fails
    // the connect.
    AppServer = MIDAS.appServer() ? Variant(MIDAS.appServer()) : Variant();
    // -1 stands until the server answers the login.
    LoginStatus = -1;
    if (!isDispatch(AppServer) || !Brokers) return false;
    // Each text is converted from the GBK code page to UTF-16 before it goes into the variant
    // array.
    auto wide = [](std::string_view text) { return Variant(codePageToUtf16(text, CP_GBK)); };
    // Six UTF-16 texts: the two flags travel as their text form.
    Variant login = Variant::arrayOf({wide(Brokers->ProgramId), wide(Brokers->UserId), wide(Brokers->CompanyId),
                                      wide(Brokers->CompanyDb), wide(LoginFlag ? "True" : "False"),
                                      wide(Brokers->ProgramFlag ? "True" : "False")});
    host::AppServer server(AppServer);
    // Zero is success. Any other status is logged with the user and program, and nothing is bound
    // or opened.
    LoginStatus = server.connect(login);
    if (LoginStatus != 0) {
        // A refused login opens nothing and grants nothing.
        WriteAlertLog(kConnectLogSource, "the application server refused the login of " + Brokers->UserId + " to " +
                                             Brokers->ProgramId + " (" + std::to_string(LoginStatus) + ")");
        return false;
    }
    // These steps run only after a zero status, in this order: server data, binding, lookup
    // server, after-connect hook, then nested sets.
    Brokers->ServerData.setText(server.svrData());
    bindDataSetsToServer();
    // A lookup-server failure is logged inside and does not fail ConnectServer.
    ConnectLookupServer();
    AfterServerConnect();
    OpenDataSets();
    return true;
}

bool TdmRadical::ConnectLookupServer() {
    try {
        // Uses the address and port that MIDAS holds, so both connections point at the same
        // server.
        scLookUpData.close();
        scLookUpData.setAddress(MIDAS.address());
        scLookUpData.setPort(MIDAS.port());
        if (!scLookUpData.connected()) {
            if (IsLocalHost(scLookUpData.address()))
                scLookUpData.setServerObject(com::createOleObject(host::kLookupServerProgId));
            else scLookUpData.open();
        }
        return true;
    } catch (const std::exception& error) {
        WriteAlertLog(kConnectLogSource, std::string("the lookup server cannot be reached: ") + error.what());
        return false;
    }
}

void TdmRadical::bindDataSetsToServer() {
    // Only client data sets with a provider name and no dataset field get the remote server;
    // nested sets, which have a dataset field, are left to OpenDataSets.
    for (int i = 0; i < componentCount(); ++i) {
        Component* c = component(i);
        if (!c->isA("TClientDataSet")) continue;
        auto* cds = static_cast<ClientDataSet*>(c);
        if (!cds->providerName().empty() && !cds->dataSetField()) cds->setRemoteServer(MIDAS.appServer());
    }
}

void TdmRadical::OpenDataSets() {
    for (int i = 0; i < componentCount(); ++i) {
        Component* c = component(i);
        if (!c->isA("TClientDataSet")) continue;
        auto* cds = static_cast<ClientDataSet*>(c);
        // Only closed nested sets are opened here; top-level sets are not.
        if (cds->dataSetField() && !cds->active()) cds->open();
    }
}

void TdmRadical::FetchServerDate() {
    // Without a server, ServerDate keeps its previous value. A failing call falls back to the
    // local date so that stamps still get a date.
    if (!isDispatch(AppServer)) return;
    try {
        ServerDate = host::AppServer(AppServer).today();
    } catch (const std::exception& error) {
        WriteAlertLog(kConnectLogSource,
                      std::string("the server's date is not known, the local date is used: ") + error.what());
        ServerDate = localDateText();
    }
}

// ----------------------------------------------------------- audit fields

void TdmRadical::StampAuditFields(DataSet& dataSet) {
    // FLAG holds the record's change counter, and a negative value means this change is already
    // stamped. Example: a stored 5 is edited, the modifier and date are stamped and FLAG becomes
    // -6. A second edit before saving sees -6 and returns, and resolveCurrentCounter later writes
    // 6.
    Field* flag = dataSet.findField("FLAG");
    double counter = flag ? numberOf(*flag) : 0;
    if (counter < 0) return;  // stamped already in this change
    auto stamp = [&dataSet](const char* name, const std::string& text) {
        if (Field* field = dataSet.findField(name)) ForceFieldText(field, text, false);
    };
    std::string userId = Brokers ? Brokers->UserId : std::string();
    // An insert stamps company, creator, date and group and sets FLAG to -1, which is resolved to
    // 1.
    if (dataSet.state() == DataSetState::Insert) {
        stamp("COMPANY", Brokers ? Brokers->CompanyId : "");
        stamp("CREATOR", userId);
        stamp("CREATE_DATE", ServerDate);
        stamp("USR_GROUP", Brokers ? Brokers->UserGroup : "");
        stamp("FLAG", "-1");
    } else if (dataSet.state() == DataSetState::Edit) {
        // One stored change counts once: a record with a pending change
        // (also one the server refused, or one whose counter wrapped to 0)
        // was stamped when that change began.
        if (dataSet.updateStatus() != UpdateStatus::Unmodified) return;
        // A FLAG that already differs from its old value was changed during this edit.
        if (flag && !(flag->value() == flag->oldValue())) return;
        stamp("MODIFIER", userId);
        stamp("MODI_DATE", ServerDate);
        // llround turns a fractional counter into a whole number, and the counter wraps after 999:
        // (999 + 1) % 1000 = 0, written as "0".
        long long next = (static_cast<long long>(std::llround(counter)) + 1) % 1000;
        stamp("FLAG", std::to_string(-next));
    }
}

// A missing or non-negative FLAG is left alone. Otherwise an edit is opened if needed and the
// positive counter is posted; example: -6 becomes 6.
void TdmRadical::resolveCurrentCounter(DataSet& dataSet) {
    Field* flag = dataSet.findField("FLAG");
    if (!flag) return;
    double counter = numberOf(*flag);
    if (counter >= 0) return;
    if (!dataSet.isEditing()) dataSet.edit();
    ForceFieldText(flag, std::to_string(static_cast<long long>(std::llround(-counter))), false);
    dataSet.post();
}

void TdmRadical::resolveChangeCounters(DataSet& dataSet) {
    if (!dataSet.active()) return;
    // Controls and events are held for the whole pass and released when these locals go out of
    // scope. The bookmark brings the user back to their record afterwards.
    ControlsHeld controls(dataSet);
    ScopedNamedEvents held(&dataSet, resolveEvents());
    // A pending edit is resolved and posted first, so the walk starts in browse state.
    if (dataSet.isEditing()) resolveCurrentCounter(dataSet);
    Bookmark here = dataSet.bookmark();
    auto* cds = dynamic_cast<ClientDataSet*>(&dataSet);
    // Records are walked by position from last to first, and setRecNo counts from 1, hence
    // position + 1.
    for (int position = dataSet.recordCount() - 1; position >= 0; --position) {
        const db::Record& record = dataSet.recordAt(position);
        bool nestedChanges = false;
        // A record needs work when its own status differs from unmodified or when any of its
        // detail sets holds changes.
        for (const auto& details : record.details) nestedChanges = nestedChanges || details->changeCount() > 0;
        const bool changed = record.status != UpdateStatus::Unmodified;
        if (!changed && !nestedChanges) continue;
        dataSet.setRecNo(position + 1);
        if (cds && record.status == UpdateStatus::Modified && !nestedChanges && onlyStampsChanged(dataSet)) {
            // Edited into what it was: the server stores nothing and keeps
            // the row's counter, so the stamps of this change go as well.
            cds->revertRecord();
        } else if (changed) {
            // Inserted records and real modifications get their counters made positive.
            resolveCurrentCounter(dataSet);
        }
        // Detail sets are resolved by the same pass, one level at a time.
        if (cds && nestedChanges)
            for (ClientDataSet* nested : cds->nestedDataSets()) resolveChangeCounters(*nested);
    }
    // The bookmark is used only if it is still valid after the pass.
    if (!here.empty() && dataSet.bookmarkValid(here)) dataSet.gotoBookmark(here);
}

bool TdmRadical::SaveDataSet(DataSet& dataSet) {
    try {
        // Counters are resolved before the post and apply. Success means applyUpdates(0) returned
        // 0, and a set that is no client data set counts as saved. Any exception goes to
        // WriteAlertLogAndRaise.
        resolveChangeCounters(dataSet);
        if (dataSet.isEditing()) dataSet.post();
        auto* cds = dynamic_cast<ClientDataSet*>(&dataSet);
        return !cds || cds->applyUpdates(0) == 0;
    } catch (...) {
        WriteAlertLogAndRaise(kSaveLogSource);
    }
}

void TdmRadical::InitNewRecordFields(DataSet& dataSet) {
    for (Field* field : dataSet.fields()) {
        // Only null data fields are filled: text and memo with "", small and normal integers and
        // floats with "0". Other types stay null.
        if (field->fieldKind() != FieldKind::Data || !field->isNull()) continue;
        const char* text = nullptr;
        switch (field->dataType()) {
            case FieldType::String:
            case FieldType::Memo:
                text = "";
                break;
            case FieldType::SmallInt:
            case FieldType::Integer:
            case FieldType::Float:
                text = "0";
                break;
            default:
                break;
        }
        if (!text) continue;
        // OnValidate is detached for the write and put back by the guard's destructor, even when
        // ForceFieldText throws, so filling defaults never runs validation.
        MethodRef validate = field->OnValidate.ref();
        field->OnValidate.clear();
        struct Reattach {
            Field& field;
            const MethodRef& handler;
            ~Reattach() { field.OnValidate.assign(handler); }
        } reattach{*field, validate};
        ForceFieldText(field, text, false);
    }
}

void TdmRadical::ShowAuditFields(DataSet& dataSet, bool show) {
    ControlsHeld controls(dataSet);
    for (Field* field : dataSet.fields()) {
        if (!isAuditField(field->fieldName())) continue;
        field->setVisible(show);
        field->setReadOnly(show);
    }
}

void TdmRadical::SetAuditFieldLabels(DataSet& dataSet) {
    for (const AuditLabel& audit : kAuditLabels) {
        Field* field = dataSet.findField(audit.field);
        if (!field) continue;
        // The label comes from the language table under section TdmRadical and the field's key,
        // with the default label, converted through toUI, as the fallback argument.
        field->setDisplayLabel(
            lang::GetLangMsg(lang::TDesignType::dtClient, "TdmRadical", audit.key, toUI(audit.label)));
        if (std::string_view(audit.field) == "CREATE_DATE" || std::string_view(audit.field) == "MODI_DATE")
            field->OnGetText = [this](Field& f, std::string& text, bool display) {
                DateTimeFieldGetText(f, text, display);
            };
    }
}

void TdmRadical::TranslateFieldLabels() {
    for (int i = 0; i < componentCount(); ++i) {
        Component* c = component(i);
        if (!c->isA("TClientDataSet")) continue;
        for (Field* field : static_cast<ClientDataSet*>(c)->fields()) {
            // Every label passes through toUI. Text fields get DOGetText and DOSetText only for
            // the events that have no handler yet, so handlers set by a form are kept.
            field->setDisplayLabel(toUI(field->displayLabel()));
            if (!field->isText()) continue;
            if (!field->OnGetText) BindFieldHandler(*field, "DOGetText");
            if (!field->OnSetText) BindFieldHandler(*field, "DOSetText");
        }
    }
}

std::string TdmRadical::BuildKeyCondition(const DataSet& dataSet, std::string_view fields,
                                          std::string_view defaultTable, std::string_view sqlNames) const {
    return data::BuildKeyCondition(dataSet, fields, defaultTable, sqlNames);
}

std::string TdmRadical::NumberFieldDisplayFormat(int decimals) {
    // 0 decimals gives up to seven optional decimals, and a positive count gives that many fixed
    // zeros, capped at 11. A negative count keeps and returns the last format. Example: 3 gives
    // "#,##0.000".
    if (decimals == 0) numberDisplayFormat_ = "#,##0.#######";
    else if (decimals > 0)
        numberDisplayFormat_ = "#,##0." + std::string(static_cast<std::size_t>(std::min(decimals, 11)), '0');
    return numberDisplayFormat_;
}

// ------------------------------------------------------- lookup validation

bool TdmRadical::CheckNotExists(Field& field, std::string_view table, std::string_view kind, std::string_view fields,
                                std::string_view checkCode) {
    // Nothing is checked outside an edit or on an empty field. Params are the values of the named
    // fields (by default the field itself) plus an empty trailing element. A CheckValue hit means
    // the value already exists, and a missing broker counts as not existing.
    if (!field.dataSet().isEditing() || field.asString().empty()) return true;
    std::vector<Variant> params;
    std::vector<std::string> names = fields.empty() ? std::vector<std::string>{field.fieldName()} : commaList(fields);
    for (const std::string& name : names) params.emplace_back(field.dataSet().fieldByName(name).asString());
    params.emplace_back("");
    Variant result;
    if (!Brokers || !Brokers->CheckValue(table, checkCode, result, Variant::arrayOf(std::move(params)))) return true;
    // Kind E throws through failWith, W shows a warning and returns false, and any other kind
    // returns false silently.
    if (kind == "E") failWith("E", "000002", {field.displayLabel()});
    if (kind == "W") Brokers->ShowMsg("W", "000005", 2, true, 936, {field.displayLabel()});
    return false;
}

bool TdmRadical::CheckExists(Field& field, std::string_view table, std::string_view kind, Variant& result,
                             const Variant& params, std::string_view checkCode) {
    std::string text = field.asString();
    if (text.empty()) return true;
    const Variant& given = params.deref();
    Variant effective = given;
    // Missing or blank params become the field's text as a one-element array, a single value is
    // wrapped, and an array is passed as it is.
    if (given.isNullOrEmpty() || (given.isString() && TrimStr(given.toString()).empty()))
        effective = Variant::arrayOf({text});
    else if (!given.isArray()) effective = Variant::arrayOf({given});
    // Without a broker the value counts as not found.
    if (Brokers && Brokers->CheckValue(table, checkCode, result, effective)) return true;
    if (kind == "E") failWith("E", "000001", {field.displayLabel()});
    if (kind == "W" && Brokers) Brokers->ShowMsg("W", "000004", 2, true, 936, {field.displayLabel()});
    return false;
}

bool TdmRadical::CheckExistsFill(Field& field, std::string_view table, std::string_view kind, const Variant& params,
                                 std::string_view fillFields, std::string_view checkCode) {
    Variant result;
    bool found = CheckExists(field, table, kind, result, params, checkCode);
    DataSet& dataSet = field.dataSet();
    // Fill fields are written only on a hit during an edit. An empty field clears every fill
    // field, since CheckExists passes empty text as found.
    if (!found || !dataSet.isEditing()) return found;
    std::vector<std::string> names = commaList(fillFields);
    if (field.asString().empty()) {
        for (const std::string& name : names) ForceFieldText(dataSet.findField(name), "", false);
        return found;
    }
    const Variant& answer = result.deref();
    if (!answer.isArray()) return found;
    // The i-th fill field takes the answer's i-th element from its low bound, and names beyond the
    // answer's length are left untouched.
    for (std::size_t i = 0; i < names.size(); ++i) {
        int at = answer.lowBound() + static_cast<int>(i);
        if (at > answer.highBound()) break;
        ForceFieldText(dataSet.findField(names[i]), answer[at].toString(), false);
    }
    return found;
}

bool TdmRadical::CheckExistsDefault(Field& field, std::string_view table, std::string_view kind,
                                    std::string_view fillFields, std::string_view checkCode) {
    // Null params make CheckExists look up the field's own text.
    return CheckExistsFill(field, table, kind, Variant(), fillFields, checkCode);
}

bool TdmRadical::LookupValue(Field& field, std::string_view table, Variant& result, const Variant& params,
                             std::string_view checkCode) {
    // Kind N neither throws nor shows a message.
    return CheckExists(field, table, "N", result, params, checkCode);
}

bool TdmRadical::LookupValueCounted(Field& field, std::string_view table, Variant& result, const Variant& params,
                                    std::string_view checkCode) {
    Variant answer;
    bool found = LookupValue(field, table, answer, params, checkCode);
    // The result is an array of the answer's length followed by its elements, and a non-array
    // answer gives just {0}. Example: {A, B} gives {2, A, B}.
    std::vector<Variant> counted{Variant(0)};
    const Variant& values = answer.deref();
    if (values.isArray()) {
        counted[0] = Variant(values.length());
        for (int i = values.lowBound(); i <= values.highBound(); ++i) counted.push_back(values[i]);
    }
    result = Variant::arrayOf(std::move(counted));
    return found;
}

// ------------------------------------------------------------ field kinds

bool TdmRadical::validating(const Field& field) const {
    // Validators check only during an edit and only a non-empty value, and report through
    // failWith, which throws EAbort.
    return field.dataSet().isEditing() && !field.asString().empty();
}

void TdmRadical::TimeFieldSetText(Field& sender, const std::string& text) { sender.setAsString(timeStored(text)); }

void TdmRadical::TimeFieldGetText(Field& sender, std::string& text, bool) { text = timeShown(sender.asString()); }

void TdmRadical::TimeFieldValidate(Field& sender) {
    if (validating(sender) && !timeValid(sender.asString())) failWith("E", "100187");
}

void TdmRadical::DayFieldSetText(Field& sender, const std::string& text) { sender.setAsString(twoDigitStored(text)); }

void TdmRadical::DayFieldValidate(Field& sender) {
    if (validating(sender) && !dayValid(sender.asString())) failWith("E", "000005");
}

void TdmRadical::MonthFieldSetText(Field& sender, const std::string& text) { sender.setAsString(twoDigitStored(text)); }

void TdmRadical::MonthFieldValidate(Field& sender) {
    if (validating(sender) && !monthValid(sender.asString())) failWith("E", "100002");
}

void TdmRadical::DateFieldSetText(Field& sender, const std::string& text) {
    // Date-typed fields take a date value, or null when the text gives no date above 0. Text
    // fields keep the converted eight-digit text, stored as empty when the conversion gives "0".
    if (sender.dataType() == FieldType::Date || sender.dataType() == FieldType::DateTime) {
        double date = FmtStrToDate(text, DateFormatType, DateSeparator);
        sender.setValue(date > 0 ? Variant::date(date) : Variant::null());
        return;
    }
    std::string stored = FmtStrToStr8(text, DateFormatType, DateSeparator);
    sender.setAsString(stored == "0" ? "" : stored);
}

namespace {
// The text shown for a stored date: a text field read by parse, a date
// field as it is, shown by format; a text that is no date as it stands.
template <class Parse, class Format>
std::string dateShown(const Field& field, Parse parse, Format format) {
    // A text field that parses to 0 is shown raw, so a value that is no date stays visible.
    if (field.isNull()) return {};
    double value = field.isText() ? parse(field.asString()) : field.value().toDouble();
    if (field.isText() && value == 0) return field.asString();
    return format(value);
}
}  // namespace

void TdmRadical::DateFieldGetText(Field& sender, std::string& text, bool) {
    text = dateShown(
        sender, [](const std::string& t) { return Str8ToDate(t); },
        [this](double d) { return DateToFmtStr(DateFormatType, DateSeparator, d); });
}

void TdmRadical::DateFieldValidate(Field& sender) {
    if (!validating(sender)) return;
    std::string stored = sender.asString();
    if (!sender.isText()) {
        // A date-typed value is rebuilt as eight-digit text, so both kinds are checked by
        // IsValidDateStr.
        CalendarDate d = decodeDate(sender.value().toDouble());
        stored = IntToZeroStr(4, d.year) + IntToZeroStr(2, d.month) + IntToZeroStr(2, d.day);
    }
    if (!IsValidDateStr(stored)) failWith("E", "000005");
}

void TdmRadical::MDFieldSetText(Field& sender, const std::string& text) {
    sender.setAsString(monthDayStored(dateFormat(), text));
}

void TdmRadical::MDFieldGetText(Field& sender, std::string& text, bool) {
    text = monthDayShown(dateFormat(), sender.asString());
}

void TdmRadical::MDFieldValidate(Field& sender) {
    if (validating(sender) && !monthDayValid(sender.asString(), currentYear())) failWith("E", "000005");
}

void TdmRadical::YMFieldSetText(Field& sender, const std::string& text) {
    sender.setAsString(yearMonthStored(dateFormat(), text));
}

void TdmRadical::YMFieldGetText(Field& sender, std::string& text, bool) {
    text = yearMonthShown(dateFormat(), sender.asString());
}

void TdmRadical::YMFieldValidate(Field& sender) {
    if (!validating(sender)) return;
    // Each bad case throws inside failWith, so no case runs into the next.
    switch (yearMonthCheck(sender.asString())) {
        case YearMonthCheck::badYear:
            failWith("E", "200820");
        case YearMonthCheck::badMonth:
            failWith("E", "100002");
        case YearMonthCheck::ok:
            break;
    }
}

void TdmRadical::YearFieldSetText(Field& sender, const std::string& text) {
    sender.setAsString(yearStored(dateFormat(), text));
}

void TdmRadical::YearFieldGetText(Field& sender, std::string& text, bool) {
    text = yearShown(dateFormat(), sender.asString());
}

void TdmRadical::PercentFieldSetText(Field& sender, const std::string& text) { sender.setAsFloat(percentStored(text)); }

void TdmRadical::PercentFieldGetText(Field& sender, std::string& text, bool) {
    text = sender.isNull() ? std::string() : percentShown(numberOf(sender));
}

void TdmRadical::SecondFldSetText(Field& sender, const std::string& text) {
    std::optional<std::int64_t> seconds = secondsStored(text);
    // A text that is not a duration raises message 100187 before anything is stored.
    if (!seconds) failWith("E", "100187");
    sender.setAsInteger(*seconds);
}

void TdmRadical::SecondFldGetText(Field& sender, std::string& text, bool) {
    text = sender.isNull() ? std::string() : secondsShown(sender.asInteger());
}

namespace {
// An audit date-time text: "YYYYMMDDhhnnsszzz", or "YYYYMMDD hh:nn:ss" as
// the server stamps it; 0 when it is neither.
double auditDateTime(const std::string& text) {
    // A 17-character text with a blank at index 8 and colons at 11 and 14 is rebuilt as the date
    // digits, hh, nn, ss and "000", giving 17 characters without separators.
    if (text.size() == 17 && text[8] == ' ' && text[11] == ':' && text[14] == ':')
        return Str17ToDateTime(text.substr(0, 8) + text.substr(9, 2) + text.substr(12, 2) + text.substr(15, 2) + "000");
    return Str17ToDateTime(text);
}
}  // namespace

void TdmRadical::DateTimeFieldGetText(Field& sender, std::string& text, bool) {
    text = dateShown(sender, auditDateTime,
                     [this](double d) { return DateTimeToFmtStr(DateFormatType, DateSeparator, d); });
}

void TdmRadical::DOGetText(Field& sender, std::string& text, bool) { text = toUI(sender.asString()); }

void TdmRadical::DOSetText(Field& sender, const std::string& text) { sender.setAsString(fromUI(text)); }

// ------------------------------------------------------------- typed codes

void TdmRadical::typedCodeSetText(Field& field, const std::string& text, std::string_view setting,
                                  std::string_view table, std::string_view kind, const Variant& params,
                                  bool otherLooksUp) {
    // The typed text is converted from UI text, and an empty one clears the field. Setting 1
    // stores the text unchecked, 2 looks up with the next kind, and 3 (or any other value when
    // otherLooksUp) looks up with kind; otherwise the field stays unchanged.
    std::string typed = fromUI(text);
    if (typed.empty()) {
        field.setAsString("");
        return;
    }
    std::string mode = TrimStr(sysValue(setting));
    if (mode == "1") {
        field.setAsString(typed);
        return;
    }
    std::string lookupKind;
    if (mode == "2") lookupKind = nextKind(kind);
    else if (mode == "3" || otherLooksUp) lookupKind = std::string(kind);
    else return;  // nothing is stored
    std::vector<Variant> values;
    for (const Variant& v : elementsOf(params)) values.emplace_back(fromUI(v.toString()));
    Variant rows;
    if (Brokers) Brokers->LookupData(table, lookupKind, rows, true, false, "", Variant::arrayOf(std::move(values)));
    const Variant& chosen = rows.deref();
    // The first column of the first returned row becomes the code; with no rows or no broker the
    // typed text is stored. Focus then goes back to the field's control.
    std::string code = typed;
    if (chosen.isArray() && chosen.length() > 0) {
        const Variant& first = chosen[chosen.lowBound()].deref();
        if (first.isArray() && first.length() > 0) code = first[first.lowBound()].toString();
    }
    field.setAsString(code);
    if (DataModuleOwner* form = ownerForm()) form->focusFieldControl(field);
}

namespace {
// Params as given, or the typed text when none (or a blank one) is given.
Variant paramsOrTyped(const Variant& params, const std::string& typed) {
    // A non-empty array is kept, and null, empty or blank params give {typed}. Any other single
    // value is kept and later split by elementsOf into one element.
    const Variant& p = params.deref();
    if (p.isArray() && p.length() > 0) return p;
    if (p.isNullOrEmpty() || TrimStr(p.toString()).empty()) return Variant::arrayOf({typed});
    return p;
}
}  // namespace

void TdmRadical::BarCodeFieldSetText(Field& field, const std::string& text, const Variant& params,
                                     std::string_view kind, std::string_view table) {
    // Bar codes look up only when the setting is 2 or 3. Costs, customers and providers pass
    // otherLooksUp, so they look up for every setting except 1.
    typedCodeSetText(field, text, "SYS053", table, kind, paramsOrTyped(params, fromUI(text)), false);
}

void TdmRadical::CostFieldSetText(Field& field, const std::string& text, const Variant& params, std::string_view kind,
                                  std::string_view table) {
    typedCodeSetText(field, text, "SYS056", table, kind, paramsOrTyped(params, fromUI(text)), true);
}

void TdmRadical::CustomerFieldSetText(Field& field, const std::string& text) {
    // "62" when the setting is 2, else "61".
    typedCodeSetText(field, text, "SYS054", "COPMA", "61", Variant::arrayOf({fromUI(text)}), true);
}

void TdmRadical::ProviderFieldSetText(Field& field, const std::string& text, std::string_view kind) {
    typedCodeSetText(field, text, "SYS055", "PURMA", kind, Variant::arrayOf({fromUI(text)}), true);
}

// ------------------------------------------------------- handlers by name

MethodRef TdmRadical::FieldHandler(std::string_view name) {
    using SetText = void (TdmRadical::*)(Field&, const std::string&);
    using GetText = void (TdmRadical::*)(Field&, std::string&, bool);
    using Validate = void (TdmRadical::*)(Field&);
    // There is one table per handler signature, and the first name match, ignoring ASCII case,
    // wins. The wrapping lambda captures this, so the module has to outlive any field holding the
    // handler. An unknown name gives an empty MethodRef.
    static const std::pair<const char*, SetText> setTexts[] = {
        {"TimeFieldSetText", &TdmRadical::TimeFieldSetText},
        {"DayFieldSetText", &TdmRadical::DayFieldSetText},
        {"MonthFieldSetText", &TdmRadical::MonthFieldSetText},
        {"DateFieldSetText", &TdmRadical::DateFieldSetText},
        {"MDFieldSetText", &TdmRadical::MDFieldSetText},
        {"YMFieldSetText", &TdmRadical::YMFieldSetText},
        {"YearFieldSetText", &TdmRadical::YearFieldSetText},
        {"PercentFieldSetText", &TdmRadical::PercentFieldSetText},
        {"SecondFldSetText", &TdmRadical::SecondFldSetText},
        {"DOSetText", &TdmRadical::DOSetText}};
    static const std::pair<const char*, GetText> getTexts[] = {
        {"TimeFieldGetText", &TdmRadical::TimeFieldGetText},
        {"DateFieldGetText", &TdmRadical::DateFieldGetText},
        {"MDFieldGetText", &TdmRadical::MDFieldGetText},
        {"YMFieldGetText", &TdmRadical::YMFieldGetText},
        {"YearFieldGetText", &TdmRadical::YearFieldGetText},
        {"PercentFieldGetText", &TdmRadical::PercentFieldGetText},
        {"SecondFldGetText", &TdmRadical::SecondFldGetText},
        {"DateTimeFieldGetText", &TdmRadical::DateTimeFieldGetText},
        {"DOGetText", &TdmRadical::DOGetText}};
    static const std::pair<const char*, Validate> validates[] = {
        {"TimeFieldValidate", &TdmRadical::TimeFieldValidate},   {"DayFieldValidate", &TdmRadical::DayFieldValidate},
        {"MonthFieldValidate", &TdmRadical::MonthFieldValidate}, {"DateFieldValidate", &TdmRadical::DateFieldValidate},
        {"MDFieldValidate", &TdmRadical::MDFieldValidate},       {"YMFieldValidate", &TdmRadical::YMFieldValidate}};
    for (const auto& [handler, member] : setTexts)
        if (equalsIgnoringAsciiCase(name, handler))
            return MethodRef::of<void(Field&, const std::string&)>(
                [this, member](Field& f, const std::string& t) { (this->*member)(f, t); });
    for (const auto& [handler, member] : getTexts)
        if (equalsIgnoringAsciiCase(name, handler))
            return MethodRef::of<void(Field&, std::string&, bool)>(
                [this, member](Field& f, std::string& t, bool d) { (this->*member)(f, t, d); });
    for (const auto& [handler, member] : validates)
        if (equalsIgnoringAsciiCase(name, handler))
            return MethodRef::of<void(Field&)>([this, member](Field& f) { (this->*member)(f); });
    return {};
}

bool TdmRadical::BindFieldHandler(Field& field, std::string_view handlerName) {
    MethodRef handler = FieldHandler(handlerName);
    if (!handler) return false;
    // OnSetText, OnGetText and OnValidate are tried in that order, and the first assign that
    // returns true stops the rest.
    return field.OnSetText.assign(handler) || field.OnGetText.assign(handler) || field.OnValidate.assign(handler);
}

}  // namespace corvane::data
