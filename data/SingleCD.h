#pragma once

// TdmSingle, the data module of a single-table maintenance window: values
// kept from one new record to the next, an automatically numbered last key
// field, values preset by the host, the multi-select column of the grid,
// sorting by a column, a further base-data check before a record may be
// changed, the reconcile handler that reports what the server refused, and
// the export of the main data set to a spreadsheet file.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/BaseCD.h"

namespace corvane::data {

// How an export writes its cells.
enum class ExportStyle {
    Direct,     // numbers as numbers, everything else as its text
    Formatted,  // numbers rounded to their digits, percent fields as shown
    Text,       // every value as its text
};

class TdmSingle : public TdmBase {
    CORVANE_COMPONENT()
public:
    TdmSingle();
    ~TdmSingle() override;

    // Field name and kept value; a single blank means nothing kept.
    std::vector<std::pair<std::string, std::string>> KeptValues;
    bool AutoSerialKey = false;
    std::string AutoKeyField;
    int KeyFieldCount = 0;
    // Row 0 field names, row 1 values (run modes 7 and 8).
    Variant PresetValues;
    db::Field* SortField = nullptr;
    std::string DefaultIndexFieldNames;
    db::Field* MultiSelectField = nullptr;
    bool ShowMultiSelect = false;
    // The folder exports go to; empty: the user's folder under the profile's "c_data\".
    std::string ExportFolder;

    // ---- virtual slots
    virtual void SetAutoSerialKey(bool on);
    virtual void ApplyPresetValues();
    virtual void GetAutoKeyField(std::string& name) const { name = AutoKeyField; }
    virtual bool ExportToXlsFile(db::ClientDataSet& dataSet, component::Component* owner, bool flag);
    virtual void BeforeInsertSave() {}
    virtual bool ExportToExcelFormatted(db::ClientDataSet& dataSet, component::Component* owner, bool withDigits);
    virtual bool ExportToExcelText(db::ClientDataSet& dataSet, component::Component* owner, bool flag);
    virtual void FetchAll(db::ClientDataSet& dataSet);
    virtual int DigitsOfField(std::string_view fieldName, int defaultDigits) const;
    virtual void ExportDisplayText(db::DataSet& dataSet, component::Component* owner, std::string& text,
                                   const std::string& displayText, const std::string& fieldName);
    virtual void ApplyLocalCurrencyDigits();

    // ---- overrides
    void SetKeyFields(std::string_view keys) override;
    void SetNewRecordDefaults() override;
    bool CanModifyRecord() override;
    bool SaveDataSet(db::DataSet& dataSet) override;
    void cdsMainBeforeOpen(db::DataSet& dataSet) override;
    void cdsMainAfterScroll(db::DataSet& dataSet) override;

    // ---- for the form and descendants
    void SetKeepFields(std::string_view names);
    void ClearKeptValues();
    void CaptureKeptValues();
    void RestoreKeptValues();
    void SortByField(std::string_view fieldName);
    bool IsAscending(const db::ClientDataSet& dataSet) const;
    void SetShowMultiSelect(bool show);
    void RefreshColorForCurrent() {}
    void cdsMainReconcileError(db::ClientDataSet& dataSet, const db::EReconcileError& error, UpdateKind kind,
                               db::ReconcileAction& action);

    // The file the last export wrote ("" when it wrote none).
    const std::string& lastExportFile() const { return lastExportFile_; }

private:
    bool exportTo(db::ClientDataSet& dataSet, component::Component* owner, ExportStyle style, bool withDigits);
    std::string exportFolder() const;
    std::string exportFileName(const std::string& folder) const;
    Variant cellValue(db::DataSet& dataSet, component::Component* owner, db::Field& field, ExportStyle style,
                      bool withDigits);
    void clearSort();
    std::string lang(std::string_view key, std::string_view defaultText) const;

    std::string lastExportFile_;
};

}  // namespace corvane::data
