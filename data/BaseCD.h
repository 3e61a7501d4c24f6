#pragma once

// TdmBase, the second layer of every program's data module. It owns the
// program's main data set cdsMain (and cdsMainColor for colour
// management), reads the program definition of the login data and opens
// the main data set when the server connection is made, fetches packets
// as the user scrolls, formats numeric fields by digit class, currency and
// the user's number preferences, checks typed numbers against their
// precision, checks base-data permissions of detail rows on the server,
// and drives the record events through its owner form.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/RadicalCD.h"
#include "platform/db/DataSource.h"

namespace corvane::data {

// The digit counts of one currency (CMSMF).
enum TCurrencyDigitType : int { cdtPrice = 0, cdtMoney = 1, cdtUnitCost = 2, cdtCostsAmount = 3 };
const char* currencyDigitTypeName(int type);

struct TCurrencySetting {
    std::string code;
    int digits[4] = {0, 0, 0, 0};  // by TCurrencyDigitType
};

class TdmBase : public TdmRadical {
    CORVANE_COMPONENT()
public:
    TdmBase();
    ~TdmBase() override;

    db::ClientDataSet& cdsMain;
    db::DataSource& dsMain;
    db::ClientDataSet& cdsMainColor;
    db::DataSource& dsMainColor;

    // The program definition (login data M11_*, D11_*).
    std::string MainTable;
    std::string KeyFields;
    std::string MasterSelectColumns;
    std::string DetailSelectColumns;
    std::string DetailJoinClause;
    // FIELDNAME -> "precision.scale".
    std::map<std::string, std::string> FieldPrecisions;
    int ServerRecordCount = 0;
    bool FetchOnScroll = true;
    bool MoneyAutoZero = true, MoneyThousand = true, QuantityAutoZero = true, QuantityThousand = true;
    std::string SystemQuantityFields;
    // "<field component>||<digit type name>" -> field spec; "SYS003" names
    // the local currency.
    std::map<std::string, std::string> CurrencyFieldRegistry;

    // ---- virtual slots
    virtual void SetKeyFields(std::string_view keys);
    virtual void ParseMasterSelect(std::string_view sql);
    virtual void ParseDetailSelect(std::string_view sql);
    virtual void DataModuleReady() {}
    virtual void LoadFieldPrecisions(std::string_view table);
    virtual void ApplyCurrencyDigits(db::DataSet* dataSet, db::Field* field, std::string_view currencyCode);
    virtual void BindCurrencyField(db::Field& field);
    // True when every row is allowed; refusedKeys lists the first refused
    // rows ("ALL" when none is allowed or the server cannot tell).
    virtual bool CheckBaseDataLimits(db::DataSet& dataSet, std::string prefix, std::string& refusedKeys);
    virtual bool CanModifyRecord() { return true; }

    virtual void ShowManagementFields(bool show);

    bool AfterServerConnect() override;
    bool IsLocalServer() const override;

    // ---- digit classes and number formats
    void SetDigitFields(int digits, std::string_view spec);
    // The attached count that overrides class n (0: none).
    void SetDigitOverride(int digits, int count);
    std::string GetDigitFieldSpec(int digits) const;
    int GetDigitCount(int digits) const;
    int GetCurrencyDigits(std::string_view currencyCode, int digitType);
    int GetFieldDigits(std::string_view fieldName);
    void ApplyNumberFormats(std::string_view spec, int digits, bool money);
    void LoadNumberFieldSettings();

    // ---- handlers
    void NumberFieldSetText(db::Field& field, const std::string& text);
    void MoneyFieldGetText(db::Field& field, std::string& text, bool displayText);
    void QuantityFieldGetText(db::Field& field, std::string& text, bool displayText);
    void CurrencyFieldChanged(db::Field& field);
    component::MethodRef FieldHandler(std::string_view handlerName) override;

    // ---- record events of cdsMain
    virtual void cdsMainBeforeOpen(db::DataSet& dataSet) { (void)dataSet; }
    virtual void cdsMainAfterOpen(db::DataSet& dataSet);
    virtual void cdsMainAfterEdit(db::DataSet& dataSet);
    virtual void cdsMainBeforePost(db::DataSet& dataSet);
    virtual void cdsMainBeforeScroll(db::DataSet& dataSet);
    virtual void cdsMainAfterScroll(db::DataSet& dataSet);
    virtual void cdsMainNewRecord(db::DataSet& dataSet);

protected:
    void beforeDestruction() override;

private:
    struct DigitClass {
        std::string spec;
        int overrideCount = 0;
    };
    int systemQuantityDigits(std::string_view fieldName);
    int digitClassOfField(std::string_view fieldName) const;
    int currencyDigitsOfField(std::string_view fieldName);
    db::Field* findModuleField(std::string_view componentName) const;
    db::ClientDataSet* findDataSet(std::string_view name) const;
    std::string limitCondition(std::string_view prefix, const std::string& keyList) const;
    bool readLimitAnswer(db::DataSet& dataSet, const Variant& answer, const std::string& keyList,
                         std::string& refusedKeys);

    std::vector<std::pair<int, DigitClass>> digitClasses_;  // in the order registered
    std::string systemQuantityDigitsText_;
    bool systemQuantityDigitsRead_ = false;
    std::map<std::string, TCurrencySetting> currencyCache_;
};

}  // namespace corvane::data
