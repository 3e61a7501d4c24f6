/*
 * Single-table data module on top of TdmBase. It keeps cdsMain's key and auto-serial key settings,
 * and fills a new record from the base defaults, then from values kept from the last inserted
 * record, then from preset values. It reports refused saves, adds a one-character "selected"
 * column, and switches cdsMain between ascending and descending order on repeated sort requests
 * for one field. It exports the visible fields of a client data set to a timestamped .xls file in
 * one of three styles, and afterwards puts back the cursor and the controls. Steps that need the
 * window reach it through ownerForm() and are skipped when that is null.
 */
#include "data/SingleCD.h"

#include <ctime>

#include "config/LibStrs.h"
#include "config/TessaroINI.h"
#include "controls/LibVCLs.h"
#include "host/Brokers.h"
#include "lang/LangCommon.h"
#include "platform/core/AsciiText.h"
#include "platform/core/Exceptions.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Shell.h"
#include "platform/report/XlsFilter.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::data {

using report::EXlsCreateError;
using report::XlsCellType;
using report::XlsFilter;

using db::Bookmark;
using db::ClientDataSet;
using db::DataSet;
using db::DataSource;
using db::EReconcileError;
using db::Field;
using db::FieldKind;
using db::IndexDef;
using db::ixDescending;
using db::ReconcileAction;

using component::Component;

using controls::ForceFieldText;
using controls::ScopedNamedEvents;

using config::GetToken;
using config::ReplaceStr;
using config::RoundFloat;
using config::TokenCount;
using config::TrimStr;
using config::TTessaroIniC;
using config::WriteAlertLog;

using os::fileExists;
using os::forceDirectories;
using os::ShellOpen;

namespace {

constexpr const char* kMultiSelected = "MultiSelected";
constexpr const char* kSortLogSource = "Single-763:";

// Only data and lookup fields can be sorted on; nested data sets and memos are refused by their
// type.
bool sortable(const Field& field) {
    if (field.fieldKind() != FieldKind::Data && field.fieldKind() != FieldKind::Lookup) return false;
    switch (field.dataType()) {
        case FieldType::DataSet:
        case FieldType::Memo:
            return false;
        default:
            return true;
    }
}

bool isWholeNumber(FieldType type) { return type == FieldType::SmallInt || type == FieldType::Integer; }
bool isFraction(FieldType type) {
    return type == FieldType::Float || type == FieldType::Currency || type == FieldType::BCD;
}

// Local time as yyyymmddhhmmss: the 14 characters and the terminator fit the 16-byte buffer.
std::string timeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

// A combo box of the form bound to the field, whose items are "shown TAB stored".
const ui::ComboBox* comboOfField(ui::Component* owner, const DataSet& dataSet, const std::string& fieldName) {
    if (!owner) return nullptr;
    // Checks the owner's components in order; the first combo box bound to this very data set and
    // to the field name, compared without ASCII case, is returned.
    for (int i = 0; i < owner->componentCount(); ++i) {
        ui::Component* c = owner->component(i);
        if (!c->isA("TComboBox")) continue;
        auto* combo = static_cast<ui::ComboBox*>(c);
        DataSource* source = combo->dataSource();
        if (source && source->dataSet() == &dataSet && equalsIgnoringAsciiCase(combo->dataField(), fieldName))
            return combo;
    }
    return nullptr;
}

}  // namespace

CORVANE_DEFINE_CLASS(TdmSingle, "TdmSingle", TdmBase, (void)p)

TdmSingle::TdmSingle() {
    setName("dmSingle");
    // Reconcile errors of the main set go to cdsMainReconcileError, which shows them to the user
    // and logs them.
    cdsMain.OnReconcileError = [this](ClientDataSet& ds, const EReconcileError& e, UpdateKind kind,
                                      ReconcileAction& action) { cdsMainReconcileError(ds, e, kind, action); };
}

TdmSingle::~TdmSingle() { destroyOwned(); }

// Messages come from the language table under "TdmSingle"; the default text goes through toUI
// first.
std::string TdmSingle::lang(std::string_view key, std::string_view defaultText) const {
    return lang::GetLangMsg(lang::TDesignType::dtClient, "TdmSingle", key, toUI(defaultText));
}

// ------------------------------------------------------------- key fields

void TdmSingle::SetKeyFields(std::string_view keys) {
    TdmBase::SetKeyFields(keys);
    // Keys are separated by commas. With an auto-serial key and none chosen yet, the last key
    // becomes the auto key and is no longer required. For example, "TA001,TA002" gives a count of
    // 2 and AutoKeyField "TA002".
    KeyFieldCount = TokenCount(KeyFields, ",");
    if (AutoSerialKey && AutoKeyField.empty() && KeyFieldCount > 0) {
        AutoKeyField = TrimStr(GetToken(KeyFields, ",", KeyFieldCount));
        if (Field* field = cdsMain.findField(AutoKeyField)) field->setRequired(false);
    }
}

void TdmSingle::SetAutoSerialKey(bool on) {
    // Setting the same value again keeps the chosen key. Any change drops it, and switching on
    // picks the last key field again when keys are known.
    if (on == AutoSerialKey) return;
    AutoSerialKey = on;
    AutoKeyField.clear();
    if (!on || KeyFields.empty()) return;
    AutoKeyField = TrimStr(GetToken(KeyFields, ",", TokenCount(KeyFields, ",")));
    if (Field* field = cdsMain.findField(AutoKeyField)) field->setRequired(false);
}

// ------------------------------------------------------------ new records

void TdmSingle::SetNewRecordDefaults() {
    // The order matters: base defaults, then kept values, then presets, so each later step
    // overwrites an earlier one on the same field.
    TdmBase::SetNewRecordDefaults();
    RestoreKeptValues();
    ApplyPresetValues();
}

void TdmSingle::ApplyPresetValues() {
    // Presets are a two-row array: the first row holds field names and the second the values, one
    // field per column. Any other shape is ignored, and unknown names are skipped.
    const Variant& preset = PresetValues.deref();
    if (!preset.isArray() || preset.dimCount() != 2) return;
    for (int c = preset.lowBound(2); c <= preset.highBound(2); ++c) {
        Field* field = cdsMain.findField(TrimStr(preset.at(preset.lowBound(1), c).toString()));
        if (field) field->setValue(preset.at(preset.lowBound(1) + 1, c));
    }
}

void TdmSingle::SetKeepFields(std::string_view names) {
    // A blank list leaves the current kept fields as they are; a single blank marks a field with
    // nothing kept yet.
    if (TrimStr(names).empty()) return;
    KeptValues.clear();
    for (int i = 1, n = TokenCount(names, ","); i <= n; ++i)
        if (std::string name = TrimStr(GetToken(names, ",", i)); !name.empty()) KeptValues.emplace_back(name, " ");
}

void TdmSingle::ClearKeptValues() {
    // Resets every kept field to the blank marker, so RestoreKeptValues writes nothing until the
    // next capture.
    for (auto& kept : KeptValues) kept.second = " ";
}

void TdmSingle::CaptureKeptValues() {
    for (auto& [name, value] : KeptValues) {
        Field* field = cdsMain.findField(name);
        try {
            // The text gets a trailing blank so that a non-empty value never equals the marker;
            // RestoreKeptValues trims it off. A null field, or a text that cannot be read, keeps
            // "", which is restored as an empty text.
            value = field && !field->isNull() ? field->text() + " " : std::string();
        } catch (const std::exception&) {
            value.clear();
        }
    }
}

void TdmSingle::RestoreKeptValues() {
    AutoSerialKey = false;
    for (const auto& [name, value] : KeptValues) {
        Field* field = cdsMain.findField(name);
        // Fields missing from the data set, and fields with nothing captured, are left to the
        // defaults.
        if (!field || value == " ") continue;
        try {
            ForceFieldText(field, TrimStr(value), field->isNumeric());
        } catch (const std::exception& error) {
            // A kept value the new record refuses is left out; the user types it.
            WriteAlertLog(Brokers ? Brokers->ProgramId : "Single",
                          "kept value of " + name + " refused: " + error.what(), "D");
        }
    }
}

// ------------------------------------------------------------------ saving

bool TdmSingle::SaveDataSet(DataSet& dataSet) {
    bool saved = TdmBase::SaveDataSet(dataSet);
    DataModuleOwner* form = ownerForm();
    // Values are captured only after the server has stored an inserted record, so the next new
    // record starts from them.
    if (saved && form && form->editMode() == emInsert) CaptureKeptValues();
    if (form && form->colorManaged()) RefreshColorForCurrent();
    return saved;
}

void TdmSingle::cdsMainReconcileError(ClientDataSet&, const EReconcileError& error, UpdateKind, ReconcileAction&) {
    DataModuleOwner* form = ownerForm();
    // The user sees the server's message first; the context and the previous error are logged
    // afterwards, and any failure while logging is dropped.
    if (form) form->messageBox(form->dbToUI(error.what()), ui::mbOK);
    try {
        std::string program = Brokers ? Brokers->ProgramId : std::string();
        std::string prefix = "Single" + lang("sFailedSave", "保存失败");
        WriteAlertLog(program, prefix + "Context :" + error.context(), "D");
        WriteAlertLog(program, prefix + "PreviousError :" + std::to_string(error.previousError()), "D");
    } catch (const std::exception&) {
        // the log is a record of the refusal the user has already seen
    }
}

bool TdmSingle::CanModifyRecord() {
    if (!TdmBase::CanModifyRecord()) return false;
    // The limit check runs only when the server data carries an H11_KEY; otherwise the base answer
    // stands.
    if (!Brokers || Brokers->ServerData.value("H11_KEY").empty()) return true;
    ClientDataSet* detail = nullptr;
    // Takes the first client data set other than cdsBody1 whose master source is dsMain. With no
    // such detail, there is nothing to limit.
    for (int i = 0; i < componentCount() && !detail; ++i) {
        Component* c = component(i);
        if (!c->isA("TClientDataSet") || equalsIgnoringAsciiCase(c->name(), "cdsBody1")) continue;
        auto* set = static_cast<ClientDataSet*>(c);
        if (set->masterSource() == &dsMain) detail = set;
    }
    if (!detail) return true;
    std::string keys;
    if (CheckBaseDataLimits(*detail, "H11", keys)) return true;
    // "ALL" gets message 200570. Any other list gets 200571 with its keys one per line, so "A;B"
    // is shown after a blank line as "A" and "B".
    if (keys == "ALL") Brokers->ShowMsg("E", "200570", 2, true);
    else Brokers->ShowMsg("E", "200571", 2, true, 936, {"\r\n\r\n" + ReplaceStr(keys, ";", "\r\n", false)});
    return false;
}

// ------------------------------------------------------- multi-select column

void TdmSingle::cdsMainBeforeOpen(DataSet& dataSet) {
    TdmBase::cdsMainBeforeOpen(dataSet);
    MultiSelectField = cdsMain.findField(kMultiSelected);
    // The calculated column is added only once, at position 0 and read-only. Its text is "Y" when
    // the window marks the current row as selected, and "N" otherwise or when there is no window.
    if (!MultiSelectField) {
        Field& field = cdsMain.addField(kMultiSelected, FieldType::String, 1, FieldKind::Calculated);
        field.setName(cdsMain.name() + kMultiSelected);
        field.setIndex(0);
        field.setReadOnly(true);
        // In the sources' code page: the window's start-up converts every
        // field's label for the interface once (TranslateFieldLabels).
        field.setDisplayLabel(lang::GetLangMsg(lang::TDesignType::dtClient, "TdmSingle", "sMultiSelected", "选定"));
        field.OnGetText = [this](Field&, std::string& text, bool) {
            DataModuleOwner* form = ownerForm();
            text = form && form->currentRowSelected() ? "Y" : "N";
        };
        MultiSelectField = &field;
    }
    // On every open, visibility follows ShowMultiSelect and the window's row selection is dropped.
    MultiSelectField->setVisible(ShowMultiSelect);
    if (DataModuleOwner* form = ownerForm()) form->clearRowSelection();
}

void TdmSingle::SetShowMultiSelect(bool show) {
    ShowMultiSelect = show;
    if (MultiSelectField) MultiSelectField->setVisible(show);
}

void TdmSingle::cdsMainAfterScroll(DataSet& dataSet) {
    DataModuleOwner* form = ownerForm();
    if (form && form->colorManaged()) RefreshColorForCurrent();
    TdmBase::cdsMainAfterScroll(dataSet);
}

// ----------------------------------------------------------------- sorting

bool TdmSingle::IsAscending(const ClientDataSet& dataSet) const {
    // Index field names count as ascending. With neither names nor an index name, the order is
    // reported as not ascending; a named index is ascending unless it has ixDescending.
    if (!dataSet.indexFieldNames().empty()) return true;
    if (dataSet.indexName().empty()) return false;
    auto& defs = const_cast<ClientDataSet&>(dataSet).indexDefs();
    const IndexDef* index = defs.find(dataSet.indexName());
    return index && !(index->options & ixDescending);
}

void TdmSingle::clearSort() {
    SortField = nullptr;
    cdsMain.setIndexName("");
    cdsMain.setIndexFieldNames(DefaultIndexFieldNames);
}

void TdmSingle::SortByField(std::string_view fieldName) {
    DataModuleOwner* form = ownerForm();
    // Does nothing without a window that allows sorting, or while the main set is closed; errors
    // inside are only logged under kSortLogSource.
    if (!form || !form->sortingEnabled() || !cdsMain.active()) return;
    try {
        Field* field = fieldName.empty() ? nullptr : cdsMain.findField(fieldName);
        // An empty or unknown field name clears any current sort.
        if (!field) {
            if (SortField) clearSort();
            return;
        }
        // A field that cannot be sorted, or any request outside browse mode, leaves the order
        // alone.
        if (!sortable(*field) || form->editMode() != emBrowse) return;
        // Repeated requests on one field switch the order. A new field sorts ascending by field
        // names, the same field sorted descending goes back to ascending, and the same field
        // sorted ascending switches to a descending index named after the field.
        if (field != SortField) {
            SortField = field;
            cdsMain.setIndexName("");
            cdsMain.setIndexFieldNames(field->fieldName());
            return;
        }
        if (!IsAscending(cdsMain)) {
            cdsMain.setIndexName("");
            cdsMain.setIndexFieldNames(field->fieldName());
            return;
        }
        const std::string name = field->fieldName();
        // An existing index of that name is rewritten as descending rather than added a second
        // time.
        if (IndexDef* index = cdsMain.indexDefs().find(name)) {
            index->fields = name;
            index->descFields = name;
            index->options = ixDescending;
        } else {
            cdsMain.addIndex(name, name, ixDescending, name);
        }
        cdsMain.setIndexFieldNames("");
        cdsMain.setIndexName(name);
    } catch (const std::exception& error) {
        WriteAlertLog(kSortLogSource, std::string(kSortLogSource) + error.what(), "D");
    }
}

// ------------------------------------------------------------ digit classes

int TdmSingle::DigitsOfField(std::string_view fieldName, int defaultDigits) const {
    // Digit classes 0 to 10 are searched in order; the first whose non-empty spec text contains
    // the name gives the count, and defaultDigits is used otherwise.
    for (int n = 0; n <= 10; ++n) {
        std::string spec = GetDigitFieldSpec(n);
        if (!spec.empty() && spec.find(fieldName) != std::string::npos) return GetDigitCount(n);
    }
    return defaultDigits;
}

void TdmSingle::ApplyLocalCurrencyDigits() {
    // Without a broker the local currency is "". For each of the four digit types, the fields
    // registered under "SYS003||" plus the type's name get number formats with the local
    // currency's digits for that type; empty entries are skipped.
    std::string local = Brokers ? Brokers->GetSysValue("SYS003") : std::string();
    for (int type = 0; type < 4; ++type) {
        auto entry = CurrencyFieldRegistry.find(std::string("SYS003||") + currencyDigitTypeName(type));
        if (entry == CurrencyFieldRegistry.end() || TrimStr(entry->second).empty()) continue;
        ApplyNumberFormats(entry->second, GetCurrencyDigits(local, type), true);
    }
}

// ----------------------------------------------------------------- export

void TdmSingle::FetchAll(ClientDataSet& dataSet) {
    // Fetches packets until the server has no more or a packet comes back empty, then returns to
    // the first row.
    while (dataSet.moreToFetch() && dataSet.getNextPacket() > 0) {}
    dataSet.first();
}

void TdmSingle::ExportDisplayText(DataSet& dataSet, ui::Component* owner, std::string& text,
                                  const std::string& displayText, const std::string& fieldName) {
    text = displayText;
    // An empty value stays empty; a stored code shows the text its combo box shows for it.
    if (displayText.empty()) return;
    const ui::ComboBox* combo = comboOfField(owner, dataSet, fieldName);
    if (!combo) return;
    // Items read "shown TAB stored". The first item whose stored part equals the value gives its
    // shown part, so "Open\tY" turns "Y" into "Open"; items without a tab are skipped.
    for (const std::string& item : combo->items()) {
        std::size_t tab = item.find('\t');
        if (tab != std::string::npos && item.substr(tab + 1) == displayText) {
            text = item.substr(0, tab);
            return;
        }
    }
}

bool TdmSingle::ExportToXlsFile(ClientDataSet& dataSet, ui::Component* owner, bool) {
    // The three exports differ only in style; only the formatted one honours withDigits.
    return exportTo(dataSet, owner, ExportStyle::Direct, false);
}

bool TdmSingle::ExportToExcelFormatted(ClientDataSet& dataSet, ui::Component* owner, bool withDigits) {
    return exportTo(dataSet, owner, ExportStyle::Formatted, withDigits);
}

bool TdmSingle::ExportToExcelText(ClientDataSet& dataSet, ui::Component* owner, bool) {
    return exportTo(dataSet, owner, ExportStyle::Text, false);
}

std::string TdmSingle::exportFolder() const {
    // ExportFolder wins. Otherwise the path is the profile path, given a backslash if it lacks a
    // separator, plus "c_data\" and the user id; for example, "D:\prof" and user "U01" give
    // "D:\prof\c_data\U01".
    if (!ExportFolder.empty()) return ExportFolder;
    std::string root = TTessaroIniC().ProfilePath;
    if (!root.empty() && root.back() != '\\' && root.back() != '/') root += "\\";
    return root + "c_data\\" + (Brokers ? Brokers->UserId : std::string());
}

std::string TdmSingle::exportFileName(const std::string& folder) const {
    std::string base = folder + "\\" + (Brokers ? Brokers->ProgramId : std::string()) + "_" + timeStamp();
    // A second export in the same second gets a file of its own.
    std::string name = base + ".xls";
    // The first free name is taken: base.xls, then base_2.xls, base_3.xls and so on.
    for (int n = 2; fileExists(name); ++n) name = base + "_" + std::to_string(n) + ".xls";
    return name;
}

Variant TdmSingle::cellValue(DataSet& dataSet, ui::Component* owner, Field& field, ExportStyle style, bool withDigits) {
    // In every style, null cells stay empty and booleans become "Y" or "N".
    if (field.isNull()) return Variant();
    const FieldType type = field.dataType();
    if (type == FieldType::Boolean) return Variant(field.asBoolean() ? "Y" : "N");
    // Whole numbers are numeric cells in the Direct and Formatted styles; in the Text style they
    // fall through to the shown text.
    if (style != ExportStyle::Text && isWholeNumber(type)) return Variant(static_cast<double>(field.asInteger()));
    // Direct writes floats as they are; currency and BCD fall through to the shown text.
    if (style == ExportStyle::Direct && type == FieldType::Float) return Variant(field.asFloat());
    if (style == ExportStyle::Formatted && isFraction(type)) {
        // Formatted fractions keep the shown text for percent fields or when digits are not
        // wanted. Otherwise they are rounded to the field's digit class, which is 7 when no class
        // names the field.
        if (field.editMask() == PercentFieldEditMask() || !withDigits) return Variant(field.displayText());
        return Variant(RoundFloat(DigitsOfField(field.fieldName(), 7), field.asFloat()));
    }
    // Strings and memos go through ExportDisplayText, so codes chosen in a combo box are exported
    // as their shown text.
    if (type == FieldType::String || type == FieldType::Memo) {
        std::string text;
        ExportDisplayText(dataSet, owner, text, field.displayText(), field.fieldName());
        return Variant(text);
    }
    // Dates, large integers and the rest: the text the user sees.
    return Variant(field.displayText());
}

bool TdmSingle::exportTo(ClientDataSet& dataSet, ui::Component* owner, ExportStyle style, bool withDigits) {
    lastExportFile_.clear();
    // An inactive or empty set exports nothing and still counts as a success, with lastExportFile_
    // left empty.
    if (!dataSet.active() || dataSet.isEmpty()) return true;
    DataModuleOwner* form = ownerForm();
    auto say = [form](const std::string& text, unsigned buttons) { return form ? form->messageBox(text, buttons) : 0; };
    Bookmark here = dataSet.bookmark();
    dataSet.disableControls();
    // Restore runs on every exit, early returns and exceptions alike. It goes back to the saved
    // row if that bookmark is still valid, and re-enables the controls. Because it is declared
    // after here, it is destroyed while the bookmark still exists.
    struct Restore {
        DataSet& ds;
        const Bookmark& mark;
        ~Restore() {
            if (!mark.empty() && ds.bookmarkValid(mark)) ds.gotoBookmark(mark);
            ds.enableControls();
        }
    } restore{dataSet, here};
    // Every packet is fetched first, so that recordCount below counts all rows and the walk sees
    // all of them.
    FetchAll(dataSet);
    // The walk over the rows tells nobody of every row it passes.
    ScopedNamedEvents quiet(&dataSet, {"BeforeScroll", "AfterScroll"});
    std::vector<Field*> fields;
    // Hidden fields and the selection column are left out.
    for (Field* field : dataSet.fields())
        if (field->visible() && field != MultiSelectField) fields.push_back(field);
    // One row of labels and one row per record must fit the sheet.
    if (dataSet.recordCount() + 1 > XlsFilter::kMaxRows || static_cast<int>(fields.size()) > XlsFilter::kMaxColumns) {
        say(lang("sTooManyRows", "资料超过试算表的上限(65535 笔、256 栏),请缩小查询范围后再转出!"), ui::mbOK);
        return false;
    }
    std::string folder = exportFolder();
    // Creates the folder and any missing parents; a failure ends the export before any file
    // exists.
    if (!forceDirectories(folder)) {
        say(toUI("创建目录：") + folder + toUI(" 失败!"), ui::mbOK);
        return false;
    }
    std::string path = exportFileName(folder);
    XlsFilter filter(path, Brokers ? Brokers->ProgramId : std::string("Sheet1"));
    try {
        // If the file cannot be created, the export ends with false and lastExportFile_ stays
        // empty.
        filter.start();
    } catch (const EXlsCreateError&) {
        say("create file: " + path + "  failed!", ui::mbOK);
        return false;
    }
    // Row 0 holds the labels, so record rows start at 1.
    for (std::size_t c = 0; c < fields.size(); ++c) filter.writeText(0, static_cast<int>(c), fields[c]->displayLabel());
    int row = 1;
    for (dataSet.first(); !dataSet.eof(); dataSet.next(), ++row)
        for (std::size_t c = 0; c < fields.size(); ++c) {
            Variant value = cellValue(dataSet, owner, *fields[c], style, withDigits);
            // Only numeric variants become number cells; everything else, empty values included,
            // is written as text.
            bool number = value.type() == VarType::Float || value.type() == VarType::Integer;
            filter.writeData(row, static_cast<int>(c), number ? XlsCellType::Number : XlsCellType::Text, value);
        }
    filter.finish();
    // lastExportFile_ is set only once the file is finished; declining to open it still returns
    // true.
    lastExportFile_ = path;
    std::string question = ReplaceStr(lang("sOpenDoc", "转出文档: \r%s\r\r是否打开文档?"), "%s", path, false);
    if (say(question, ui::mbYes | ui::mbNo) == ui::mrYes) ShellOpen(path);
    return true;
}

}  // namespace corvane::data
