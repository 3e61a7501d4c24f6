#include "platform/core/ProgramRights.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace corvane {
namespace {

std::uint64_t elements(std::initializer_list<int> list, int first = 0, int last = -1) {
    std::uint64_t bits = 0;
    for (int e = first; e <= last; ++e) bits |= std::uint64_t{1} << e;
    for (int e : list) bits |= std::uint64_t{1} << e;
    return bits;
}

TEST(ProgramRightsTest, DecodesEachFieldOfPowerData) {
    struct Case {
        const char* powerData;
        std::uint64_t expected;
    };
    const Case cases[] = {
        // six fields: (empty), Y, (empty), NYYNNYRY, (empty), (empty)
        {",Y,,NYYNNYRY,,", elements({30, 33, 34, 37, 38, 39, 42}, 0, 14)},
        {",y,y,", elements({30, 31, 37}, 0, 14)},
        {",Y,N,YYYYYYYYYYYY,YYYYYYY,YYYYYYY", elements({30, 32, 33, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46,
                                                        47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59},
                                                       0, 14)},
        // "y" counts only in the first two fields; a field of two letters is no "Y"
        {",YY,,nyyyyyyyyyyy,yyyyyyy,", elements({37}, 0, 14)},
        {",N,N,NNNNNNNNNNNN,,", elements({37}, 0, 14)},
        {"x", elements({37}, 0, 14)},  // missing fields grant nothing
        {"", elements({}, 15, 29)},    // no rights data
    };
    for (const Case& c : cases) EXPECT_EQ(ProgramRights::decode(c.powerData).bits(), c.expected) << c.powerData;
    EXPECT_EQ(ProgramRights::initial().bits(), elements({}, 0, 14) | elements({}, 22, 59));
}

TEST(ProgramRightsTest, RowRightsFollowTheCreatorWhenElement31IsSet) {
    using Owner = ProgramRights::RowOwner;
    EXPECT_EQ(ProgramRights::ownerOf("", "PMC", "CLERK", "'PMC'"), Owner::Own);
    EXPECT_EQ(ProgramRights::ownerOf("CLERK", "PMC", "CLERK", ""), Owner::Own);
    EXPECT_EQ(ProgramRights::ownerOf("DS", "PMC", "CLERK", "'PMC','QC'"), Owner::Group);
    EXPECT_EQ(ProgramRights::ownerOf("DS", "QC", "CLERK", "\"QC\""), Owner::Group);
    EXPECT_EQ(ProgramRights::ownerOf("DS", "ADMIN", "CLERK", "'PMC'"), Owner::Other);
    EXPECT_EQ(ProgramRights::ownerOf("DS", "PMC", "CLERK", "PMC"), Owner::Other);  // unquoted: not found

    // Edit and delete on own rows, edit on group rows, nothing on others'.
    ProgramRights byCreator = ProgramRights::decode(",N,Y,NYYNNNNNNNNN,NY,");
    EXPECT_TRUE(byCreator.mayEdit(Owner::Own));
    EXPECT_TRUE(byCreator.mayDelete(Owner::Own));
    EXPECT_TRUE(byCreator.mayEdit(Owner::Group));
    EXPECT_FALSE(byCreator.mayDelete(Owner::Group));
    EXPECT_FALSE(byCreator.mayEdit(Owner::Other));
    EXPECT_FALSE(byCreator.mayEditEveryRow());
    EXPECT_EQ(byCreator.rowElement(45, Owner::Group), 52);
    EXPECT_EQ(byCreator.rowElement(45, Owner::Other), 59);
    // Without element 31 the row does not matter.
    ProgramRights plain = ProgramRights::decode(",N,N,NYNNNNNNYNNN,,");
    EXPECT_TRUE(plain.mayEditEveryRow());
    EXPECT_FALSE(plain.mayDeleteEveryRow());
    EXPECT_TRUE(plain.mayAdd());
}

}  // namespace
}  // namespace corvane
