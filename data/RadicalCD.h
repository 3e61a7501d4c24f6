#pragma once

// TdmRadical, the root of every program's data module. It owns the
// connections to the application server (MIDAS) and to the lookup server
// (scLookUpData), logs the user in, keeps the company's date format and
// the server's date, stamps the audit fields of every record, turns the
// pending change counter FLAG into its stored value before saving,
// validates values against master tables through the broker's validator,
// and offers the field kinds (time, day, month, date, month-day,
// year-month, year, percent, duration, converted text, typed codes) as
// handlers that programs attach to their fields, by name or directly.
//
// The data module is owned by the program's window (a DataModuleOwner)
// and reaches the host only through the window's broker.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataModuleOwner.h"
#include "data/FieldKinds.h"
#include "platform/core/Variant.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataModule.h"
#include "platform/db/SocketConnection.h"

namespace corvane::host {
class TBrokers;
}

namespace corvane::data {

// The audit fields every main table carries; FLAG is the change counter.
inline constexpr const char* kAuditFields[] = {"COMPANY",  "CREATOR",   "USR_GROUP", "CREATE_DATE",
                                               "MODIFIER", "MODI_DATE", "FLAG"};
bool isAuditField(std::string_view fieldName);

class TdmRadical : public db::DataModule {
    CORVANE_COMPONENT()
public:
    TdmRadical();
    ~TdmRadical() override;

    // Set by the window's LoadRights before it connects.
    host::TBrokers* Brokers = nullptr;
    int DateFormatType = 1;
    std::string DateSeparator = "/";
    std::string ServerDate;
    Variant AppServer;
    bool LoginFlag = true;
    // The server's answer to the last login (0 accepted), -1 before any.
    std::int64_t LoginStatus = -1;

    db::SocketConnection& MIDAS;
    db::ClientDataSet& cdsSaveCondition;
    db::SocketConnection& scLookUpData;

    // ---- virtual slots
    // Programs fill the defaults of a new record of the main data set here.
    virtual void SetNewRecordDefaults() {}
    virtual void StampAuditFields(db::DataSet& dataSet);
    virtual bool IsLocalServer() const = 0;

    // ---- dynamic operations
    virtual bool AfterServerConnect() { return false; }
    // Connects to the application server of the client profile and logs in.
    // False when there is no server object or the login was refused
    // (LoginStatus tells why); nothing is opened then. Connection errors raise.
    virtual bool ConnectServer();
    // False (logged) when the lookup server cannot be reached: the program
    // goes on without it.
    virtual bool ConnectLookupServer();
    // Resolves the change counters, posts and applies the changes allowing
    // no error: true when the server stored every change.
    virtual bool SaveDataSet(db::DataSet& dataSet);
    virtual void OpenDataSets();

    // ---- other operations
    void FetchServerDate();
    void InitNewRecordFields(db::DataSet& dataSet);
    void ShowAuditFields(db::DataSet& dataSet, bool show);
    void SetAuditFieldLabels(db::DataSet& dataSet);
    void TranslateFieldLabels();
    std::string BuildKeyCondition(const db::DataSet& dataSet, std::string_view fields, std::string_view defaultTable,
                                  std::string_view sqlNames = {}) const;
    // "#,##0.#######" for 0 decimals, "#,##0." and the decimals as zeros
    // (at most 11) for more; a negative count keeps the current format.
    std::string NumberFieldDisplayFormat(int decimals);
    std::string NumberFieldEditFormat() const { return "##0.#######"; }

    // ---- lookup validation. Kind "E" shows the error and aborts silently,
    // "W" warns and aborts unless the user answers OK, any other only
    // returns false.
    bool CheckNotExists(db::Field& field, std::string_view table, std::string_view kind, std::string_view fields,
                        std::string_view checkCode);
    bool CheckExists(db::Field& field, std::string_view table, std::string_view kind, Variant& result,
                     const Variant& params, std::string_view checkCode);
    bool CheckExistsFill(db::Field& field, std::string_view table, std::string_view kind, const Variant& params,
                         std::string_view fillFields, std::string_view checkCode);
    bool CheckExistsDefault(db::Field& field, std::string_view table, std::string_view kind,
                            std::string_view fillFields, std::string_view checkCode);
    bool LookupValue(db::Field& field, std::string_view table, Variant& result, const Variant& params,
                     std::string_view checkCode);
    // Result: [number of values the server answered, the values...].
    bool LookupValueCounted(db::Field& field, std::string_view table, Variant& result, const Variant& params,
                            std::string_view checkCode);

    // ---- field kinds: edit masks and handlers
    DateFormat dateFormat() const { return DateFormat{DateFormatType, DateSeparator}; }
    std::string TimeFieldEditMask() const { return timeEditMask(); }
    std::string DayFieldEditMask() const { return dayEditMask(); }
    std::string MonthFieldEditMask() const { return monthEditMask(); }
    std::string DateFieldEditMask() const { return dateEditMask(dateFormat()); }
    std::string MDFieldEditMask() const { return monthDayEditMask(dateFormat()); }
    std::string YMFieldEditMask() const { return yearMonthEditMask(dateFormat()); }
    std::string YearFieldEditMask() const { return yearEditMask(dateFormat()); }
    std::string PercentFieldEditMask() const { return percentEditMask(); }
    std::string SecondFieldEditMask() const { return secondEditMask(); }

    void TimeFieldSetText(db::Field& sender, const std::string& text);
    void TimeFieldGetText(db::Field& sender, std::string& text, bool displayText);
    void TimeFieldValidate(db::Field& sender);
    void DayFieldSetText(db::Field& sender, const std::string& text);
    void DayFieldValidate(db::Field& sender);
    void MonthFieldSetText(db::Field& sender, const std::string& text);
    void MonthFieldValidate(db::Field& sender);
    void DateFieldSetText(db::Field& sender, const std::string& text);
    void DateFieldGetText(db::Field& sender, std::string& text, bool displayText);
    void DateFieldValidate(db::Field& sender);
    void MDFieldSetText(db::Field& sender, const std::string& text);
    void MDFieldGetText(db::Field& sender, std::string& text, bool displayText);
    void MDFieldValidate(db::Field& sender);
    void YMFieldSetText(db::Field& sender, const std::string& text);
    void YMFieldGetText(db::Field& sender, std::string& text, bool displayText);
    void YMFieldValidate(db::Field& sender);
    void YearFieldSetText(db::Field& sender, const std::string& text);
    void YearFieldGetText(db::Field& sender, std::string& text, bool displayText);
    void PercentFieldSetText(db::Field& sender, const std::string& text);
    void PercentFieldGetText(db::Field& sender, std::string& text, bool displayText);
    void SecondFldSetText(db::Field& sender, const std::string& text);
    void SecondFldGetText(db::Field& sender, std::string& text, bool displayText);
    void DateTimeFieldGetText(db::Field& sender, std::string& text, bool displayText);
    void DOGetText(db::Field& sender, std::string& text, bool displayText);
    void DOSetText(db::Field& sender, const std::string& text);

    // Typed codes: stored as typed, or looked up in the master table,
    // as the company's setting says.
    void BarCodeFieldSetText(db::Field& field, const std::string& text, const Variant& params = {},
                             std::string_view kind = "63", std::string_view table = "INVMB");
    void CostFieldSetText(db::Field& field, const std::string& text, const Variant& params = {},
                          std::string_view kind = "66", std::string_view table = "ACTMA");
    void CustomerFieldSetText(db::Field& field, const std::string& text);
    void ProviderFieldSetText(db::Field& field, const std::string& text, std::string_view kind);

    // The published handler of that name (OnSetText, OnGetText or
    // OnValidate signature); empty when there is none.
    virtual component::MethodRef FieldHandler(std::string_view handlerName);
    // Attaches the named handler to the field's matching event; false when
    // there is no handler of that name.
    bool BindFieldHandler(db::Field& field, std::string_view handlerName);

    // The window that owns the data module; null when it has none.
    DataModuleOwner* ownerForm() const;

protected:
    // Shows the message (type letter, code, arguments) through the broker
    // and ends the operation silently.
    [[noreturn]] void failWith(std::string_view type, std::string_view code, const std::vector<Variant>& args = {});
    std::string toUI(std::string_view text) const;
    std::string fromUI(std::string_view text) const;
    // Gives the client data sets the module owns the server object.
    void bindDataSetsToServer();
    // The connection's address and port from the client profile.
    void locateServer(std::string& address, int& port) const;

private:
    void connectMidas(const std::string& address, int port);
    bool validating(const db::Field& field) const;
    void resolveChangeCounters(db::DataSet& dataSet);
    void resolveCurrentCounter(db::DataSet& dataSet);
    void typedCodeSetText(db::Field& field, const std::string& text, std::string_view setting, std::string_view table,
                          std::string_view kind, const Variant& params, bool otherLooksUp);
    std::string sysValue(std::string_view name) const;

    std::string numberDisplayFormat_ = "#,##0.#######";
    // ownerForm() is asked for every text shown: the owner's cast is kept
    // while that owner lives.
    mutable const component::Component* castOwner_ = nullptr;
    mutable std::weak_ptr<const void> castOwnerLife_;
    mutable DataModuleOwner* castForm_ = nullptr;
};

}  // namespace corvane::data
