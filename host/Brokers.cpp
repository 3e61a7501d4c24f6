/*
 * Connects a form to the host's services, held as dispatch Variants, and wraps the calls so that a
 * missing service gives an empty or false result instead of a call. HostObject must be set first:
 * ConnectServices fetches the validator, lookup window and gateway from it as ServiceMask selects,
 * then loads the program's name and flags through CheckValue, and LoadSysInfo fills SysInfo from
 * the gateway. Messages take the text from the host, convert and pad it by the owner's code-page
 * settings and show it through the owner's dialog service. Owner calls go to the given BrokerOwner
 * or, without one, to defaultOwner_.
 */
#include "host/Brokers.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "config/LibStrs.h"
#include "host/HostContract.h"
#include "host/MessageFormat.h"
#include "lang/LanguageConvert.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

namespace corvane::host {

using config::ButtonCaption;
using config::CutToken;
using config::QuotedStr;
using config::TrimStr;
using config::WriteAlertLog;

namespace {

constexpr const char* kLogSource = "Brokers";

// The button names a caller's DefaultButton indexes, in MsgDlgBtn order.
constexpr std::array<const char*, 11> kButtonNames = {"Yes",    "No",  "OK",      "Cancel",   "Abort", "Retry",
                                                      "Ignore", "All", "NoToAll", "YesToAll", "Help"};

// The dialog kind and button bit mask that a one-letter message type asks for.
struct DialogShape {
    ui::MsgDlgType kind;
    unsigned buttons;
};

// For example "D" gives a warning with Yes, No and Cancel; "T" is an error that adds YesToAll; any
// unlisted letter gives a custom dialog with OK only.
DialogShape dialogShapeOf(std::string_view type) {
    using namespace ui;
    if (type == "C") return {MsgDlgType::Warning, mbOK | mbCancel};
    if (type == "D") return {MsgDlgType::Warning, mbYes | mbNo | mbCancel};
    if (type == "E") return {MsgDlgType::Error, mbOK};
    if (type == "I") return {MsgDlgType::Information, mbOK};
    if (type == "Q") return {MsgDlgType::Confirmation, mbOK | mbCancel};
    if (type == "T") return {MsgDlgType::Error, mbYes | mbNo | mbCancel | mbYesToAll};
    if (type == "W") return {MsgDlgType::Warning, mbOK | mbCancel};
    return {MsgDlgType::Custom, mbOK};
}

// Matches only a single bit: bit i names kButtonNames[i], so 1 << 3 gives "Cancel", while zero or
// a mask of several buttons gives "".
const char* buttonName(ui::MsgDlgBtn button) {
    for (std::size_t i = 0; i < kButtonNames.size(); ++i)
        if (button == (1u << i)) return kButtonNames[i];
    return "";
}

// The bell goes out only when stderr is a terminal, so redirected logs get no control character.
void defaultBeep() {
    if (isatty(STDERR_FILENO)) std::fputc('\a', stderr);
}

// True only for a non-null dispatch after dereferencing; the service methods below test it before
// each call.
bool isDispatch(const Variant& value) {
    return value.deref().type() == VarType::Dispatch && value.deref().asDispatch() != nullptr;
}

// Element index of a one-dimensional array, or nullptr when out of range.
const Variant* element(const Variant& array, int index) {
    // The index counts from the array's lower bound, so in an array bounded 1..10 index 7 reads
    // position 8.
    const Variant& a = array.deref();
    if (!a.isArray() || a.dimCount() != 1) return nullptr;
    int at = a.lowBound() + index;
    if (at > a.highBound()) return nullptr;
    return &a[at];
}

}  // namespace

// One hook shared by every broker; it can be replaced or emptied, and ConnectServices tests it
// before calling.
std::function<void()>& TBrokers::beepHook() {
    static std::function<void()> hook = defaultBeep;
    return hook;
}

// Statuses -1 to -7 map to templates whose %s takes the program name; any other status gives empty
// text.
std::string execProgramStatusText(std::int64_t status) {
    switch (status) {
        case -1:
            return "[%s]作业程序文档不存在!";
        case -2:
            return "[%s]作业程序文档装入失败!";
        case -3:
            return "[%s]作业程序启动时无法录入公用元件!";
        case -4:
            return "[%s]作业程序启动时取作业权限错误!";
        case -5:
            return "[%s]作业程序无运行作业权限!";
        case -6:
            return "[%s]作业程序起始化错误!";
        case -7:
            return "[%s]作业程序发生不可预知的错误!";
        default:
            return {};
    }
}

// owner_ is never null, so the owner calls below need no check.
TBrokers::TBrokers(BrokerOwner* owner) : owner_(owner ? owner : &defaultOwner_) {}

// Releases the four service references in the destructor body, before the members themselves are
// destroyed.
TBrokers::~TBrokers() {
    HostObject = Variant();
    Validator = Variant();
    LookupWindow = Variant();
    Gateway = Variant();
}

// Used as the parent window handle in the lookup, phrase, calculator and program calls.
std::int64_t TBrokers::formHandle() const { return owner_->windowHandle(); }

// ----------------------------------------------------------------- settings

void TBrokers::SetSysValue(std::string_view name, std::string_view value) {
    // An empty name is ignored, and GetSysValue answers it with empty text.
    if (!name.empty()) SysInfo.setValue(name, value);
}

std::string TBrokers::GetSysValue(std::string_view name) const {
    return name.empty() ? std::string() : SysInfo.value(name);
}

// Trimmed MAX_RECORD from ServerData, clamped to 0..40: "55" gives 40, "-3" gives 0, while "",
// "12x" or a number too big for long long gives 0.
int TBrokers::MaxRecord() const {
    std::string text = TrimStr(ServerData.value("MAX_RECORD"));
    if (text.empty()) return 0;
    std::size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(text, &used);
    } catch (...) {
        return 0;
    }
    if (used != text.size()) return 0;
    return static_cast<int>(std::clamp<long long>(value, 0, 40));
}

// ----------------------------------------------------------------- start-up

bool TBrokers::ConnectServices() {
    // Without a host object nothing is fetched.
    if (!isDispatch(HostObject)) return false;
    try {
        host::HostObject host(HostObject);
        // Only services selected in ServiceMask and still empty are fetched, so a repeated call
        // keeps the ones already set.
        if ((ServiceMask & svValidator) && Validator.isEmpty()) Validator = host.comValidator();
        if ((ServiceMask & svLookupWindow) && LookupWindow.isEmpty()) LookupWindow = host.comF2Window();
        if ((ServiceMask & svGateway) && Gateway.isEmpty()) Gateway = host.comCounter();
        // Runs inside the try, so the exception it throws for a short answer is logged here, beeps
        // three times and makes the result false.
        LoadProgramInfo();
        return true;
    } catch (const std::exception& error) {
        WriteAlertLog(kLogSource,
                      "ConnectServices failed (" + std::string(exceptionClassName(error)) + "): " + error.what());
        for (int i = 0; i < 3; ++i)
            if (beepHook()) beepHook()();
        return false;
    }
}

void TBrokers::LoadProgramInfo() {
    // Cleared first so that a failed check leaves no earlier name behind.
    ProgramName.clear();
    Variant info;
    if (!CheckValue("ADMMB", "06", info, Variant::arrayOf({ProgramId, CompanyDb}))) return;
    const Variant& list = info.deref();
    if (!list.isArray() || list.dimCount() != 1 || list.length() == 0) return;
    // Elements 0, 1 and 7 are read; a shorter answer is the validator's fault.
    if (!element(list, 7))
        throw EVariantBadIndexError("program information of " + ProgramId + " has " + std::to_string(list.length()) +
                                    " elements, 8 expected");
    ProgramName = element(list, 0)->toString();
    ReportProgramId = element(list, 1)->toString();
    // True only for the exact text "Y".
    ProgramFlag = element(list, 7)->toString() == "Y";
    // Element 9 is optional; when present and the interface code page is "437" it replaces the
    // name from element 0.
    if (const Variant* english = element(list, 9); english && owner_->uiCodePage() == "437")
        ProgramName = english->toString();
}

// Row lowBound(1) holds the names and the next row the values, one setting per column; a 2 x 3
// answer stores three settings. False only without a gateway or without an array; an array of
// another shape is logged, stores nothing and still gives true.
bool TBrokers::LoadSysInfo() {
    if (!isDispatch(Gateway)) return false;
    Variant settings = GatewayService(Gateway).getSysInfo(CompanyId);
    const Variant& table = settings.deref();
    if (!table.isArray()) return false;
    if (table.dimCount() != 2 || table.length(1) < 2) {
        WriteAlertLog(kLogSource, "GetSysInfo answered an array that is not 2 x n");
        return true;
    }
    int names = table.lowBound(1);
    for (int i = table.lowBound(2); i <= table.highBound(2); ++i)
        SetSysValue(table.at(names, i).toString(), table.at(names + 1, i).toString());
    return true;
}

// ----------------------------------------------------------------- messages

std::string TBrokers::GetMessageText(std::string_view type, std::string_view code) {
    // Without a host object the text is empty, and ShowMsg still shows a dialog.
    if (!isDispatch(HostObject)) return {};
    return host::HostObject(HostObject).getMessage(type, code);
}

namespace {

// A text for an interface of the conversion mode: BIG5 to GB in mode 1,
// GB to BIG5 in mode 2, as it is otherwise.
std::string convertedForMode(int mode, const std::string& text) {
    // Modes 0, 3, 4 and any other leave the text as it is.
    switch (mode) {
        case 1:
            return lang::Big5ToGBStr(text);
        case 2:
            return lang::GBToBig5Str(text);
        default:
            return text;
    }
}

}  // namespace

// Defined here so that the owner's toUI and the broker's convertForUI share one conversion.
std::string BrokerOwner::toUI(const std::string& text) const { return convertedForMode(uiConvertMode(), text); }

std::string TBrokers::convertForUI(const std::string& text) const {
    return convertedForMode(owner_->uiConvertMode(), text);
}

// Type "T" shows the text of the matching "E" message plus a question line. The codePage argument
// is not read. The answer is the dialog's result, or mrNone when no dialog service exists, in
// which case the text is logged.
int TBrokers::ShowMsg(std::string_view type, std::string_view code, int defaultButton, bool abortOnCancel,
                      int /*codePage*/, const std::vector<Variant>& args) {
    std::string text = GetMessageText(type == "T" ? "E" : type, code);
    text = convertForUI(text);
    // Code page "950" on either side appends four spaces before the arguments are filled in.
    if (owner_->uiCodePage() == "950" || owner_->sysCodePage() == "950") text += "    ";
    text = formatMessage(text + " ", args);
    if (type == "T") text += "\r\n" + convertForUI("是否继续?");

    DialogShape shape = dialogShapeOf(type);
    ui::MessageDialogRequest request;
    request.type = shape.kind;
    request.buttons = shape.buttons;
    request.caption = owner_->caption();
    request.messageType = std::string(type);
    request.messageCode = std::string(code);
    // More padding whenever a conversion is active or the system code page is not "936".
    if (owner_->uiConvertMode() != 0 || owner_->sysCodePage() != "936") text += "      ";
    request.text = text;
    // Captions follow the dialog's button order; under code page "437" the loop stops at once and
    // no caption is set.
    for (ui::MsgDlgBtn button : ui::buttonsInOrder(shape.buttons)) {
        if (owner_->uiCodePage() == "437") break;
        std::string caption = ButtonCaption(buttonName(button));
        if (owner_->uiConvertMode() == 2) caption = lang::GBToBig5Str(caption);
        request.buttonCaptions.emplace_back(button, caption);
    }
    // The default button is the one named by the caller's index; a dialog
    // without that button has none.
    request.defaultButton = static_cast<ui::MsgDlgBtn>(0);
    // The index is a bit in kButtonNames order: 3 names Cancel, but for type "I", which has only
    // OK, it leaves no default button.
    if (defaultButton >= 0 && defaultButton < static_cast<int>(kButtonNames.size()) &&
        (shape.buttons & (1u << defaultButton)))
        request.defaultButton = static_cast<ui::MsgDlgBtn>(1u << defaultButton);
    int mode = owner_->uiConvertMode();
    // Charset 136 for modes 2 and 3, 134 for every other mode.
    request.fontCharset = (mode == 2 || mode == 3) ? 136 : 134;

    int answer = ui::mrNone;
    if (ui::DialogService* dialogs = owner_->dialogService()) {
        answer = dialogs->messageDialog(request);
    } else {
        WriteAlertLog(kLogSource, "no dialog service for message " + std::string(type) + " " + std::string(code) +
                                      ": " + request.text);
    }
    // Called even when no dialog could be shown.
    owner_->afterMessageDialog();
    // Only a "W" message throws on a non-OK answer; other types return the answer even when
    // abortOnCancel is set.
    if (type == "W" && answer != ui::mrOk && abortOnCancel) throw EAbort();
    return answer;
}

// ----------------------------------------------------------------- services

void TBrokers::CallService(std::string_view name, const Variant& params, Variant& result) {
    // Without a gateway the result is emptied instead of keeping the caller's old value.
    if (!isDispatch(Gateway)) {
        result = Variant();
        return;
    }
    result = GatewayService(Gateway).getCounter(name, params, CompanyId, CompanyDb);
}

// Passes ServerData's BaseLimited to the validator before each call.
void TBrokers::passBaseLimited() {
    try {
        ValidatorService(Validator).setBaseLimited(ServerData.value("BaseLimited"));
    } catch (const std::exception&) {
        // A validator without the property checks without the permission.
    }
}

// "CheckValue" selects checkValue and any other name queryData. No validator gives false without a
// log; a thrown exception is logged and gives false.
bool TBrokers::callValidator(const char* member, std::string_view table, std::string_view checkCode, Variant& result,
                             const Variant& params) {
    if (!isDispatch(Validator)) return false;
    passBaseLimited();
    try {
        ValidatorService validator(Validator);
        return std::string_view(member) == "CheckValue"
                   ? validator.checkValue(table, checkCode, CompanyDb, params, result)
                   : validator.queryData(table, checkCode, CompanyDb, params, result);
    } catch (const std::exception& error) {
        WriteAlertLog(kLogSource, std::string(member) + " " + std::string(table) + "/" + std::string(checkCode) +
                                      " failed: " + error.what());
        return false;
    }
}

bool TBrokers::CheckValue(std::string_view table, std::string_view checkCode, Variant& result, const Variant& params) {
    return callValidator("CheckValue", table, checkCode, result, params);
}

bool TBrokers::QueryData(std::string_view table, std::string_view checkCode, Variant& result, const Variant& params) {
    return callValidator("QueryData", table, checkCode, result, params);
}

void TBrokers::QueryMaxSeq(const FieldTextReader& dataSet, std::string_view table, std::string& seq,
                           std::string_view dateText, std::string_view keyFields) {
    // Stays "unKnow" unless the validator answers true, including when no validator is connected.
    seq = "unKnow";
    try {
        // One value per comma of the list, then one empty element.
        std::vector<Variant> values;
        std::string fields(keyFields);
        auto commas = std::count(keyFields.begin(), keyFields.end(), ',');
        // CutToken consumes the list, one value per comma: "A,B,C" reads A and B, and with the
        // empty element below sends three values. Without a reader each value is "".
        for (long i = 0; i < commas; ++i) values.emplace_back(dataSet ? dataSet(CutToken(fields, ",")) : "");
        values.emplace_back("");
        if (!isDispatch(Validator)) return;
        passBaseLimited();
        Variant result;
        if (ValidatorService(Validator).queryMaxSeq(table, keyFields, Variant::arrayOf(std::move(values)), dateText,
                                                    ProgramId, CompanyDb, result))
            seq = result.toString();
    } catch (const std::exception& error) {
        WriteAlertLog(kLogSource, "QueryMaxSeq " + std::string(table) + " failed: " + error.what());
        seq = "unKnow";
    }
}

void TBrokers::LookupData(std::string_view table, std::string_view kind, Variant& rows, bool flagB, bool flagA,
                          std::string_view initialText, const Variant& params) {
    // State 1 hands the lookup's parameters to the owner and returns no rows; state 2 returns the
    // rows the owner holds; only state 0 opens the lookup window.
    switch (owner_->f2State()) {
        case 1:
            // A lookup control collects the parameters it opens its own window with.
            owner_->setLookupOpenParams(Variant::arrayOf({table, kind, params, 1, initialText, CompanyDb, Variant(), "",
                                                          "", "", ServerData.value("BaseLimited"), "", "", "9"}));
            rows = Variant();
            return;
        case 2:
            rows = owner_->returnedRows();
            return;
        default:
            break;
    }
    rows = Variant();
    if (!isDispatch(LookupWindow)) return;
    // Position 10 is left unset; flagA goes to position 3 and flagB to position 9, opposite to
    // their parameter order.
    Variant request = Variant::array(0, LookupWindowService::kRequestSize - 1);
    request.at(0) = table;
    request.at(1) = kind;
    request.at(2) = params;
    request.at(3) = flagA;
    request.at(4) = initialText;
    request.at(5) = CompanyId;
    request.at(6) = CompanyDb;
    request.at(7) = formHandle();
    request.at(8) = 1;
    request.at(9) = flagB;
    request.at(11) = "";
    request.at(12) = "";
    request.at(13) = "";
    request.at(14) = ServerData.value("BaseLimited");
    // Rights elements 33 or 35 set position 15, and 32 or 34 set position 16.
    request.at(15) = owner_->hasRight(33) || owner_->hasRight(35);
    request.at(16) = owner_->hasRight(32) || owner_->hasRight(34);
    request.at(17) = HostObject;
    request.at(18) = UserId;
    rows = LookupWindowService(LookupWindow).f2GetData(request);
}

std::string TBrokers::GetPhrase(std::string_view initialText) {
    if (!isDispatch(LookupWindow)) return {};
    std::string text(initialText);
    // A negative status gives empty text; otherwise the text as edited by the phrase window.
    if (LookupWindowService(LookupWindow).getPhrase2(UserId, CompanyId, formHandle(), text) < 0) return {};
    return text;
}

std::string TBrokers::GetCalcValue(std::string_view expression) {
    if (!isDispatch(LookupWindow)) return {};
    try {
        // On failure an "E" message is shown; the abort flag has no effect for that type, so the
        // call returns empty text.
        return LookupWindowService(LookupWindow).getCalcValue(expression, formHandle()).toString();
    } catch (const std::exception&) {
        ShowMsg("E", "000032", 2, true, 936, {owner_->toUI("请更新F2WindowC.dll")});
        return {};
    }
}

void TBrokers::ShowCharacters(const Variant& kind, const Variant& flag, Variant& result, std::int64_t window,
                              std::string_view user, std::string_view company) {
    if (!isDispatch(LookupWindow)) {
        result = Variant();
        return;
    }
    // A zero window falls back to the form's handle, and an empty user or company to the broker's
    // own.
    std::int64_t handle = window != 0 ? window : formHandle();
    result =
        LookupWindowService(LookupWindow)
            .showCharaters(user.empty() ? std::string_view(UserId) : user,
                           company.empty() ? std::string_view(CompanyId) : company, kind, flag, std::to_string(handle));
}

std::int64_t TBrokers::ExecProgram(std::string_view programId, const Variant& param, bool showErrors, Variant& result,
                                   const Variant& options) {
    // Without a host object the status is -1, and no message is shown even when showErrors is set.
    if (!isDispatch(HostObject)) return -1;
    Variant caller = Variant::arrayOf({UserId, CompanyId, programId, formHandle()});
    result = Variant();
    // A null or empty options argument is replaced by the array {0, 4, empty}.
    Variant effectiveOptions = options.deref().isNullOrEmpty() ? Variant::arrayOf({0, 4, Variant()}) : options;
    std::int64_t status = host::HostObject(HostObject).execWork(caller, param, effectiveOptions, result);
    // Statuses without a template still show an "E" message with empty text as its argument.
    if (showErrors && status < 0) {
        std::string text = execProgramStatusText(status);
        if (!text.empty()) text = formatMessage(convertForUI(text), {convertForUI(GetProgramName(programId))});
        ShowMsg("E", "000032", 2, true, 936, {text});
    }
    return status;
}

// Looks the id up in ADMMB through the gateway; column 0 of the first row, or column 1 under code
// page "437", is the name. Without a gateway or a matching row the id itself is returned.
std::string TBrokers::GetProgramName(std::string_view programId) {
    std::string name(programId);
    Variant rows;
    CallService("SimpleSQL",
                Variant::arrayOf({"SELECT MB002,MB011,MB012,MB013 FROM ADMMB WHERE MB001=" + QuotedStr(programId),
                                  "MB002,MB011,MB012,MB013", CompanyDb, "N"}),
                rows);
    const Variant* first = element(rows, 0);
    if (!first) return name;
    const Variant* value = element(*first, owner_->uiCodePage() != "437" ? 0 : 1);
    return value ? value->toString() : name;
}

}  // namespace corvane::host
