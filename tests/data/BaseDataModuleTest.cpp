// The base data module's number formats, currencies, base-data
// permissions, data requests and grid views.

#include <gtest/gtest.h>

#include <filesystem>

#include "data/DataSetHelpers.h"
#include "data/GridView.h"
#include "platform/core/CodePage.h"
#include "tests/data/DataModuleFixture.h"

namespace corvane::test {

using db::ClientDataSet;
using db::DataSet;
using db::Field;

namespace {

// Every test starts on a module that is connected with cdsMain open. Questions that the module
// asks through dialogs are answered from the scripted service.
struct Base : ::testing::Test {
    ConnectedModule m;
    ClientDataSet& cds = m.dm.cdsMain;
    ui::ScriptedDialogService& dialogs = m.services.owner.dialogs;
    Field& field(const char* name) { return cds.fieldByName(name); }
    void SetUp() override { ASSERT_TRUE(m.connected); }
};

TEST_F(Base, DigitClassesFormatAndRoundTypedNumbers) {
    // Digit class 2 is given to MB004 and MB005. The data set name in the spec matches cdsMain
    // although its case differs. Class 3 was never set, so it reports -1.
    m.dm.SetDigitFields(2, "CdsMain:MB004,MB005");
    EXPECT_EQ(m.dm.GetDigitCount(2), 2);
    EXPECT_EQ(m.dm.GetDigitCount(3), -1);
    EXPECT_EQ(m.dm.GetDigitFieldSpec(2), "CdsMain:MB004,MB005");
    EXPECT_EQ(field("MB004").editFormat(), "##0.##");
    EXPECT_EQ(m.dm.GetFieldDigits("MB005"), 2);
    cds.edit();
    // Typed text may carry thousands separators. With 2 digits, 1,234.567 is stored rounded as
    // 1234.57.
    field("MB004").setText("1,234.567");
    EXPECT_DOUBLE_EQ(field("MB004").asFloat(), 1234.57);
    EXPECT_EQ(field("MB004").displayText(), "1,234.57");
    // With thousands separators and automatic zeros off, 5 shows as typed rather than padded to
    // two decimals.
    m.dm.QuantityThousand = false;
    m.dm.QuantityAutoZero = false;
    field("MB004").setText("5");
    EXPECT_EQ(field("MB004").displayText(), "5");
    // An override replaces the class's digit count. cancel at the end drops the edits.
    m.dm.SetDigitOverride(2, 3);
    EXPECT_EQ(m.dm.GetDigitCount(2), 3);
    cds.cancel();
}

TEST_F(Base, WithoutADigitClassTypedNumbersStayAsTyped) {
    // NumberFieldSetText keeps every typed decimal when no class applies, and it turns text that
    // is not a number into 0.
    ASSERT_TRUE(m.dm.BindFieldHandler(field("MB005"), "NumberFieldSetText"));
    cds.edit();
    field("MB005").setText("1.23456");
    EXPECT_DOUBLE_EQ(field("MB005").asFloat(), 1.23456);
    field("MB005").setText("abc");
    EXPECT_DOUBLE_EQ(field("MB005").asFloat(), 0);
    cds.cancel();
}

TEST_F(Base, TypedNumbersBeyondThePrecisionBecomeZero) {
    // Precision 5.2 allows 5 digits, 2 of them decimals, so the largest value is 999.99.
    m.dm.FieldPrecisions["MB004"] = "5.2";
    m.dm.SetDigitFields(3, "cdsMain:MB004");
    cds.edit();
    // Typing 1000 shows message 100280 quoting the limit and stores 0. The answer is queued before
    // each setText, because that setText raises the dialog.
    dialogs.queueAnswer(1);
    field("MB004").setText("1000");
    EXPECT_DOUBLE_EQ(field("MB004").asFloat(), 0);
    ASSERT_EQ(dialogs.dialogs().size(), 1u);
    EXPECT_EQ(dialogs.dialogs()[0].request.messageCode, "100280");
    EXPECT_NE(dialogs.dialogs()[0].request.text.find("999.99"), std::string::npos);
    field("MB004").setText("-999.99");
    EXPECT_DOUBLE_EQ(field("MB004").asFloat(), -999.99);
    dialogs.queueAnswer(1);
    // A value below -999.99 raises the other message, 100288, which quotes the negative limit.
    field("MB004").setText("-1000");
    EXPECT_EQ(dialogs.dialogs().back().request.messageCode, "100288");
    EXPECT_NE(dialogs.dialogs().back().request.text.find("-999.99"), std::string::npos);
    cds.cancel();
}

TEST_F(Base, FieldPrecisionsComeFromTheValidator) {
    // Each validator row gives a field name, a precision and a scale, which are joined as "12.2".
    // The lower-case name is stored under MB005, and an entry already present is not overwritten.
    m.services.validator.answers["NUMFD/01"] =
        Variant::arrayOf({Variant::arrayOf({"MB004", 16, 3}), Variant::arrayOf({"mb005", 12, 2})});
    m.dm.FieldPrecisions["MB004"] = "5.2";  // an entry already there stays
    m.dm.LoadFieldPrecisions("MPSMB");
    EXPECT_EQ(m.dm.FieldPrecisions["MB004"], "5.2");
    EXPECT_EQ(m.dm.FieldPrecisions["MB005"], "12.2");
    EXPECT_EQ(m.services.validator.recorder.callsOf("QueryData").back().args[3], Variant::arrayOf({"MPSMB"}));
}

TEST_F(Base, CurrencyDigitsAreAskedOnceWithTheCodeQuoted) {
    // For this row, the money kind reads 2 digits and the unit cost kind reads 5. The second
    // lookup for USD is served from the cache, so only one GETCOUNTER call is made.
    m.services.gateway.services["SimpleSql"] = Variant::arrayOf({Variant::arrayOf({"USD", 4, 2, 5, 3})});
    EXPECT_EQ(m.dm.GetCurrencyDigits("USD", data::cdtMoney), 2);
    EXPECT_EQ(m.dm.GetCurrencyDigits("USD", data::cdtUnitCost), 5);
    EXPECT_EQ(m.services.gateway.recorder.callsOf("GETCOUNTER").size(), 1u);
    m.services.gateway.services["SimpleSql"] = Variant();
    // A code the server does not know yields 0 for every kind and is cached, so the second kind
    // makes no new call. The quote in the code is doubled in the condition sent. A blank code
    // gives -1.
    EXPECT_EQ(m.dm.GetCurrencyDigits("R'B", data::cdtPrice), 0);  // unknown: zeros, cached
    EXPECT_EQ(m.dm.GetCurrencyDigits("R'B", data::cdtMoney), 0);
    auto calls = m.services.gateway.recorder.callsOf("GETCOUNTER");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[1].args[1][0].toString().find("MF001='R''B'"), std::string::npos);
    EXPECT_EQ(m.dm.GetCurrencyDigits(" ", data::cdtMoney), -1);
}

TEST_F(Base, MoneyFieldsFollowTheirCurrency) {
    m.services.gateway.services["SimpleSql"] = Variant::arrayOf({Variant::arrayOf({"JPY", 2, 0, 2, 0})});
    // The registry key ties the currency field MB003 to the money fields listed.
    // CurrencyFieldChanged then applies the currency's digits to them.
    m.dm.CurrencyFieldRegistry["cdsMainMB003||cdtMoney"] = "cdsMain:MB005";
    cds.edit();
    field("MB003").setAsString("JPY");
    m.dm.CurrencyFieldChanged(field("MB003"));
    field("MB005").setAsFloat(1234.56);
    // JPY's money digits are 0, so 1234.56 is rounded to 1,235 and the edit format loses its
    // decimals.
    EXPECT_EQ(field("MB005").displayText(), "1,235");  // no decimals, no "."
    EXPECT_EQ(field("MB005").editFormat(), "##0");
    cds.cancel();
}

TEST_F(Base, NumberPreferencesFromTheUsersSettings) {
    // The setting values are read without regard to case, and "no" counts as false.
    // QuantityFieldThousand is absent, so it defaults to true.
    m.services.gateway.services["GetUserDefine"] = Variant(
        u"<NumberFieldsSetting><QuantityFieldAutoZero>False</QuantityFieldAutoZero>"
        u"<MoneyFieldThousand>true</MoneyFieldThousand><MoneyFieldAutoZero>no</MoneyFieldAutoZero>"
        u"</NumberFieldsSetting>");
    m.dm.LoadNumberFieldSettings();
    EXPECT_FALSE(m.dm.QuantityAutoZero);
    EXPECT_TRUE(m.dm.QuantityThousand);  // missing: true
    EXPECT_TRUE(m.dm.MoneyThousand);
    EXPECT_FALSE(m.dm.MoneyAutoZero);
    EXPECT_EQ(m.services.gateway.recorder.callsOf("GETCOUNTER").back().args[1],
              Variant::arrayOf({"DEMO", "DS", "RESI01", "NumberFieldsSetting"}));
}

// ------------------------------------------------------------ base data

TEST_F(Base, BaseDataLimitsByTheServersAnswer) {
    std::string refused;
    // An empty answer allows the row. The request sends the program's code followed by "_", the
    // current row's key qualified by its table, and 20.
    m.server.baseLimitedAnswer = Variant();
    EXPECT_TRUE(m.dm.CheckBaseDataLimits(cds, "M11", refused));
    EXPECT_EQ(refused, "");
    auto sent = m.server.recorder.callsOf("GetBaseLimitedRecs").back().args;
    EXPECT_EQ(sent[0].toString(), "M11_");
    EXPECT_EQ(sent[1].toString(), "MPSMB.MB001='R001'");
    EXPECT_EQ(sent[2], Variant(20));

    // The answer is a count and a list of allowed keys. A count of 0 refuses everything, and this
    // is reported as ALL. A count of 20 or -1 with an empty list allows the row.
    m.server.baseLimitedAnswer = Variant::arrayOf({0, Variant::arrayOf({})});
    EXPECT_FALSE(m.dm.CheckBaseDataLimits(cds, "M11", refused));
    EXPECT_EQ(refused, "ALL");

    m.server.baseLimitedAnswer = Variant::arrayOf({20, Variant::arrayOf({})});
    EXPECT_TRUE(m.dm.CheckBaseDataLimits(cds, "M11", refused));
    m.server.baseLimitedAnswer = Variant::arrayOf({-1, Variant::arrayOf({})});
    EXPECT_TRUE(m.dm.CheckBaseDataLimits(cds, "M11", refused));
}

TEST_F(Base, RefusedRowsAreListedFourAtMost) {
    std::vector<Variant> allowed;
    for (int n = 6; n <= 30; ++n) {
        char key[16];
        // Keys are padded with spaces to the field's width, because the check compares them
        // padded. R006 to R030 are allowed, which leaves R001 to R005 refused.
        std::snprintf(key, sizeof key, "R%03d      ", n);  // padded to the field size
        allowed.emplace_back(key);
    }
    m.server.baseLimitedAnswer = Variant::arrayOf({25, Variant::arrayOf(allowed)});
    cds.last();
    std::string refused;
    EXPECT_FALSE(m.dm.CheckBaseDataLimits(cds, "M11", refused));
    // Five rows are refused. The first four are listed, separated by ";", followed by "..." for
    // the rest. The current record moves from the last row back to the first refused one.
    EXPECT_EQ(refused, "R001      ;R002      ;R003      ;R004      ;...");
    EXPECT_EQ(field("MB001").asString(), "R001");  // the first refused row is current

    // The server counts rows this client has not fetched: every row held is allowed.
    allowed.clear();
    for (int n = 1; n <= 20; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "R%03d      ", n);
        allowed.emplace_back(key);
    }
    m.server.baseLimitedAnswer = Variant::arrayOf({25, Variant::arrayOf(allowed)});
    EXPECT_TRUE(m.dm.CheckBaseDataLimits(cds, "M11", refused));
    EXPECT_EQ(refused, "");
}

TEST_F(Base, AFailedPermissionCheckFailsClosed) {
    // When the server call raises, the check refuses, as ALL, rather than allowing.
    m.server.baseLimitedRaises = true;
    std::string refused;
    EXPECT_FALSE(m.dm.CheckBaseDataLimits(cds, "M11", refused));
    EXPECT_EQ(refused, "ALL");
}

// ------------------------------------------------------------ helpers

TEST_F(Base, DataRequestsOpenWithTheirCondition) {
    // A condition opens only its rows. "all" opens one packet of 20. A condition that matches
    // nothing still succeeds, with an empty set.
    EXPECT_TRUE(data::OpenByDataRequest(cds, "MPSMB.MB001='R003'", "MB001"));
    EXPECT_EQ(cds.recordCount(), 1);
    EXPECT_TRUE(data::OpenByDataRequest(cds, "all", "MB001"));
    EXPECT_EQ(cds.recordCount(), 20);
    EXPECT_TRUE(data::OpenByDataRequest(cds, "1=2", "MB001"));
    EXPECT_TRUE(cds.isEmpty());
    // A provider the server lacks makes the open fail and leaves the data set closed.
    cds.setProviderName("pvdNone");
    EXPECT_FALSE(data::OpenByDataRequest(cds, "All", ""));  // reported, logged
    EXPECT_FALSE(cds.active());
}

TEST_F(Base, GoLastOrFetch) {
    // The first call moves to the last fetched record. A second call, made from there, fetches the
    // next packet, which brings the count to 30.
    data::GoLastOrFetch(cds);
    EXPECT_EQ(cds.recNo(), 20);
    data::GoLastOrFetch(cds);
    EXPECT_EQ(cds.recordCount(), 30);
}

TEST_F(Base, FindEmptyRequiredField) {
    cds.append();
    Field* empty = nullptr;
    field("MB001").setAsString("N1");
    // Groups are separated by ";". A group for another data set and the unknown field XX are
    // skipped. MB001 is filled, so MB002 is the first empty required field.
    EXPECT_TRUE(data::FindEmptyRequiredField(cds, "cdsOther:MB001;CDSMAIN:MB001,XX,MB002", empty));
    EXPECT_EQ(empty, &field("MB002"));
    // A read-only field is not checked, so the search fails and clears the out pointer.
    field("MB002").setReadOnly(true);
    EXPECT_FALSE(data::FindEmptyRequiredField(cds, "cdsMain:MB001,MB002", empty));
    EXPECT_EQ(empty, nullptr);
    cds.cancel();
}

TEST_F(Base, CascadeDeleteHoldsTheEventsOffWhenAsked) {
    int deletes = 0;
    cds.AfterDelete = [&deletes](DataSet&) { ++deletes; };
    cds.first();
    // The third argument holds AfterDelete off during the delete and restores the handler
    // afterwards. The second delete fires it. Both deletes stay pending until cancelUpdates.
    EXPECT_TRUE(data::CascadeDelete(cds, false, true));
    EXPECT_EQ(deletes, 0);
    EXPECT_TRUE(cds.AfterDelete);  // put back
    EXPECT_EQ(cds.recordCount(), 19);
    EXPECT_TRUE(data::CascadeDelete(cds, false, false));
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(cds.changeCount(), 2);
    cds.cancelUpdates();
}

TEST_F(Base, ManagementFieldsShowAndHide) {
    // Hiding affects only the management fields such as FLAG. When they are shown, CREATOR is also
    // read-only.
    m.dm.ShowManagementFields(false);
    EXPECT_FALSE(field("FLAG").visible());
    EXPECT_TRUE(field("MB001").visible());
    m.dm.ShowManagementFields(true);
    EXPECT_TRUE(field("CREATOR").visible());
    EXPECT_TRUE(field("CREATOR").readOnly());
}

// ------------------------------------------------------------ grid views

TEST_F(Base, GridViewsPerUserWithASharedFallback) {
    std::filesystem::path shared = m.installation.root() / "c_Data";
    field("MB002").setDisplayWidth(33);
    field("MB004").setDisplayFormat("#,##0.0");
    field("MB003").setIndex(0);
    // An empty user id saves the view shared by all users, in c_Data.
    ASSERT_TRUE(data::SaveGridView("", "RESI01C", cds, -1));  // the shared view
    ASSERT_TRUE(std::filesystem::exists(shared / "RESI01C.ugs"));
    field("MB002").setDisplayWidth(5);
    field("MB004").setDisplayFormat("");
    field("MB001").setIndex(0);
    // DS has no file of their own, so loading falls back to the shared view and restores width,
    // format and field order.
    ASSERT_TRUE(data::LoadGridView("DS", "RESI01C", cds, -1));  // DS has none of their own
    EXPECT_EQ(field("MB002").displayWidth(), 33);
    EXPECT_EQ(field("MB004").displayFormat(), "#,##0.0");
    EXPECT_EQ(field("MB003").index(), 0);

    field("MB002").setDisplayWidth(12);
    // DS's own view goes to c_Data/DS. Saving twice rewrites its [cdsMain] section rather than
    // adding a second one.
    ASSERT_TRUE(data::SaveGridView("DS", "RESI01C", cds, -1));
    ASSERT_TRUE(data::SaveGridView("DS", "RESI01C", cds, -1));  // rewritten, not doubled
    std::string text = *readFile(shared / "DS" / "RESI01C.ugs");
    EXPECT_EQ(text.find("[cdsMain]"), text.rfind("[cdsMain]"));
    field("MB002").setDisplayWidth(5);
    // Once DS has a view of their own, loading it takes precedence over the shared one.
    ASSERT_TRUE(data::LoadGridView("DS", "RESI01C", cds, -1));
    EXPECT_EQ(field("MB002").displayWidth(), 12);
}

TEST_F(Base, GridViewIdsCannotLeaveTheirFolder) {
    // Parent references, either separator, a drive colon and the empty string are refused, so both
    // ids are kept to single names in their folder.
    for (const char* id : {"..", "../x", "a/b", "a\\b", "C:x", ""}) EXPECT_FALSE(data::isPlainFileName(id)) << id;
    EXPECT_FALSE(data::SaveGridView("..", "RESI01C", cds, -1));
    EXPECT_FALSE(data::SaveGridView("DS", "..\\RESI01C", cds, -1));
    EXPECT_FALSE(data::LoadGridView("DS/../..", "RESI01C", cds, -1));
    EXPECT_EQ(data::gridViewSection(cds, 2), "cdsMain");
}

}  // namespace
}  // namespace corvane::test
