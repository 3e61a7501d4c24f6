// Fields: conversions, sizes in GBK bytes, validation and text events,
// formats and masks, events by name.

#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/EditMask.h"
#include "platform/db/NumberFormat.h"
#include "tests/support/TestSupport.h"

namespace corvane {

using db::ClientDataSet;
using db::DataSet;
using db::EditMask;
using db::Field;
using db::FormatFloat;

using component::MethodRef;
using component::PropInfo;
using component::TypeKind;

namespace {

// Fields are defined before createDataSet, and append leaves every test in Insert on a new empty
// record, where all fields can be written.
class FieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        cds.setName("cdsMain");
        text = &cds.addField("MB001", FieldType::String, 4);
        number = &cds.addField("MB004", FieldType::Float);
        count = &cds.addField("QTY", FieldType::Integer);
        flag = &cds.addField("OK", FieldType::Boolean);
        date = &cds.addField("D", FieldType::Date);
        cds.createDataSet();
        cds.append();
    }
    ClientDataSet cds;
    Field* text = nullptr;
    Field* number = nullptr;
    Field* count = nullptr;
    Field* flag = nullptr;
    Field* date = nullptr;
};

// The expected integer is checked only for non-string fields.
struct ConversionCase {
    const char* field;
    Variant input;
    const char* asString;
    std::int64_t asInteger;
    bool isNull;
};

TEST_F(FieldTest, ConvertsValuesToTheFieldsType) {
    // The cases run in order on one record, and each overwrites the field's previous value. Floats
    // round half away from zero: 2.5 gives 3 and -2.5 gives -3. Boolean true reads as the integer
    // -1.
    const ConversionCase cases[] = {
        {"MB004", Variant("2.5"), "2.5", 3, false},   // rounds to nearest
        {"MB004", Variant(-2.5), "-2.5", -3, false},  // half away from zero
        {"MB004", Variant(" "), "", 0, true},         // blank text clears a number
        {"QTY", Variant("12"), "12", 12, false},
        {"QTY", Variant(7.6), "8", 8, false},
        {"OK", Variant("True"), "True", -1, false},
        {"MB001", Variant("abcdef"), "abcd", 0, false},                 // cut to the size
        {"MB001", Variant("资源编号"), "资源", 0, false},               // 4 bytes: two characters
        {"MB001", Variant("a资源"), "a资", 0, false},                   // never half a character
        {"MB001", Variant(std::u16string(u"\u8d44")), "资", 0, false},  // UTF-16 in, GBK stored
        {"D", Variant("2024/03/05"), "2024/03/05", 45356, false},
        {"D", Variant("20240305"), "2024/03/05", 45356, false},
        {"MB001", Variant::null(), "", 0, true},
    };
    for (const auto& c : cases) {
        Field& field = cds.fieldByName(c.field);
        field.setValue(c.input);
        SCOPED_TRACE(std::string(c.field) + " <- " + test::utf8(c.input.toString()));
        EXPECT_EQ(test::utf8(field.asString()), test::utf8(c.asString));
        if (field.dataType() != FieldType::String) {
            EXPECT_EQ(field.asInteger(), c.asInteger);
        }
        EXPECT_EQ(field.isNull(), c.isNull);
    }
}

TEST_F(FieldTest, UnreadableInputRaisesAndKeepsTheOldValue) {
    number->setAsFloat(4);
    // Each failed conversion throws EConvertError and leaves the stored value alone. The number
    // keeps 4, and the count, never set, stays null. February 30 is refused as a date.
    EXPECT_THROW(number->setText("abc"), EConvertError);
    EXPECT_THROW(count->setAsString("1x"), EConvertError);
    EXPECT_THROW(date->setAsString("2024/02/30"), EConvertError);
    EXPECT_EQ(number->asFloat(), 4);
    EXPECT_TRUE(count->isNull());
}

TEST_F(FieldTest, OnValidateSeesTheProposedValueAndAFailureKeepsTheOldOne) {
    std::vector<std::string> seen;
    int changes = 0;
    number->setAsFloat(5);
    // OnValidate reads the proposed value before it is stored. A throw keeps the old 5, and
    // OnChange does not run.
    number->OnValidate = [&](Field& f) {
        seen.push_back(f.asString());
        if (f.asInteger() < 0) throw EAbort();
    };
    number->OnChange = [&](Field&) { ++changes; };

    EXPECT_THROW(number->setAsFloat(-1), EAbort);
    EXPECT_EQ(number->asFloat(), 5);
    EXPECT_EQ(changes, 0);

    // -0.4 rounds to 0 through asInteger, so the validator lets it through.
    number->setAsFloat(-0.4);  // reads as 0: accepted
    EXPECT_EQ(number->asFloat(), -0.4);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"-1", "-0.4"}));
    EXPECT_TRUE(cds.modified());
}

TEST_F(FieldTest, TextEventsReplaceTheDefaultConversions) {
    // OnGetText changes only the display text: text() asks without display and gets "0930".
    // OnSetText removes colons and spaces before storing.
    text->OnGetText = [](Field& f, std::string& out, bool display) {
        std::string v = f.asString();
        out = display && v.size() == 4 ? v.substr(0, 2) + ":" + v.substr(2) : v;
    };
    text->OnSetText = [](Field& f, const std::string& typed) {
        std::string digits;
        for (char c : typed)
            if (c != ':' && c != ' ') digits += c;
        f.setAsString(digits);
    };
    text->setText("09:30");
    EXPECT_EQ(text->asString(), "0930");
    EXPECT_EQ(text->displayText(), "09:30");
    EXPECT_EQ(text->text(), "0930");
}

TEST_F(FieldTest, DisplayAndEditFormatsOfNumbers) {
    number->setAsFloat(1234.5);
    EXPECT_EQ(number->displayText(), "1234.5");
    // displayText uses the display format and text() the edit format. setText accepts the
    // displayed form, group separators included.
    number->setDisplayFormat("#,##0.00");
    number->setEditFormat("##0.#######");
    EXPECT_EQ(number->displayText(), "1,234.50");
    EXPECT_EQ(number->text(), "1234.5");
    number->setText("2,345.25");  // a displayed number typed back
    EXPECT_EQ(number->asFloat(), 2345.25);
}

TEST_F(FieldTest, WritingNeedsAnEditStateAndAWritableField) {
    // A read-only field refuses writes even in Insert. After the post the data set is browsing,
    // which also refuses writes.
    text->setReadOnly(true);
    EXPECT_THROW(text->setAsString("A"), EDatabaseError);
    text->setReadOnly(false);
    text->setAsString("A");
    cds.post();
    EXPECT_THROW(text->setAsString("B"), EDatabaseError);  // browsing
    EXPECT_EQ(text->asString(), "A");
}

TEST_F(FieldTest, TypedTextMustFitTheEditMaskWhenTheDataSetAsks) {
    // The mask is checked against typed text only because validateWithMask is on. It keeps
    // literals and uses space as the blank, so the size grows to 5 to hold the colon. Empty text
    // is stored as an empty value, not as null.
    cds.setValidateWithMask(true);
    text->setEditMask("99:99;1; ");
    text->setSize(5);
    text->setText("09:30");
    EXPECT_EQ(text->asString(), "09:30");
    EXPECT_THROW(text->setText("ab:cd"), EDatabaseError);
    EXPECT_EQ(text->asString(), "09:30");
    text->setText("");  // an empty text is a value, not null
    EXPECT_EQ(text->asString(), "");
    EXPECT_FALSE(text->isNull());
}

// Positions marked 9 accept blanks, as "  :  " shows, while positions marked 0 refuse them. Text
// whose literals fall out of place is refused.
TEST(EditMaskTest, AcceptsFormatsAndStores) {
    struct Case {
        const char* mask;
        const char* text;
        bool accepted;
    } cases[] = {
        {"99:99;1; ", "09:30", true},     {"99:99;1; ", "  :  ", true},
        {"99:99;1; ", "0930", false},     {"99:99;1; ", "a9:30", false},
        {"99;1; ", "7 ", true},           {"00/00;0;_", "1_/02", false},
        {"###.##%;1; ", " 12.50%", true}, {"9999:99:99;1; ", "0001:02:03", true},
        {"LL-00;1;_", "AB-12", true},     {"99:99;1; ", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(EditMask(c.mask).accepts(c.text), c.accepted) << c.mask << " " << c.text;

    EditMask time("99:99;1; ");
    EXPECT_EQ(time.format("0930"), "09:30");
    EXPECT_EQ(time.format(""), "  :  ");
    EXPECT_EQ(time.stored("09:30"), "09:30");
    // A mask with 0 in its second section drops literals when storing, and its third section sets
    // the blank character.
    EditMask bare("99:99;0;_");
    EXPECT_EQ(bare.stored("09:30"), "0930");
    EXPECT_FALSE(bare.saveLiterals());
    EXPECT_EQ(bare.blank(), '_');
}

// Rounding is half away from zero: 2.5 gives 3 and 0.005 gives 0.01. Sections split by ';' are for
// positive, negative and zero values. An empty format gives the plain number.
TEST(NumberFormatTest, FormatsLikeTheGridShowsNumbers) {
    struct Case {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,##0.00", -1234.567, "-1,234.57"},
        {"#,##0.#######", 0.125, "0.125"},
        {"#,##0.#######", 1234567, "1,234,567"},
        {"##0.#######", 1234.5, "1234.5"},
        {"#,##0.", 2.5, "3"},
        {"0.00", 0.005, "0.01"},
        {"#,##0.00;(#,##0.00);zero", 0, "zero"},
        {"#,##0.00;(#,##0.00)", -5, "(5.00)"},
        {"0.00%", 12.5, "12.50%"},
        {"#,##0.##", 1000, "1,000"},
        {"", 2.5, "2.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.format, c.value), c.text) << c.format << " " << c.value;
}

TEST_F(FieldTest, EventsAreReadableClearableAndRestorableByName) {
    int validations = 0;
    number->OnValidate = [&](Field&) { ++validations; };
    // Events are read and written by case-insensitive name. An empty MethodRef clears the handler,
    // and the saved one brings it back.
    MethodRef saved = number->methodProp("onvalidate");
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_TRUE(number->setMethodProp("OnValidate", MethodRef()));
    number->setAsFloat(1);
    EXPECT_EQ(validations, 0);
    EXPECT_TRUE(number->setMethodProp("ONVALIDATE", saved));
    number->setAsFloat(2);
    EXPECT_EQ(validations, 1);

    // A handler of another signature and an unknown name are both refused. Reading an unknown name
    // gives an empty MethodRef.
    EXPECT_FALSE(number->setMethodProp("OnValidate", MethodRef::of<void(DataSet&)>([](DataSet&) {})));
    EXPECT_FALSE(number->setMethodProp("NoSuchEvent", MethodRef()));
    EXPECT_TRUE(number->methodProp("NoSuchEvent").isEmpty());
    std::vector<std::string> events;
    for (const PropInfo* prop : number->classInfo().allProps())
        if (prop->kind == TypeKind::Method) events.push_back(prop->name);
    // A field publishes exactly these four events, in this order.
    EXPECT_EQ(events, (std::vector<std::string>{"OnValidate", "OnChange", "OnGetText", "OnSetText"}));
}

TEST_F(FieldTest, LabelsWidthsAndIndex) {
    // The display label defaults to the field name. A string's display width is its size, and a
    // float's is 10.
    EXPECT_EQ(text->displayLabel(), "MB001");
    EXPECT_EQ(text->displayWidth(), 4);
    EXPECT_EQ(number->displayWidth(), 10);
    text->setDisplayLabel("资源编号");
    EXPECT_EQ(test::utf8(text->displayLabel()), test::utf8("资源编号"));
    // Moving D to index 0 shifts MB001 to index 1. Lookup by name ignores case. findField returns
    // null for an unknown name, and fieldByName throws an error naming it.
    date->setIndex(0);
    EXPECT_EQ(cds.field(0).fieldName(), "D");
    EXPECT_EQ(text->index(), 1);
    EXPECT_EQ(&cds.fieldByName("mb001"), text);
    EXPECT_EQ(cds.findField("nope"), nullptr);
    try {
        cds.fieldByName("NOPE");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("NOPE"), std::string::npos);
    }
}

}  // namespace
}  // namespace corvane
