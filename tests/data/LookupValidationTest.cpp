// Values checked against master tables through the broker's validator, and
// the field kinds' handlers with their messages.

#include <gtest/gtest.h>

#include "tests/data/DataModuleFixture.h"

namespace corvane::test {

using db::ClientDataSet;
using db::Field;

namespace {

// Each test starts with an appended empty record. lastMessage gives the type and code of the
// latest dialog, or empty text when none was shown.
struct Lookups : ::testing::Test {
    ConnectedModule m;
    ClientDataSet& cds = m.dm.cdsMain;
    host::doubles::FakeValidator& validator = m.services.validator;
    ui::ScriptedDialogService& dialogs = m.services.owner.dialogs;
    Field& field(const char* name) { return cds.fieldByName(name); }
    void SetUp() override {
        ASSERT_TRUE(m.connected);
        cds.append();
    }
    std::string lastMessage() const {
        return dialogs.dialogs().empty()
                   ? std::string()
                   : dialogs.dialogs().back().request.messageType + " " + dialogs.dialogs().back().request.messageCode;
    }
};

TEST_F(Lookups, CheckNotExistsRefusesAKnownKey) {
    // Validator answers are keyed by the table and the last argument joined with a slash.
    validator.answers["MPSMB/01"] = Variant::arrayOf({"R001", "x"});
    field("MB001").setAsString("R001");
    // queueAnswer scripts the reply to the next dialog; with kind E the check shows E 000002 and
    // aborts.
    dialogs.queueAnswer(1);
    EXPECT_THROW(m.dm.CheckNotExists(field("MB001"), "MPSMB", "E", "MB001", "01"), EAbort);
    EXPECT_EQ(lastMessage(), "E 000002");
    EXPECT_NE(dialogs.dialogs().back().request.text.find("MB001"), std::string::npos);
    // The values of the fields named, then one empty element.
    const auto calls = validator.recorder.callsOf("CheckValue");
    ASSERT_FALSE(calls.empty());
    // The fourth validator argument carries MB001's value followed by an empty element.
    EXPECT_EQ(calls.back().args[3], Variant::arrayOf({"R001", ""}));

    // Kind N refuses without a dialog; kind W shows W 000005, goes on when the reply is 1 and
    // aborts when it is 2.
    EXPECT_FALSE(m.dm.CheckNotExists(field("MB001"), "MPSMB", "N", "", "01"));
    dialogs.queueAnswer(1);
    EXPECT_FALSE(m.dm.CheckNotExists(field("MB001"), "MPSMB", "W", "", "01"));
    EXPECT_EQ(lastMessage(), "W 000005");
    dialogs.queueAnswer(2);
    EXPECT_THROW(m.dm.CheckNotExists(field("MB001"), "MPSMB", "W", "", "01"), EAbort);
    // No dialog appeared beyond the queued replies.
    EXPECT_TRUE(dialogs.unexpected().empty());
}

TEST_F(Lookups, CheckNotExistsPassesNewAndEmptyValuesAndBrowsingRecords) {
    std::size_t asked = validator.recorder.callsOf("CheckValue").size();
    // An empty value never reaches the validator; an unknown value passes; after cancel the check
    // passes as well.
    EXPECT_TRUE(m.dm.CheckNotExists(field("MB001"), "MPSMB", "E", "MB001", "01"));  // empty
    EXPECT_EQ(validator.recorder.callsOf("CheckValue").size(), asked);
    field("MB001").setAsString("NEW");
    EXPECT_TRUE(m.dm.CheckNotExists(field("MB001"), "MPSMB", "E", "MB001", "01"));
    cds.cancel();
    EXPECT_TRUE(m.dm.CheckNotExists(field("MB001"), "MPSMB", "E", "MB001", "01"));
    EXPECT_TRUE(dialogs.dialogs().empty());
}

TEST_F(Lookups, CheckExistsSendsTheFieldTextUnlessGivenParameters) {
    validator.answers["CMSMB/01"] = Variant::arrayOf({"第二工厂"});
    field("MB003").setAsString("F02");
    Variant result;
    // No parameters, blank text, or an array equal to the field's text all send the field's text
    // F02; an explicit X replaces it.
    for (const Variant& params : {Variant(), Variant("  "), Variant::arrayOf({"F02"})}) {
        EXPECT_TRUE(m.dm.CheckExists(field("MB003"), "CMSMB", "E", result, params, "01"));
        EXPECT_EQ(validator.recorder.callsOf("CheckValue").back().args[3], Variant::arrayOf({"F02"}));
    }
    EXPECT_TRUE(m.dm.CheckExists(field("MB003"), "CMSMB", "E", result, Variant("X"), "01"));
    EXPECT_EQ(validator.recorder.callsOf("CheckValue").back().args[3], Variant::arrayOf({"X"}));
    // result receives the validator's answer array.
    EXPECT_EQ(result, Variant::arrayOf({"第二工厂"}));

    field("MB003").setAsString("F99");
    // With no answers the key is unknown: CheckExists with kind E shows E 000001 and aborts, while
    // LookupValue only returns false.
    validator.answers.clear();
    dialogs.queueAnswer(1);
    EXPECT_THROW(m.dm.CheckExists(field("MB003"), "CMSMB", "E", result, Variant(), "01"), EAbort);
    EXPECT_EQ(lastMessage(), "E 000001");
    EXPECT_FALSE(m.dm.LookupValue(field("MB003"), "CMSMB", result, Variant(), "01"));
}

TEST_F(Lookups, CheckExistsFillWritesTheAnswerIntoTheNamedFields) {
    validator.answers["CMSMB/02"] = Variant::arrayOf({"F01", "第一工厂"});
    field("MB004").setAsString("0");
    field("MB003").setReadOnly(true);  // forced: read-only fields are written too
    // The answer's elements are written in order into MB003 and MB003C; MB003 is written even
    // though read-only, and it stays read-only afterwards.
    EXPECT_TRUE(m.dm.CheckExistsDefault(field("MB004"), "CMSMB", "N", "MB003,MB003C", "02"));
    EXPECT_EQ(field("MB003").asString(), "F01");
    EXPECT_EQ(field("MB003C").asString(), "第一工厂");
    EXPECT_TRUE(field("MB003").readOnly());

    field("MB004").clear();  // an empty field empties the fill fields
    EXPECT_TRUE(m.dm.CheckExistsFill(field("MB004"), "CMSMB", "N", Variant(), "MB003,MB003C", "02"));
    EXPECT_EQ(field("MB003").asString(), "");
    EXPECT_EQ(field("MB003C").asString(), "");
}

TEST_F(Lookups, LookupValueCountedPrefixesTheCount) {
    validator.answers["CMSMB/01"] = Variant::arrayOf({"第二工厂", "昆山"});
    field("MB003").setAsString("F02");
    Variant result;
    EXPECT_TRUE(m.dm.LookupValueCounted(field("MB003"), "CMSMB", result, Variant::arrayOf({"F02"}), "01"));
    // The counted form puts the element count first, so two answer elements give {2, …}; with no
    // answer, result is {0} and the call returns false.
    EXPECT_EQ(result, Variant::arrayOf({2, "第二工厂", "昆山"}));
    validator.answers.clear();
    EXPECT_FALSE(m.dm.LookupValueCounted(field("MB003"), "CMSMB", result, Variant::arrayOf({"F02"}), "01"));
    EXPECT_EQ(result, Variant::arrayOf({0}));
}

TEST_F(Lookups, FieldKindHandlersBoundByName) {
    Field& time = field("MB002");
    EXPECT_TRUE(m.dm.BindFieldHandler(time, "TimeFieldSetText"));
    EXPECT_TRUE(m.dm.BindFieldHandler(time, "TimeFieldGetText"));
    // Handler names match without regard to case; an unknown name returns false.
    EXPECT_TRUE(m.dm.BindFieldHandler(time, "timefieldvalidate"));
    EXPECT_FALSE(m.dm.BindFieldHandler(time, "NoSuchHandler"));
    time.setText("09:30");
    EXPECT_EQ(time.asString(), "0930");
    EXPECT_EQ(time.displayText(), "09:30");
    dialogs.queueAnswer(1);
    // The validate handler rejects 25:00 with E 100187 and leaves the old value in place.
    EXPECT_THROW(time.setText("25:00"), EAbort);
    EXPECT_EQ(lastMessage(), "E 100187");
    EXPECT_EQ(time.asString(), "0930");  // the field keeps its value
    // An all-blank mask stores empty text.
    time.setText("  :  ");
    EXPECT_EQ(time.asString(), "");

    Field& percent = field("MB004");
    ASSERT_TRUE(m.dm.BindFieldHandler(percent, "PercentFieldSetText"));
    ASSERT_TRUE(m.dm.BindFieldHandler(percent, "PercentFieldGetText"));
    percent.setText("12.5%");
    // Percent handlers store 12.5% as 0.125 and show it with two decimals.
    EXPECT_DOUBLE_EQ(percent.asFloat(), 0.125);
    EXPECT_EQ(percent.displayText(), "12.50%");
}

TEST_F(Lookups, DatesFollowTheCompanysFormat) {
    Field& date = field("MB002");
    m.dm.DateFormatType = 2;
    m.dm.DateSeparator = "-";
    for (const char* name : {"DateFieldSetText", "DateFieldGetText", "DateFieldValidate"})
        ASSERT_TRUE(m.dm.BindFieldHandler(date, name));
    // Type 2 with a dash reads month first, so 01-05-2024 stores 20240105.
    date.setText("01-05-2024");
    EXPECT_EQ(date.asString(), "20240105");
    EXPECT_EQ(date.displayText(), "01-05-2024");
    date.setText("");
    EXPECT_EQ(date.asString(), "");
    m.dm.DateFormatType = 4;
    Field& year = field("MB003");
    ASSERT_TRUE(m.dm.BindFieldHandler(year, "YearFieldGetText"));
    year.setAsString("2024");
    // Type 4 shows the stored 2024 as 113, as yearShown does for era2.
    EXPECT_EQ(year.displayText(), "113");
}

TEST_F(Lookups, YearMonthChecks) {
    Field& ym = field("MB002");
    for (const char* name : {"YMFieldSetText", "YMFieldValidate"}) ASSERT_TRUE(m.dm.BindFieldHandler(ym, name));
    dialogs.queueAnswer(1);
    // 2024/13 fails on the month with E 100002, and 1700/05 fails on the year with E 200820;
    // 2024/5 stores the zero-padded 202405.
    EXPECT_THROW(ym.setText("2024/13"), EAbort);
    EXPECT_EQ(lastMessage(), "E 100002");
    dialogs.queueAnswer(1);
    EXPECT_THROW(ym.setText("1700/05"), EAbort);
    EXPECT_EQ(lastMessage(), "E 200820");
    ym.setText("2024/5");
    EXPECT_EQ(ym.asString(), "202405");
}

TEST_F(Lookups, AuditDateTimesShowInTheCompanysFormat) {
    field("CREATE_DATE").setAsString("20240105 08:30:00");
    // The stored date-time is shown with slashes and a trailing millisecond part.
    EXPECT_EQ(field("CREATE_DATE").displayText(), "2024/01/05 08:30:00:000");
}

TEST_F(Lookups, TypedCodesAreStoredOrLookedUpAsTheCompanySays) {
    host::TBrokers& broker = m.services.broker;
    Field& code = field("MB002");
    m.services.lookupWindow.rows = Variant::arrayOf({Variant::arrayOf({"A-1002", "齿轮箱"})});
    // With SYS053 set to 1 the text is stored as typed and the lookup window is never asked. With
    // 2, F2GetData is called and the first column of the chosen row is stored. Any other value
    // leaves the field unchanged, except that empty text clears it.
    broker.SetSysValue("SYS053", "1");
    m.dm.BarCodeFieldSetText(code, "typed");
    EXPECT_EQ(code.asString(), "typed");
    EXPECT_TRUE(m.services.lookupWindow.recorder.callsOf("F2GetData").empty());
    broker.SetSysValue("SYS053", "2");
    m.dm.BarCodeFieldSetText(code, "A-10");
    EXPECT_EQ(code.asString(), "A-1002");
    Variant request = m.services.lookupWindow.recorder.callsOf("F2GetData").back().args[0];
    EXPECT_EQ(request[0], Variant("INVMB"));
    EXPECT_EQ(request[1], Variant("64"));  // the kind + 1
    EXPECT_EQ(request[2], Variant::arrayOf({"A-10"}));
    // Index 9 of the request is sent as true.
    EXPECT_EQ(request[9], Variant(true));
    broker.SetSysValue("SYS053", "9");  // another value: nothing is stored
    m.dm.BarCodeFieldSetText(code, "other");
    EXPECT_EQ(code.asString(), "A-1002");
    m.dm.BarCodeFieldSetText(code, "");
    EXPECT_EQ(code.asString(), "");

    broker.SetSysValue("SYS054", "2");
    m.services.lookupWindow.rows = Variant();  // nothing chosen: the typed text stays
    // With SYS054 set to 2 the customer lookup runs, and when nothing is chosen the typed text is
    // kept.
    m.dm.CustomerFieldSetText(code, "C01");
    EXPECT_EQ(code.asString(), "C01");
    request = m.services.lookupWindow.recorder.callsOf("F2GetData").back().args[0];
    EXPECT_EQ(request[0], Variant("COPMA"));
    EXPECT_EQ(request[1], Variant("62"));
    broker.SetSysValue("SYS055", "0");
    // ProviderFieldSetText sends the kind given as its third argument.
    m.dm.ProviderFieldSetText(code, "P01", "71");
    request = m.services.lookupWindow.recorder.callsOf("F2GetData").back().args[0];
    EXPECT_EQ(request[1], Variant("71"));
}

TEST_F(Lookups, NumberFormatsOfTheKernel) {
    // The argument sets the number of fixed decimals: -1 keeps the last format, 0 gives seven
    // optional places, and 20 yields eleven places.
    EXPECT_EQ(m.dm.NumberFieldDisplayFormat(2), "#,##0.00");
    EXPECT_EQ(m.dm.NumberFieldDisplayFormat(-1), "#,##0.00");  // unchanged
    EXPECT_EQ(m.dm.NumberFieldDisplayFormat(0), "#,##0.#######");
    EXPECT_EQ(m.dm.NumberFieldDisplayFormat(20), "#,##0.00000000000");
    EXPECT_EQ(m.dm.NumberFieldEditFormat(), "##0.#######");
}

}  // namespace
}  // namespace corvane::test
