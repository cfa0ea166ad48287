// Turning typed lines into codes and numbers, and values back into editable text.
#include <gtest/gtest.h>

#include <vector>

#include "installer/installer.h"

using namespace installer;

namespace {

// Only the first `length` codes are copied, so the filler behind them takes no part in a
// comparison.
std::vector<int> Codes(const common::PrinterCode& code) {
    std::vector<int> codes;
    for (int i = 0; i < code.length; ++i) codes.push_back(code.codes[i]);
    return codes;
}

// Puts the text straight into the edit buffer that StoreField reads, so parsing is tested without
// keyboard or screen.
Installer WithBuffer(const char* text) {
    Installer inst;
    inst.editor.editBuffer = text;
    return inst;
}

struct CodeCase {
    const char* typed;
    std::vector<int> codes;
};

class StoreCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(StoreCodeTest, ParsesTheLine) {
    Installer inst = WithBuffer(GetParam().typed);
    inst.settings.afterPrinting.length = 3; // whatever was there before is replaced
    // Field 5 is the code field whose value lands in afterPrinting.
    StoreField(inst, 5);
    EXPECT_EQ(Codes(inst.settings.afterPrinting), GetParam().codes);
    // Slots the line did not fill must hold 255. For "27,45" that means slots 2 to 6, whatever
    // length was stored before.
    for (int slot = inst.settings.afterPrinting.length; slot < 7; ++slot)
        EXPECT_EQ(inst.settings.afterPrinting.codes[slot], 255) << "filler in slot " << slot;
}

// Runs of separators count as one, and those at either end are ignored. Numbers after the seventh
// are dropped, and larger values keep their low byte: 300 - 256 = 44, and 65537 gives 1. A line
// without digits stores length 0.
INSTANTIATE_TEST_SUITE_P(Lines, StoreCodeTest,
                         ::testing::Values(CodeCase{"27,45,1", {27, 45, 1}}, CodeCase{"27 45 1", {27, 45, 1}},
                                           CodeCase{"27/45/1", {27, 45, 1}}, CodeCase{"27;45;1", {27, 45, 1}},
                                           CodeCase{" 27  45   1", {27, 45, 1}}, // as FieldText shows them
                                           CodeCase{"27  ,45", {27, 45}}, CodeCase{",/ 27,45;, ", {27, 45}},
                                           CodeCase{"1 2 3 4 5 6 7 8 9", {1, 2, 3, 4, 5, 6, 7}},
                                           CodeCase{"", {}}, CodeCase{" , / ;", {}}, CodeCase{"0", {0}},
                                           CodeCase{"300", {44}}, CodeCase{"256,255", {0, 255}},
                                           // far beyond 16 bits: the whole run, modulo 256
                                           CodeCase{"65536 65537 99999999999999999999", {0, 1, 255}},
                                           CodeCase{"0000000000000000000000027", {27}}));

struct NumberCase {
    int field;
    const char* typed;
    int stored;
};

class StoreNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(StoreNumberTest, ParsesTheLine) {
    Installer inst = WithBuffer(GetParam().typed);
    // These starting values show which fields keep their old value when the line holds no number:
    // 79 and 95 survive, while pageControl becomes 66 rather than staying 12.
    inst.settings.pageControl = 12;
    inst.settings.picaColumns = 79;
    inst.settings.eliteColumns = 95;
    StoreField(inst, GetParam().field);
    const uint8_t values[] = {inst.settings.pageControl, inst.settings.picaColumns, inst.settings.eliteColumns};
    // Number fields run from 6 to 8, so subtracting 6 gives the index into values.
    EXPECT_EQ(values[GetParam().field - 6], GetParam().stored);
}

// Only the first number on the line counts, so " 20 30" stores 20. Values wrap modulo 256 here
// too: 70000 - 273 * 256 = 112. A typed 0 is a real value and does not bring back the default.
INSTANTIATE_TEST_SUITE_P(Lines, StoreNumberTest,
                         ::testing::Values(NumberCase{6, "", 66}, NumberCase{6, "  ,", 66}, NumberCase{6, "72", 72},
                                           NumberCase{6, "300", 44}, NumberCase{6, "0", 0},
                                           NumberCase{6, " 20 30", 20}, NumberCase{7, "", 79},
                                           NumberCase{7, "136", 136}, NumberCase{7, "0", 0},
                                           NumberCase{8, " ", 95}, NumberCase{8, "70000", 112}));

TEST(FieldTextTest, ShowsCodesInColumnsOfThree) {
    Installer inst;
    // The 9s lie beyond length 3 and must not show.
    inst.settings.underlineStart = {3, {27, 45, 1, 9, 9, 9, 9}};
    EXPECT_EQ(FieldText(inst, 0), " 27  45   1");
    inst.settings.underlineStart.length = 0;
    EXPECT_EQ(FieldText(inst, 0), "");
    // Seven codes of three columns with six spaces between them make 27 characters.
    inst.settings.underlineStart = {7, {255, 255, 255, 255, 255, 255, 255}};
    EXPECT_EQ(FieldText(inst, 0), "255 255 255 255 255 255 255"); // exactly the field's width
    inst.settings.underlineStart.length = 200; // a damaged length byte: only what the field holds
    EXPECT_EQ(FieldText(inst, 0), "255 255 255 255 255 255 255");
    inst.settings.pageControl = 66;
    EXPECT_EQ(FieldText(inst, 6), "66");
    inst.settings.eliteColumns = 0;
    EXPECT_EQ(FieldText(inst, 8), "0");
}

TEST(FieldTextTest, ParsesBackToTheSameCodes) {
    Installer inst;
    // A full set of codes with one, two and three digits, including both ends of the byte range.
    inst.settings.beforePrinting = {7, {0, 1, 27, 99, 100, 254, 255}};
    inst.editor.editBuffer = FieldText(inst, 4);
    // The copy must be taken before StoreField overwrites the field.
    common::PrinterCode before = inst.settings.beforePrinting;
    StoreField(inst, 4);
    EXPECT_EQ(Codes(inst.settings.beforePrinting), Codes(before));
}

TEST(NextNumberTest, TakesNumbersOffTheFront) {
    base::ShortString buffer(" 12,,7 x");
    uint8_t number = 0;
    ASSERT_TRUE(NextNumber(buffer, number));
    EXPECT_EQ(number, 12);
    // The number is removed from the buffer but the separator that ended it stays; the next call
    // skips it.
    EXPECT_EQ(buffer, ",,7 x");
    ASSERT_TRUE(NextNumber(buffer, number));
    EXPECT_EQ(number, 7);
    // Only " x" is left. With no digit to find, the call fails and uses up the rest of the buffer.
    EXPECT_FALSE(NextNumber(buffer, number));
    EXPECT_TRUE(buffer.Empty());
}

} // namespace
