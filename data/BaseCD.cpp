/*
 * TdmBase is a data module around the master data set cdsMain and the colour data set
 * cdsMainColor, whose record events it routes to its own handlers. After the server connection it
 * reads the main table, key and select texts from the login data and opens both data sets. Numeric
 * fields get display and edit formats and text handlers from three digit sources, tried in this
 * order: system quantity fields, registered digit classes, and currency fields whose digit counts
 * are read from the server and cached. It also asks the application server which rows of a data
 * set pass the base-data permissions, and lists the refused keys.
 */
#include "data/BaseCD.h"

#include <charconv>
#include <optional>
#include <set>

#include <pugixml.hpp>

#include "config/IniFile.h"
#include "config/LibStrs.h"
#include "controls/LibVCLs.h"
#include "data/DataSetHelpers.h"
#include "data/KeyCondition.h"
#include "data/NumberPatterns.h"
#include "data/SelectParsing.h"
#include "host/Brokers.h"
#include "host/HostContract.h"
#include "platform/core/AsciiText.h"
#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/db/GbkText.h"
#include "platform/db/NumberFormat.h"

namespace corvane::data {

using db::Bookmark;
using db::ClientDataSet;
using db::DataSet;
using db::DataSource;
using db::Field;
using db::FormatFloat;

using component::Component;
using component::MethodRef;

using controls::dataSetEventNames;
using controls::ScopedNamedEvents;

using config::CompareFloat;
using config::GetToken;
using config::IsLocalHost;
using config::parseIntegerText;
using config::QuotedStr;
using config::ReplaceStr;
using config::RoundFloat;
using config::TokenCount;
using config::TrimStr;
using config::WriteAlertLog;

namespace {

// Packet size of both data sets until AfterServerConnect applies a positive MaxRecord.
constexpr int kDefaultPacketRecords = 20;
// Prefixes of the alert log entries written when the permission call fails or its answer cannot be
// read.
constexpr const char* kLimitCallFailed = "BaseCD-876(对单身或子单身加基础数据权限时出错):";
constexpr const char* kLimitAnswerFailed = "BaseCD-876(解读对单身或子单身加基础数据权限的结果时出错):";
constexpr const char* kLogSource = "Class BaseCD-302";
// At most this many refused keys are listed; one more refused row adds ";..." instead of its key.
constexpr int kMaxRefusedKeysListed = 4;

// Indexed by digit type 0 to 3: the order of TCurrencySetting::digits and the suffix after "||" in
// CurrencyFieldRegistry keys.
const char* const kDigitTypeNames[] = {"cdtPrice", "cdtMoney", "cdtUnitCost", "cdtCostsAmount"};

// True only when the dereferenced variant holds a non-null dispatch interface; every call to
// AppServer is gated on this.
bool isDispatch(const Variant& value) {
    const Variant& v = value.deref();
    return v.type() == VarType::Dispatch && v.asDispatch() != nullptr;
}

// The value a typed number text stands for; 0 for anything unreadable.
double typedNumber(std::string_view text) {
    // Commas are dropped after trimming and a leading '+' is skipped, and from_chars must consume
    // the whole rest. So " 1,234.5 " gives 1234.5, while "12abc", "+" and "" give 0.
    std::string t = ReplaceStr(TrimStr(text), ",", "", true);
    if (t.empty()) return 0;
    double value = 0;
    const char* begin = t.data();
    if (*begin == '+') ++begin;
    auto [end, error] = std::from_chars(begin, t.data() + t.size(), value);
    if (error != std::errc() || end != t.data() + t.size()) return 0;
    return value;
}

// "precision.scale" of a FieldPrecisions entry.
bool precisionOf(const std::string& entry, int& precision, int& scale) {
    long long p = 0, s = 0;
    // Both tokens must parse, or false is returned and the outputs are left as they were. "18.6"
    // gives precision 18 and scale 6.
    if (!parseIntegerText(GetToken(entry, ".", 1), p) || !parseIntegerText(GetToken(entry, ".", 2), s)) return false;
    precision = static_cast<int>(p);
    scale = static_cast<int>(s);
    return true;
}

// A field's text right-padded with blanks to its size, as key texts are built.
std::string paddedKeyText(const Field& field) {
    std::string text = field.asString();
    // Only text fields are padded: a size-10 field holding "AB" gives "AB" plus eight blanks.
    // Other fields keep their plain text.
    int width = field.isText() ? field.size() : 0;
    if (static_cast<int>(text.size()) < width) text.append(static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

// Drops everything up to the first dot, then trims: "T.KEY1 " gives "KEY1".
std::string withoutTable(const std::string& name) {
    std::size_t dot = name.find('.');
    return TrimStr(dot == std::string::npos ? name : name.substr(dot + 1));
}

// A wide-string answer is converted from UTF-16; any other variant is read as GBK text.
std::string utf8OfXml(const Variant& answer) {
    const Variant& v = answer.deref();
    if (v.type() == VarType::WideString) return utf16ToUtf8(v.asWide());
    return gbkToUtf8(v.toString());
}

}  // namespace

// Any type outside 0 to 3 gives an empty name.
const char* currencyDigitTypeName(int type) { return type >= 0 && type < 4 ? kDigitTypeNames[type] : ""; }

CORVANE_DEFINE_CLASS(TdmBase, "TdmBase", TdmRadical, (void)p)

TdmBase::TdmBase()
    : cdsMain(create<ClientDataSet>("cdsMain")),
      dsMain(create<DataSource>("dsMain")),
      cdsMainColor(create<ClientDataSet>("cdsMainColor")),
      dsMainColor(create<DataSource>("dsMainColor")) {
    setName("dmBase");
    cdsMain.setFetchOnDemand(false);
    cdsMain.setPacketRecords(kDefaultPacketRecords);
    cdsMain.setValidateWithMask(true);
    dsMain.setDataSet(&cdsMain);
    cdsMainColor.setFetchOnDemand(false);
    cdsMainColor.setPacketRecords(kDefaultPacketRecords);
    // The handlers capture this, so they run against the module that owns cdsMain.
    cdsMain.BeforeOpen = [this](DataSet& ds) { cdsMainBeforeOpen(ds); };
    cdsMain.AfterOpen = [this](DataSet& ds) { cdsMainAfterOpen(ds); };
    cdsMain.AfterEdit = [this](DataSet& ds) { cdsMainAfterEdit(ds); };
    cdsMain.BeforePost = [this](DataSet& ds) { cdsMainBeforePost(ds); };
    cdsMain.BeforeScroll = [this](DataSet& ds) { cdsMainBeforeScroll(ds); };
    cdsMain.AfterScroll = [this](DataSet& ds) { cdsMainAfterScroll(ds); };
    cdsMain.OnNewRecord = [this](DataSet& ds) { cdsMainNewRecord(ds); };
}

TdmBase::~TdmBase() { destroyOwned(); }

void TdmBase::beforeDestruction() {
    // Every owned data set is closed. A close that throws is logged and the walk goes on, so the
    // rest still close before the connections and the base class's teardown.
    for (int i = 0; i < componentCount(); ++i) {
        Component* c = component(i);
        if (!c->isA("TDataSet")) continue;
        try {
            static_cast<DataSet*>(c)->close();
        } catch (const std::exception& error) {
            WriteAlertLog(kLogSource, c->name() + " did not close: " + error.what());
        }
    }
    MIDAS.close();
    scLookUpData.close();
    TdmRadical::beforeDestruction();
}

bool TdmBase::IsLocalServer() const { return IsLocalHost(MIDAS.address()); }

// --------------------------------------------------------- the program's data

bool TdmBase::AfterServerConnect() {
    // Order matters: the packet size is set before cdsMain opens, and the colour data set copies
    // it afterwards. A failure to open cdsMain propagates; a failure of the colour data set is
    // only logged.
    const host::NameValueList& login = Brokers->ServerData;
    // An absent or non-positive MAX_RECORD keeps the packet size.
    if (int packet = Brokers->MaxRecord(); packet > 0) cdsMain.setPacketRecords(packet);
    MainTable = login.value("M11_TABLE");
    SetKeyFields(login.value("M11_KEY"));
    // A case-sensitive prefix test: only a value starting with 'Y' makes the select texts parse,
    // and an empty value counts as no.
    if (Brokers->GetSysValue("SYS150").rfind('Y', 0) == 0) {
        ParseMasterSelect(login.value("M11_SELECT"));
        ParseDetailSelect(login.value("D11_SELECT"));
    }
    cdsMain.open();
    SetAuditFieldLabels(cdsMain);
    try {
        // Colour management stays off when its data cannot be had.
        cdsMainColor.setPacketRecords(cdsMain.packetRecords());
        cdsMainColor.setRemoteServer(MIDAS.appServer());
        cdsMainColor.setProviderName("pvdColor");
        cdsMainColor.open();
    } catch (const std::exception& error) {
        WriteAlertLog(kLogSource, std::string("the colour data did not open: ") + error.what());
    }
    return cdsMain.active();
}

void TdmBase::SetKeyFields(std::string_view keys) {
    // A value that differs only in letter case keeps the old spelling.
    if (!equalsIgnoringAsciiCase(keys, KeyFields)) KeyFields = std::string(keys);
}

void TdmBase::ParseMasterSelect(std::string_view sql) { MasterSelectColumns = masterSelectColumns(sql); }

void TdmBase::ParseDetailSelect(std::string_view sql) {
    DetailSelect detail = parseDetailSelect(sql);
    DetailSelectColumns = std::move(detail.columns);
    DetailJoinClause = std::move(detail.joinClause);
}

void TdmBase::ShowManagementFields(bool show) { ShowAuditFields(cdsMain, show); }

// ---------------------------------------------------------- record events

void TdmBase::cdsMainAfterOpen(DataSet&) {
    // Several registry keys can share one component, one per digit type, so the set makes each
    // currency field's digits apply only once. A key without "||" uses the whole key as the
    // component.
    std::set<Field*> done;
    for (const auto& [key, spec] : CurrencyFieldRegistry) {
        Field* field = findModuleField(key.substr(0, key.find("||")));
        if (field && done.insert(field).second) CurrencyFieldChanged(*field);
    }
    // A failing count call is logged and ServerRecordCount keeps its previous value.
    if (!isDispatch(AppServer)) return;
    try {
        ServerRecordCount = static_cast<int>(host::AppServer(AppServer).getRecCount());
    } catch (const std::exception& error) {
        WriteAlertLog(kLogSource, std::string("the record count is not known: ") + error.what());
    }
}

void TdmBase::cdsMainAfterEdit(DataSet& dataSet) {
    DataModuleOwner* form = ownerForm();
    // Only edits made in emEdit mode are stamped; new records are stamped by cdsMainNewRecord.
    if (form && form->editMode() == emEdit) StampAuditFields(dataSet);
}

void TdmBase::cdsMainBeforePost(DataSet& dataSet) {
    DataModuleOwner* form = ownerForm();
    // Throwing EAbort from BeforePost keeps the record from being posted when the form rejects its
    // required fields.
    if (form && !form->CheckRequiredFields(dataSet)) throw EAbort();
}

void TdmBase::cdsMainBeforeScroll(DataSet&) {
    if (FetchOnScroll) FetchNextPacketIfAtEnd(cdsMain, &dsMain);
}

void TdmBase::cdsMainAfterScroll(DataSet& dataSet) {
    DataModuleOwner* form = ownerForm();
    if (!form) return;
    try {
        // A failure here is logged only; the scroll itself stands.
        form->UpdateRecordRights(dataSet);
    } catch (const std::exception& error) {
        WriteAlertLog(kLogSource, std::string("the record's rights were not applied: ") + error.what());
    }
}

void TdmBase::cdsMainNewRecord(DataSet& dataSet) {
    // Audit stamps first, then the module defaults, then the per-record field setup, so later
    // steps may overwrite earlier values.
    StampAuditFields(dataSet);
    SetNewRecordDefaults();
    InitNewRecordFields(dataSet);
}

// ------------------------------------------------------------ digit classes

void TdmBase::SetDigitFields(int digits, std::string_view spec) {
    // digitClasses_ is a list of (digits, class) pairs searched in order. The first call for a
    // digit count adds it with override 0; a later call only replaces its spec.
    auto at =
        std::find_if(digitClasses_.begin(), digitClasses_.end(), [digits](const auto& c) { return c.first == digits; });
    if (at == digitClasses_.end()) {
        digitClasses_.emplace_back(digits, DigitClass{std::string(spec), 0});
    } else if (at->second.spec != spec) {
        at->second.spec = std::string(spec);
    }
    // The entry now exists, so the count is the class's effective one. A non-empty spec gets
    // quantity (non-money) formats.
    int count = GetDigitCount(digits);
    if (!spec.empty() && count != -1) ApplyNumberFormats(spec, count, false);
}

void TdmBase::SetDigitOverride(int digits, int count) {
    // Only existing classes change; an unknown digit count is ignored, and 0 restores the class's
    // own count.
    for (auto& [n, c] : digitClasses_)
        if (n == digits) c.overrideCount = count;
}

std::string TdmBase::GetDigitFieldSpec(int digits) const {
    for (const auto& [n, c] : digitClasses_)
        if (n == digits) return c.spec;
    return {};
}

int TdmBase::GetDigitCount(int digits) const {
    // Class 2 with override 4 gives 4, with override 0 gives 2; an unknown class gives -1.
    for (const auto& [n, c] : digitClasses_)
        if (n == digits) return c.overrideCount != 0 ? c.overrideCount : n;
    return -1;
}

int TdmBase::systemQuantityDigits(std::string_view fieldName) {
    // Only fields named in SystemQuantityFields count. The system value is read once and cached
    // even when Brokers is null, and unreadable text means 3 digits.
    if (!wordMatch(SystemQuantityFields, fieldName)) return -1;
    if (!systemQuantityDigitsRead_) {
        systemQuantityDigitsText_ = Brokers ? Brokers->GetSysValue("sys068") : std::string();
        systemQuantityDigitsRead_ = true;
    }
    long long digits = 3;
    if (!parseIntegerText(TrimStr(systemQuantityDigitsText_), digits)) digits = 3;
    return static_cast<int>(digits);
}

int TdmBase::digitClassOfField(std::string_view fieldName) const {
    // The first class whose spec names the field decides, and its effective count is returned.
    for (const auto& [n, c] : digitClasses_)
        if (wordMatch(c.spec, fieldName)) return GetDigitCount(n);
    return -1;
}

int TdmBase::currencyDigitsOfField(std::string_view fieldName) {
    // The first registry entry whose spec names the field decides; later entries are never tried.
    // Its component is the key text before "||", its type the name after it; an unknown name falls
    // back to type 0.
    for (const auto& [key, spec] : CurrencyFieldRegistry) {
        if (!wordMatch(spec, fieldName)) continue;
        std::size_t bar = key.find("||");
        std::string component = key.substr(0, bar);
        std::string typeName = bar == std::string::npos ? std::string() : key.substr(bar + 2);
        int type = 0;
        for (int t = 0; t < 4; ++t)
            if (typeName == kDigitTypeNames[t]) type = t;
        // A module field supplies its current text as the currency code; the component "SYS003"
        // uses the system value; any other component gives -1.
        if (Field* field = findModuleField(component)) return GetCurrencyDigits(field->asString(), type);
        if (equalsIgnoringAsciiCase(component, "SYS003"))
            return GetCurrencyDigits(Brokers ? Brokers->GetSysValue("SYS003") : "", type);
        return -1;
    }
    return -1;
}

int TdmBase::GetFieldDigits(std::string_view fieldName) {
    // All three lookups run before the first one other than -1 is chosen, so the currency lookup
    // can reach the server even when a quantity or class count wins.
    if (TrimStr(fieldName).empty()) return -1;
    for (int digits : {systemQuantityDigits(fieldName), digitClassOfField(fieldName), currencyDigitsOfField(fieldName)})
        if (digits != -1) return digits;
    return -1;
}

int TdmBase::GetCurrencyDigits(std::string_view currencyCode, int digitType) {
    std::string code = TrimStr(currencyCode);
    // The cache is keyed by the trimmed code. A failing query returns -1 and caches nothing, so a
    // later call asks again.
    if (code.empty() || !Brokers || digitType < 0 || digitType > 3) return -1;
    auto cached = currencyCache_.find(code);
    if (cached == currencyCache_.end()) {
        Variant rows;
        try {
            Brokers->CallService(
                "SimpleSql",
                Variant::arrayOf(
                    {"select top 1 MF001,MF003,MF004,MF005,MF006 from $$CMSMF CMSMF where MF001=" + QuotedStr(code),
                     "MF001,MF003,MF004,MF005,MF006", Brokers->CompanyDb, "N"}),
                rows);
        } catch (const std::exception& error) {
            WriteAlertLog(kLogSource, "the digits of currency " + code + " are not known: " + error.what());
            return -1;
        }
        const Variant& list = rows.deref();
        if (list.isArray())
            for (int r = list.lowBound(); r <= list.highBound(); ++r) {
                const Variant& row = list[r].deref();
                // Rows with fewer than five columns are skipped. Columns 2 to 5 give the four
                // digit counts in type order, and each row is cached under its own code.
                if (!row.isArray() || row.length() < 5) continue;
                TCurrencySetting setting;
                setting.code = TrimStr(row[row.lowBound()].toString());
                for (int t = 0; t < 4; ++t) setting.digits[t] = static_cast<int>(row[row.lowBound() + 1 + t].toInt());
                currencyCache_[setting.code] = setting;
            }
        cached = currencyCache_.find(code);
        // A code the server does not know is cached with all digits 0, so it is not asked for
        // again and returns 0.
        if (cached == currencyCache_.end())
            cached = currencyCache_.emplace(code, TCurrencySetting{code, {0, 0, 0, 0}}).first;
    }
    return cached->second.digits[digitType];
}

void TdmBase::ApplyNumberFormats(std::string_view spec, int digits, bool money) {
    // The spec has the form "dataSet:field1,field2;dataSet2:field3". Entries without a colon,
    // unknown data sets, missing fields and non-numeric fields are skipped.
    std::string display = formatWithDigits(NumberFieldDisplayFormat(0), digits);
    std::string edit = formatWithDigits(NumberFieldEditFormat(), digits);
    for (int i = 1, n = TokenCount(spec, ";"); i <= n; ++i) {
        std::string entry = GetToken(spec, ";", i);
        std::size_t colon = entry.find(':');
        if (colon == std::string::npos) continue;
        ClientDataSet* dataSet = findDataSet(TrimStr(entry.substr(0, colon)));
        if (!dataSet) continue;
        // The data set's named events stay held while its fields change, and are given back when
        // held leaves scope at the end of the entry.
        ScopedNamedEvents held(dataSet, dataSetEventNames());
        std::string names = entry.substr(colon + 1);
        for (int f = 1, count = TokenCount(names, ","); f <= count; ++f) {
            Field* field = dataSet->findField(TrimStr(GetToken(names, ",", f)));
            if (!field || !field->isNumeric()) continue;
            // Handlers are bound only where none is set, so an existing OnGetText or OnSetText
            // stays; both formats are always replaced.
            if (!field->OnGetText) BindFieldHandler(*field, money ? "MoneyFieldGetText" : "QuantityFieldGetText");
            field->setEditFormat(edit);
            field->setDisplayFormat(display);
            if (!field->OnSetText) BindFieldHandler(*field, "NumberFieldSetText");
        }
    }
}

// An empty answer or unparsable XML leaves the four flags as they were. Within the root element, a
// missing child counts as true, and a present one is true only for the text "True" in any letter
// case.
void TdmBase::LoadNumberFieldSettings() {
    if (!Brokers) return;
    try {
        Variant answer;
        Brokers->CallService(
            "GetUserDefine",
            Variant::arrayOf({Brokers->CompanyId, Brokers->UserId, Brokers->ProgramId, "NumberFieldsSetting"}), answer);
        std::string xml = utf8OfXml(answer);
        if (TrimStr(xml).empty()) return;
        pugi::xml_document document;
        if (!document.load_string(xml.c_str())) return;
        pugi::xml_node root = document.document_element();
        auto flag = [&root](const char* name) {
            pugi::xml_node node = root.child(name);
            return !node || equalsIgnoringAsciiCase(TrimStr(node.text().get()), "True");
        };
        QuantityAutoZero = flag("QuantityFieldAutoZero");
        QuantityThousand = flag("QuantityFieldThousand");
        MoneyAutoZero = flag("MoneyFieldAutoZero");
        MoneyThousand = flag("MoneyFieldThousand");
    } catch (const std::exception& error) {
        WriteAlertLog(kLogSource, std::string("the number settings were not read: ") + error.what());
    }
}

void TdmBase::LoadFieldPrecisions(std::string_view table) {
    Variant rows;
    // Each row holds name, precision and scale, stored as "precision.scale". Names are uppercased
    // to match the lookup in NumberFieldSetText, and emplace keeps the first entry for a name.
    if (!Brokers || !Brokers->QueryData("NUMFD", "01", rows, Variant::arrayOf({table}))) return;
    const Variant& list = rows.deref();
    if (!list.isArray()) return;
    for (int r = list.lowBound(); r <= list.highBound(); ++r) {
        const Variant& row = list[r].deref();
        if (!row.isArray() || row.length() < 3) continue;
        std::string name = upperAscii(TrimStr(row[row.lowBound()].toString()));
        FieldPrecisions.emplace(name, row[row.lowBound() + 1].toString() + "." + row[row.lowBound() + 2].toString());
    }
}

// ------------------------------------------------------------- currencies

void TdmBase::ApplyCurrencyDigits(DataSet* dataSet, Field* field, std::string_view currencyCode) {
    // With a field, only that field is formatted, and only if it belongs to dataSet when one is
    // given and is registered. Without one, every distinct registered module field is formatted,
    // skipping the SYS003 component.
    std::vector<std::pair<std::string, Field*>> fields;
    if (field) {
        if (dataSet && &field->dataSet() != dataSet) return;
        for (const auto& [key, spec] : CurrencyFieldRegistry) {
            std::string component = key.substr(0, key.find("||"));
            if (findModuleField(component) == field) {
                fields.emplace_back(component, field);
                break;
            }
        }
    } else {
        std::set<Field*> seen;
        for (const auto& [key, spec] : CurrencyFieldRegistry) {
            std::string component = key.substr(0, key.find("||"));
            Field* f = equalsIgnoringAsciiCase(component, "SYS003") ? nullptr : findModuleField(component);
            if (f && (!dataSet || &f->dataSet() == dataSet) && seen.insert(f).second) fields.emplace_back(component, f);
        }
    }
    for (const auto& [component, f] : fields)
        for (int type = 0; type < 4; ++type) {
            auto entry = CurrencyFieldRegistry.find(component + "||" + kDigitTypeNames[type]);
            if (entry == CurrencyFieldRegistry.end() || TrimStr(entry->second).empty()) continue;
            std::string code = currencyCode.empty() ? f->asString() : std::string(currencyCode);
            ApplyNumberFormats(entry->second, GetCurrencyDigits(code, type), true);
        }
}

void TdmBase::BindCurrencyField(Field& field) {
    // An existing OnChange handler is kept.
    if (!field.OnChange) field.OnChange = [this](Field& f) { CurrencyFieldChanged(f); };
}

void TdmBase::CurrencyFieldChanged(Field& field) { ApplyCurrencyDigits(&field.dataSet(), &field, field.asString()); }

// A component name matches a field's own name, or the data set name followed by the field name
// ("cdsMain" + "CUR" = "cdsMainCUR"), in any letter case. The first match in component order wins.
Field* TdmBase::findModuleField(std::string_view componentName) const {
    for (int i = 0; i < componentCount(); ++i) {
        Component* c = component(i);
        if (!c->isA("TDataSet")) continue;
        auto* dataSet = static_cast<DataSet*>(c);
        for (Field* field : dataSet->fields())
            if (equalsIgnoringAsciiCase(field->name(), componentName) ||
                equalsIgnoringAsciiCase(dataSet->name() + field->fieldName(), componentName))
                return field;
    }
    return nullptr;
}

// Only client data sets are matched, by component name in any letter case.
ClientDataSet* TdmBase::findDataSet(std::string_view name) const {
    for (int i = 0; i < componentCount(); ++i) {
        Component* c = component(i);
        if (c->isA("TClientDataSet") && equalsIgnoringAsciiCase(c->name(), name)) return static_cast<ClientDataSet*>(c);
    }
    return nullptr;
}

// ------------------------------------------------------------- handlers

void TdmBase::NumberFieldSetText(Field& field, const std::string& text) {
    // Non-numeric fields take the text as typed. Unreadable numeric text is stored as 0, not
    // refused.
    if (!field.isNumeric()) {
        field.setAsString(text);
        return;
    }
    double value = typedNumber(text);
    int digits = GetFieldDigits(field.fieldName());
    // Without a digit class the value stays as typed.
    if (digits >= 0) value = RoundFloat(digits, value);
    auto precision = FieldPrecisions.find(upperAscii(field.fieldName()));
    int p = 0, s = 0;
    // When the field has a known precision, a value above the limit or below its negative shows
    // the matching message and is stored as 0.
    if (precision != FieldPrecisions.end() && precisionOf(precision->second, p, s)) {
        std::string limit = limitText(p, s, digits);
        double bound = typedNumber(limit);
        if (CompareFloat(value, bound) > 0) {
            if (Brokers) Brokers->ShowMsg("E", "100280", 2, true, 936, {field.displayLabel(), limit});
            value = 0;
        } else if (CompareFloat(value, -bound) < 0) {
            if (Brokers) Brokers->ShowMsg("E", "100288", 2, true, 936, {field.displayLabel(), "-" + limit});
            value = 0;
        }
    }
    field.setAsFloat(value);
}

void TdmBase::MoneyFieldGetText(Field& field, std::string& text, bool) {
    // Null fields show nothing. A field without currency digits shows its plain text; otherwise
    // the value is rounded to the currency digits and formatted with the money flags.
    text.clear();
    if (field.isNull()) return;
    int digits = currencyDigitsOfField(field.fieldName());
    if (digits == -1) {
        text = field.asString();
        return;
    }
    text = FormatFloat(numberPattern(digits, MoneyThousand, MoneyAutoZero), RoundFloat(digits, field.asFloat()));
}

void TdmBase::QuantityFieldGetText(Field& field, std::string& text, bool) {
    text.clear();
    if (field.isNull()) return;
    // The system quantity count goes first, then the digit class; currencies are not consulted,
    // and the value is formatted without rounding first.
    int digits = systemQuantityDigits(field.fieldName());
    if (digits == -1) digits = digitClassOfField(field.fieldName());
    if (digits == -1) {
        text = field.asString();
        return;
    }
    text = FormatFloat(numberPattern(digits, QuantityThousand, QuantityAutoZero), field.asFloat());
}

// Names match in any letter case; unknown names go to TdmRadical. The names ApplyNumberFormats
// passes to BindFieldHandler are among those answered here.
MethodRef TdmBase::FieldHandler(std::string_view name) {
    if (equalsIgnoringAsciiCase(name, "NumberFieldSetText"))
        return MethodRef::of<void(Field&, const std::string&)>(
            [this](Field& f, const std::string& t) { NumberFieldSetText(f, t); });
    if (equalsIgnoringAsciiCase(name, "MoneyFieldGetText"))
        return MethodRef::of<void(Field&, std::string&, bool)>(
            [this](Field& f, std::string& t, bool d) { MoneyFieldGetText(f, t, d); });
    if (equalsIgnoringAsciiCase(name, "QuantityFieldGetText"))
        return MethodRef::of<void(Field&, std::string&, bool)>(
            [this](Field& f, std::string& t, bool d) { QuantityFieldGetText(f, t, d); });
    if (equalsIgnoringAsciiCase(name, "CurrencyFieldChanged"))
        return MethodRef::of<void(Field&)>([this](Field& f) { CurrencyFieldChanged(f); });
    return TdmRadical::FieldHandler(name);
}

// ----------------------------------------------- base-data permissions

std::string TdmBase::limitCondition(std::string_view prefix, const std::string& keyList) const {
    // Brokers is used unchecked; CheckBaseDataLimits calls this only after testing it.
    const host::NameValueList& login = Brokers->ServerData;
    // A prefix starting with F or f builds the condition on cdsBody1 from the D11 key and table,
    // giving an empty condition without that data set. Any other prefix uses cdsMain, KeyFields
    // and "<prefix>TABLE", so "M11_" reads M11_TABLE.
    if (!prefix.empty() && (prefix[0] == 'F' || prefix[0] == 'f')) {
        ClientDataSet* body = findDataSet("cdsBody1");
        if (!body) return {};
        return BuildKeyCondition(*body, login.value("D11_KEY"), login.value("D11_TABLE"), keyList);
    }
    return BuildKeyCondition(cdsMain, KeyFields, login.value(std::string(prefix) + "TABLE"), keyList);
}

bool TdmBase::CheckBaseDataLimits(DataSet& dataSet, std::string prefix, std::string& refusedKeys) {
    refusedKeys.clear();
    // An empty data set passes. A prefix without '_' gets one, so "M11" becomes "M11_" and the key
    // list comes from "M11_KEY".
    if (dataSet.isEmpty()) return true;
    if (prefix.find('_') == std::string::npos) prefix += "_";
    // No way to ask the server: every row counts as refused.
    if (!Brokers || !isDispatch(AppServer)) {
        refusedKeys = "ALL";
        return false;
    }
    std::string keyList = Brokers->ServerData.value(prefix + "KEY");
    Variant answer;
    try {
        std::string condition = limitCondition(prefix, keyList);
        answer = host::AppServer(AppServer).getBaseLimitedRecs(prefix, condition, dataSet.recordCount());
    } catch (const std::exception& error) {
        // A failing call refuses every row, logged under the program id.
        WriteAlertLog(Brokers->ProgramId, kLimitCallFailed + std::string(error.what()), "D");
        refusedKeys = "ALL";
        return false;
    }
    return readLimitAnswer(dataSet, answer, keyList, refusedKeys);
}

bool TdmBase::readLimitAnswer(DataSet& dataSet, const Variant& answer, const std::string& keyList,
                              std::string& refusedKeys) {
    try {
        const Variant& r = answer.deref();
        // The answer is [allowed count, allowed keys]. An empty or non-array answer allows all
        // rows, a count of 0 refuses all, and a negative count or one equal to the record count
        // allows all.
        if (r.isNullOrEmpty() || !r.isArray() || r.length() == 0) return true;
        long long allowedCount = r[r.lowBound()].toInt();
        if (allowedCount == 0) {
            refusedKeys = "ALL";
            return false;
        }
        if (allowedCount < 0 || allowedCount == dataSet.recordCount()) return true;
        std::set<std::string> allowed;
        const Variant& keys = r[r.lowBound() + 1].deref();
        if (keys.isArray())
            for (int i = keys.lowBound(); i <= keys.highBound(); ++i) allowed.insert(keys[i].toString());
        std::vector<Field*> keyFields;
        for (int i = 1, n = TokenCount(keyList, ","); i <= n; ++i)
            keyFields.push_back(&dataSet.fieldByName(withoutTable(GetToken(keyList, ",", i))));
        ControlsHeld controls(dataSet);
        // The walk neither fetches packets nor tells the form of every row it passes.
        std::optional<ScopedNamedEvents> scrolling(std::in_place, &dataSet,
                                                   std::vector<std::string>{"BeforeScroll", "AfterScroll"});
        Bookmark here = dataSet.bookmark(), firstRefused;
        int refused = 0;
        for (dataSet.first(); !dataSet.eof() && refused <= kMaxRefusedKeysListed; dataSet.next()) {
            std::string keyText;
            // The key parts are padded and joined with "-": fields A (size 4, "X") and B ("7")
            // give "X   -7", matched exactly against the server's keys.
            for (std::size_t k = 0; k < keyFields.size(); ++k) keyText += (k ? "-" : "") + paddedKeyText(*keyFields[k]);
            if (allowed.count(keyText)) continue;
            // After four listed keys the next refused row gives, for example, "K1;K2;K3;K4;..."
            // and ends the walk.
            if (refused == kMaxRefusedKeysListed) {
                refusedKeys += ";...";
                ++refused;
                break;
            }
            if (refused == 0) firstRefused = dataSet.bookmark();
            refusedKeys += (refused ? ";" : "") + keyText;
            ++refused;
            // The walk stops at the last row held, without stepping past it.
            if (dataSet.recNo() == dataSet.recordCount()) break;
        }
        // The data set is left on the first refused row, or else on the row it started from.
        // Scroll events come back before AfterScroll is fired by hand, which happens only when the
        // position changed.
        const Bookmark& stay = refused ? firstRefused : here;
        if (!stay.empty() && dataSet.bookmarkValid(stay)) dataSet.gotoBookmark(stay);
        scrolling.reset();
        if (!(stay == here)) dataSet.AfterScroll(dataSet);
        // Every row held is allowed after all (the server counted rows not fetched here).
        return refused == 0;
    } catch (const std::exception& error) {
        WriteAlertLog(Brokers->ProgramId, kLimitAnswerFailed + std::string(error.what()), "D");
        // A partial list already built is kept; otherwise every row counts as refused.
        if (refusedKeys.empty()) refusedKeys = "ALL";
        return false;
    }
}

}  // namespace corvane::data
