/*
 * Tests Variant, the tagged value type: which kind each constructor gives, conversions to text,
 * integer, float and boolean, the type-cast errors raised where no conversion exists, conversion
 * between wide and byte strings, bounded arrays of one and two dimensions that copy on write,
 * comparison, and by-reference cells that assignThrough writes into.
 */
#include "platform/core/Variant.h"

#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "tests/support/TestSupport.h"

namespace corvane {
namespace {

TEST(VariantTest, KindsAndNullTests) {
    EXPECT_EQ(Variant().type(), VarType::Empty);
    EXPECT_EQ(Variant::null().type(), VarType::Null);
    EXPECT_EQ(Variant(5).type(), VarType::Integer);
    EXPECT_EQ(Variant(2.5).type(), VarType::Float);
    EXPECT_EQ(Variant(true).type(), VarType::Boolean);
    EXPECT_EQ(Variant::date(45356).type(), VarType::Date);
    EXPECT_EQ(Variant("abc").type(), VarType::String);
    EXPECT_EQ(Variant(u"abc").type(), VarType::WideString);
    EXPECT_EQ(Variant::array(0, 2).type(), VarType::Array);
    EXPECT_TRUE(Variant().isNullOrEmpty());
    EXPECT_TRUE(Variant::null().isNullOrEmpty());
    // An empty string is a String value, not an empty Variant, so isNullOrEmpty is false.
    EXPECT_FALSE(Variant("").isNullOrEmpty());
}

struct ConversionCase {
    Variant value;
    std::string text;
    std::int64_t integer;
    double number;
};

TEST(VariantTest, ConversionsToTextIntegerAndFloat) {
    // toInt rounds to the nearest integer with halves away from zero (2.5 to 3, -2.5 to -3, "7.6"
    // to 8), True converts to -1, and " 12 " keeps its spaces as text but reads as 12.
    const ConversionCase cases[] = {
        {Variant(), "", 0, 0},
        {Variant(42), "42", 42, 42},
        {Variant(2.5), "2.5", 3, 2.5},
        {Variant(-2.5), "-2.5", -3, -2.5},
        {Variant(0.1 + 0.2), "0.3", 0, 0.30000000000000004},
        {Variant(1e20), "1E20", 0, 1e20},  // too large for an integer: not converted below
        {Variant(true), "True", -1, -1},
        {Variant(" 12 "), " 12 ", 12, 12},
        {Variant("7.6"), "7.6", 8, 7.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.value));
        EXPECT_EQ(c.value.toString(), c.text);
        // 1e20 is beyond the 64-bit range, so its toInt is not checked here; the throw for such
        // values is tested with 1e300 below.
        if (c.number < 9e18) {
            EXPECT_EQ(c.value.toInt(), c.integer);
        }
        EXPECT_DOUBLE_EQ(c.value.toDouble(), c.number);
    }
}

TEST(VariantTest, UnconvertibleValuesRaiseTypeCastErrors) {
    EXPECT_THROW(Variant("abc").toInt(), EVariantTypeCastError);
    EXPECT_THROW(Variant::null().toInt(), EVariantTypeCastError);
    EXPECT_THROW(Variant::null().toDouble(), EVariantTypeCastError);
    EXPECT_THROW(Variant(1e300).toInt(), EVariantTypeCastError);
    EXPECT_THROW(Variant::array(0, 1).toString(), EVariantTypeCastError);
    // A date outside the calendar has no text (and reading it never hangs).
    EXPECT_THROW(Variant::date(1568703935540.0).toString(), EVariantTypeCastError);
    EXPECT_THROW(Variant::date(1568703935540.0).toWide(), EVariantTypeCastError);
    EXPECT_EQ(Variant::null().toString(), "");
}

TEST(VariantTest, BooleansFromTextAndNumbers) {
    EXPECT_TRUE(Variant("TRUE").toBool());
    EXPECT_FALSE(Variant("false").toBool());
    EXPECT_TRUE(Variant("1").toBool());
    EXPECT_FALSE(Variant(0).toBool());
    EXPECT_THROW(Variant("maybe").toBool(), EVariantTypeCastError);
}

TEST(VariantTest, WideAndByteStringsConvertThroughGbk) {
    Variant wide(u"保存失败");
    EXPECT_EQ(wide.toString(), "保存失败");
    EXPECT_EQ(Variant("保存失败").toWide(), u"保存失败");
}

TEST(VariantTest, ArraysKeepTheirBoundsAndCopyOnWrite) {
    Variant a = Variant::array(1, 3);
    a.at(1) = "x";
    a.at(3) = 9;
    EXPECT_EQ(a.dimCount(), 1);
    EXPECT_EQ(a.lowBound(), 1);
    EXPECT_EQ(a.highBound(), 3);
    // b is a copy of a: writing into b leaves a's element "x".
    Variant b = a;
    b.at(1) = "changed";
    EXPECT_EQ(a[1].toString(), "x");
    EXPECT_EQ(b[1].toString(), "changed");
    // The bounds are 1 to 3, so 0 and 4 are outside.
    EXPECT_THROW(a[0], EVariantBadIndexError);
    EXPECT_THROW(a[4], EVariantBadIndexError);

    Variant grid = Variant::array2(0, 1, 0, 2);
    grid.at(1, 2) = "last";
    EXPECT_EQ(grid.dimCount(), 2);
    EXPECT_EQ(grid.highBound(2), 2);
    EXPECT_EQ(grid.at(1, 2).toString(), "last");
    EXPECT_THROW(grid.at(2, 0), EVariantBadIndexError);
    // redim(3) raises the last dimension's high bound from 2 to 3, keeping existing elements and
    // leaving the new ones empty.
    grid.mutableArray().redim(3);
    EXPECT_EQ(grid.at(1, 2).toString(), "last");
    EXPECT_TRUE(grid.at(1, 3).isEmpty());
}

TEST(VariantTest, ArraysCompareByContent) {
    EXPECT_EQ(Variant::arrayOf({1, "a"}), Variant::arrayOf({1, "a"}));
    EXPECT_NE(Variant::arrayOf({1, "a"}), Variant::arrayOf({1, "b"}));
    // Equality also compares kind, so Integer 1 differs from Float 1.0.
    EXPECT_NE(Variant(1), Variant(1.0));
}

TEST(VariantTest, ByReferenceCellsAreWrittenThrough) {
    auto cell = std::make_shared<Variant>("in");
    Variant arg = Variant::ref(cell);
    EXPECT_TRUE(arg.isByRef());
    EXPECT_EQ(arg.toString(), "in");
    // Writing through the reference replaces the shared cell, and reading arg afterwards sees the
    // new array with high bound 1.
    arg.assignThrough(Variant::arrayOf({1, 2}));
    EXPECT_EQ(cell->highBound(), 1);
    EXPECT_EQ(arg.highBound(), 1);

    Variant plain("value");
    // On a plain Variant assignThrough replaces the value itself.
    plain.assignThrough(7);
    EXPECT_EQ(plain.toInt(), 7);
}

}  // namespace
}  // namespace corvane
