// TAV.PRN: the layouts told apart by size, the current reader, the conversion of the two old
// layouts with either page-control pair, and the lister's start-up load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/settings/printer_settings.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/test_machine.h"
#include "support/test_support.h"

namespace {

using platform::testing::TestMachine;

// One old code: a length byte and its slots (missing slots are filled with fill).
std::string OldCode(int slots, std::vector<uint8_t> codes, int length = -1, uint8_t fill = 0) {
    // The default of -1 makes the length byte the true number of codes. An explicit length lets
    // the byte lie: OldCode(3, {27, 45, 1}, 5) gives the bytes 5, 27, 45, 1.
    std::string bytes(1, static_cast<char>(length < 0 ? codes.size() : static_cast<size_t>(length)));
    // Exactly slots bytes follow the length byte, whatever it says, so a code takes 4 bytes with 3
    // slots and 8 with 7. The file sizes rest on this, and the size is what tells the layouts
    // apart.
    for (int i = 0; i < slots; ++i)
        bytes += static_cast<char>(i < static_cast<int>(codes.size()) ? codes[i] : fill);
    return bytes;
}

// The order of codes is the order in the file: underline start and stop, first small-print start
// and stop, second start and stop, then set-up and reset in the large layout. Six codes of 4 bytes
// and the four page bytes make 28.
struct OldFile {
    std::vector<std::string> codes; // 6 for the 28-byte layout, 8 for the 72-byte one
    uint8_t flagA = 0, linesA = 0, flagB = 0, linesB = 0;

    std::string Bytes() const {
        std::string bytes;
        for (const std::string& code : codes) bytes += code;
        bytes += static_cast<char>(flagA);
        bytes += static_cast<char>(linesA);
        bytes += static_cast<char>(flagB);
        bytes += static_cast<char>(linesB);
        // Eight codes of 8 bytes and the four page bytes make 68, so these four bring the file to
        // 72. Without them it would be classified as foreign.
        if (codes.size() == 8) bytes += std::string(4, '\x55'); // the unread tail
        return bytes;
    }
};

// A 28-byte file: underline ESC - 1 / ESC - 0, first small-print pair SI / DC2, second pair
// empty; both pairs set to 1 with 70 and 60 lines.
OldFile Small() {
    // The first pair is filled, so a conversion takes 15 as the elite start and 18 as the pica
    // start. The different line counts, 70 and 60, show which page-control pair was used.
    return {{OldCode(3, {27, 45, 1}), OldCode(3, {27, 45, 0}), OldCode(3, {15}), OldCode(3, {18}),
             OldCode(3, {}), OldCode(3, {})},
            1, 70, 1, 60};
}

// A 72-byte file of the same kind with set-up and reset codes.
OldFile Large() {
    return {{OldCode(7, {27, 45, 1}), OldCode(7, {27, 45, 0}), OldCode(7, {15}), OldCode(7, {18}),
             OldCode(7, {}), OldCode(7, {}), OldCode(7, {27, 64, 27, 120, 1}), OldCode(7, {27, 64})},
            1, 70, 1, 60};
}

// Gives only the codes within the length, so two codes that differ just in their unused slots
// compare equal here. Tests that care about the filler look at codes[] or the raw record instead.
std::string Codes(const common::PrinterCode& code) { return common::CodeText(code).Std(); }
// Built from a range and not from a C string, so a zero code stays in: {27, 45, 0} gives three
// characters.
std::string Bytes(std::vector<uint8_t> codes) { return std::string(codes.begin(), codes.end()); }

// Converts the file's bytes as TAV.PRN on a test machine, from the conversion base.
common::PrinterSettings Convert(const std::string& bytes, common::PageControlPair pair) {
    TestMachine tm;
    tm.WriteFile("TAV.PRN", bytes);
    // The conversion writes only the slots a code uses, so the settings must start from the base,
    // whose filler 255 stays in the others.
    common::PrinterSettings settings = common::ConversionBase();
    common::SettingsFormat format = common::SettingsFormat::FormatNone;
    EXPECT_EQ(tm.Run([&] {
        format = common::ClassifySettingsFile("TAV.PRN");
        common::ConvertOldSettings("TAV.PRN", format, pair, settings);
    }),
              0);
    // Only the two old layouts belong here, so test data of a wrong size shows up at this line.
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(format == common::SettingsFormat::FormatBefore200 || format == common::SettingsFormat::Format200To210);
    return settings;
}

// A current-layout file with no codes but the underline start, 80 pica and 96 elite columns.
std::string CurrentFile(uint8_t pageControl, std::vector<uint8_t> underlineStart = {}) {
    // The widths 80 and 96 differ from the 79 and 95 of a conversion and the 79 and 79 of the
    // plain values, so a test can see that they came from the file.
    return test_support::SettingsRecord({Bytes(underlineStart)}, pageControl, 80, 96, static_cast<char>(255));
}

TEST(PrinterSettingsTest, LayoutIsToldBySizeAlone) {
    struct Case {
        size_t size;
        common::SettingsFormat expected;
    };
    // Each valid size has a near miss beside it: 50 and 52 around 51, 27 below 28, 73 above 72. An
    // empty file counts as foreign, which is not the same as no file at all.
    const Case cases[] = {
        {51, common::SettingsFormat::FormatCurrent},  {28, common::SettingsFormat::FormatBefore200},
        {72, common::SettingsFormat::Format200To210}, {50, common::SettingsFormat::FormatForeign},
        {52, common::SettingsFormat::FormatForeign},  {0, common::SettingsFormat::FormatForeign},
        {27, common::SettingsFormat::FormatForeign},  {73, common::SettingsFormat::FormatForeign},
    };
    TestMachine tm;
    for (const Case& c : cases) {
        // Content that means nothing: only the size may decide.
        tm.WriteFile("F" + std::to_string(c.size) + ".PRN", std::string(c.size, '\xEE'));
    }
    tm.Run([&] {
        for (const Case& c : cases) {
            base::ShortString name(("F" + std::to_string(c.size) + ".PRN").c_str());
            EXPECT_EQ(common::ClassifySettingsFile(name), c.expected) << c.size << " bytes";
        }
    });
}

TEST(PrinterSettingsTest, CurrentRecordIsReadAsStoredWithLengthsClamped) {
    std::string bytes;
    // Byte i holds i + 1, so each expected value names its own place. Six codes of 8 bytes (a
    // length and seven slots) fill bytes 0 to 47, and the page control and two widths follow in 48
    // to 50.
    for (int i = 0; i < 51; ++i) bytes += static_cast<char>(i + 1);
    // Byte 8 is the length of the second code. It is cut to the 7 slots there are, bytes 9 to 15,
    // which hold 10 to 16.
    bytes[8] = static_cast<char>(200); // underlineStop claims 200 codes
    bytes[16] = 0;                     // picaStart empty
    TestMachine tm;
    tm.WriteFile("TAV.PRN", bytes);
    common::PrinterSettings settings;
    tm.Run([&] { common::ReadCurrentSettings("TAV.PRN", settings); });

    EXPECT_EQ(settings.underlineStart.length, 1);
    EXPECT_EQ(Codes(settings.underlineStart), Bytes({2}));
    EXPECT_EQ(settings.underlineStop.length, 7);
    EXPECT_EQ(Codes(settings.underlineStop), Bytes({10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(Codes(settings.picaStart), "");
    EXPECT_EQ(settings.eliteStart.length, 7); // 25, at most 7
    // The sixth code starts at byte 40, so its last slot is byte 47 with the value 48. The slot is
    // stored as read although it is the last one the clamped length reaches.
    EXPECT_EQ(settings.afterPrinting.codes[6], 48);
    EXPECT_EQ(settings.pageControl, 49);
    EXPECT_EQ(settings.picaColumns, 50);
    EXPECT_EQ(settings.eliteColumns, 51);
}

TEST(PrinterSettingsTest, CodeTextAndCodeIndexes) {
    common::PrinterSettings settings = common::ConversionBase();
    for (int i = 0; i < 6; ++i) {
        // Different lengths and first slots for all six codes, so two swapped indexes cannot
        // cancel out in the checks that follow.
        settings.Code(i).length = static_cast<uint8_t>(i + 1);
        settings.Code(i).codes[0] = static_cast<uint8_t>(100 + i);
    }
    EXPECT_EQ(settings.underlineStart.codes[0], 100);
    EXPECT_EQ(settings.underlineStop.codes[0], 101);
    EXPECT_EQ(settings.picaStart.codes[0], 102);
    EXPECT_EQ(settings.eliteStart.codes[0], 103);
    EXPECT_EQ(settings.beforePrinting.codes[0], 104);
    EXPECT_EQ(settings.afterPrinting.codes[0], 105);
    const common::PrinterSettings& constant = settings;
    // Comparing addresses shows that the const form of Code gives the field itself and not a copy.
    EXPECT_EQ(&constant.Code(5), &settings.afterPrinting);

    // Index 3 got the length 4 but only its first slot was set, so the other three show the base's
    // filler.
    EXPECT_EQ(Codes(settings.eliteStart), Bytes({103, 255, 255, 255}));
    // Only the length is set here, so only the length of the text is checked: 200 is cut to the 7
    // slots.
    common::PrinterCode wild;
    wild.length = 200;
    EXPECT_EQ(common::CodeText(wild).Length(), 7);
}

// The converted record is the 51-byte file the installer writes back: every code the old file
// had, nothing past a code's length but the unused-slot filler 255, columns 79 and 95.
TEST(PrinterSettingsTest, OldFileBecomesTheCurrentRecordByteForByte) {
    OldFile empty = Small();
    // The filler 7 in the unused slots must not reach the new record, where unused slots are
    // expected to hold 255.
    for (std::string& code : empty.codes) code = OldCode(3, {}, -1, 7);
    empty.codes[4] = empty.codes[5] = OldCode(3, {}); // not stored alike: no 131 elite columns
    empty.flagA = empty.flagB = 0;
    OldFile large = Large();
    // The case converts with pair B, so clearing this flag must give page control 12 although
    // linesB still says 60.
    large.flagB = 0;
    struct Case {
        const char* what;
        OldFile file;
        common::PageControlPair pair;
        std::vector<std::string> codes;
        uint8_t pageControl;
    };
    // The expected codes are in the order of the current record, where pica start comes before
    // elite start. That is why 18 (\x12) stands before 15 (\x0F), the reverse of the old file. The
    // explicit length 3 keeps the zero at the end of underline stop.
    const Case cases[] = {
        {"no codes, no pair set", empty, common::PageControlPair::A, {}, 12},
        {"28 bytes", Small(), common::PageControlPair::B, {"\x1B-\x01", std::string("\x1B-\0", 3), "\x12", "\x0F"}, 60},
        {"72 bytes",
         large,
         common::PageControlPair::B,
         {"\x1B-\x01", std::string("\x1B-\0", 3), "\x12", "\x0F", "\x1B@\x1Bx\x01", "\x1B@"},
         12},
    };
    for (const Case& c : cases) {
        const common::PrinterSettings settings = Convert(c.file.Bytes(), c.pair);
        // Compares the memory of the whole struct, so unused slots count as well as codes. It also
        // ties the struct to the file layout: a new field or any padding would make this string
        // longer than the 51-byte record.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&settings), sizeof settings),
                  test_support::SettingsRecord(c.codes, c.pageControl, 79, 95, static_cast<char>(255)))
            << c.what;
    }
}

TEST(PrinterSettingsTest, OldFilesTakeThePageControlOfTheirPair) {
    struct Case {
        const char* what;
        OldFile file;
        uint8_t flagA, linesA, flagB, linesB;
        common::PageControlPair pair;
        uint8_t expected;
    };
    // A flag means "set" only when it is exactly 1; with 0, 2 or 12 the result is 12 and the line
    // count is ignored. The other pair has no say: with flagA 0 and flagB 1, pair A gives 12 and
    // pair B gives 60.
    const Case cases[] = {
        {"28, A set", Small(), 1, 70, 1, 60, common::PageControlPair::A, 70},
        {"28, B set", Small(), 1, 70, 1, 60, common::PageControlPair::B, 60},
        {"28, A not 1", Small(), 0, 70, 1, 60, common::PageControlPair::A, 12},
        {"28, B not 1", Small(), 1, 70, 2, 60, common::PageControlPair::B, 12},
        {"28, B decides alone", Small(), 0, 70, 1, 60, common::PageControlPair::B, 60},
        {"72, A set", Large(), 1, 72, 1, 40, common::PageControlPair::A, 72},
        {"72, B set", Large(), 1, 72, 1, 40, common::PageControlPair::B, 40},
        {"72, A not 1", Large(), 12, 72, 1, 40, common::PageControlPair::A, 12},
        {"72, B not 1", Large(), 1, 72, 0, 40, common::PageControlPair::B, 12},
    };
    // Taken by value, because the flags and line counts of the case are written into its file
    // before the conversion.
    for (Case c : cases) {
        c.file.flagA = c.flagA;
        c.file.linesA = c.linesA;
        c.file.flagB = c.flagB;
        c.file.linesB = c.linesB;
        EXPECT_EQ(Convert(c.file.Bytes(), c.pair).pageControl, c.expected) << c.what;
    }
}

TEST(PrinterSettingsTest, OldFilesGiveTheirCodes) {
    // The pair chooses the page control and nothing else, so codes and widths must come out the
    // same for both.
    for (common::PageControlPair pair : {common::PageControlPair::A, common::PageControlPair::B}) {
        common::PrinterSettings small = Convert(Small().Bytes(), pair);
        EXPECT_EQ(Codes(small.underlineStart), Bytes({27, 45, 1}));
        EXPECT_EQ(Codes(small.underlineStop), Bytes({27, 45, 0}));
        // The old start code of small print becomes the elite start, and the code that ended it
        // becomes the pica start.
        EXPECT_EQ(Codes(small.eliteStart), Bytes({15}));
        EXPECT_EQ(Codes(small.picaStart), Bytes({18}));
        // The 28-byte layout has no set-up or reset code, so these two keep the length 0 of the
        // base.
        EXPECT_EQ(small.beforePrinting.length, 0);
        EXPECT_EQ(small.afterPrinting.length, 0);
        EXPECT_EQ(small.eliteColumns, 95);
        EXPECT_EQ(small.picaColumns, 79);
        // Slots past a copied length keep the base's filler.
        EXPECT_EQ(small.underlineStart.codes[3], 255);

        common::PrinterSettings large = Convert(Large().Bytes(), pair);
        EXPECT_EQ(Codes(large.underlineStart), Bytes({27, 45, 1}));
        EXPECT_EQ(Codes(large.eliteStart), Bytes({15}));
        EXPECT_EQ(Codes(large.picaStart), Bytes({18}));
        EXPECT_EQ(Codes(large.beforePrinting), Bytes({27, 64, 27, 120, 1}));
        EXPECT_EQ(Codes(large.afterPrinting), Bytes({27, 64}));
        EXPECT_EQ(large.eliteColumns, 95);
    }
}

TEST(PrinterSettingsTest, SmallPrintPairsAndElite131) {
    struct Case {
        const char* what;
        bool large;
        std::string code2, code3, code4, code5;
        std::string elite, pica;
        uint8_t eliteColumns;
    };
    // The fill value makes codes that read alike but are stored differently: c7({15}, 1) is 1, 15
    // and six 1s, c7({15}, 2) is 1, 15 and six 2s.
    auto c3 = [](std::vector<uint8_t> codes, uint8_t fill = 0) { return OldCode(3, codes, -1, fill); };
    auto c7 = [](std::vector<uint8_t> codes, uint8_t fill = 0) { return OldCode(7, codes, -1, fill); };
    // The first pair is used when its start has codes, otherwise the second pair as a whole: in
    // the third case the 18 of the first pair is dropped for 27, 80. Elite gets 131 columns when a
    // filled second start replaces an empty first one, or when both starts are stored alike byte
    // for byte; otherwise it gets 95.
    const Case cases[] = {
        {"first pair only", false, c3({15}), c3({18}), c3({}), c3({}), Bytes({15}), Bytes({18}), 95},
        {"first pair wins over second", false, c3({15}), c3({18}), c3({27, 77}), c3({27, 80}), Bytes({15}),
         Bytes({18}), 95},
        {"empty first: second pair", false, c3({}), c3({18}), c3({27, 77}), c3({27, 80}), Bytes({27, 77}),
         Bytes({27, 80}), 131},
        {"empty first: second pair (72)", true, c7({}), c7({}), c7({27, 77}), c7({27, 80}), Bytes({27, 77}),
         Bytes({27, 80}), 131},
        {"equal starts", false, c3({15}), c3({18}), c3({15}), c3({20}), Bytes({15}), Bytes({18}), 131},
        {"both empty and alike", false, c3({}), c3({}), c3({}), c3({}), "", "", 131},
        {"both empty and alike (72)", true, c7({}), c7({}), c7({}), c7({}), "", "", 131},
        // Filler counts in the comparison: empty, but not stored alike.
        {"both empty, filler differs", false, c3({}, 0), c3({}), c3({}, 7), c3({}), "", "", 95},
        {"same codes, filler differs", true, c7({15}, 1), c7({18}), c7({15}, 2), c7({20}), Bytes({15}),
         Bytes({18}), 95},
    };
    for (const Case& c : cases) {
        // Only codes 2 to 5 are replaced. The rest keeps the file at its 28 or 72 bytes, so it is
        // still classified as the right layout.
        OldFile file = c.large ? Large() : Small();
        file.codes[2] = c.code2;
        file.codes[3] = c.code3;
        file.codes[4] = c.code4;
        file.codes[5] = c.code5;
        common::PrinterSettings settings = Convert(file.Bytes(), common::PageControlPair::A);
        EXPECT_EQ(Codes(settings.eliteStart), c.elite) << c.what;
        EXPECT_EQ(Codes(settings.picaStart), c.pica) << c.what;
        EXPECT_EQ(settings.eliteColumns, c.eliteColumns) << c.what;
    }
}

TEST(PrinterSettingsTest, OldLengthBytesPastTheFieldGiveOnlyWhatItHolds) {
    OldFile small = Small();
    // The new field has 7 slots, so a limit of 7 alone would not do here. Taking 5 codes would
    // give 27, 45, 1 and then 200, 27, the length byte and first slot of the next code.
    small.codes[0] = OldCode(3, {27, 45, 1}, 5);
    small.codes[1] = OldCode(3, {27, 45, 0}, 200);
    common::PrinterSettings fromSmall = Convert(small.Bytes(), common::PageControlPair::A);
    EXPECT_EQ(fromSmall.underlineStart.length, 3);
    EXPECT_EQ(Codes(fromSmall.underlineStart), Bytes({27, 45, 1}));
    EXPECT_EQ(Codes(fromSmall.underlineStop), Bytes({27, 45, 0}));

    OldFile large = Large();
    // Here the old field is as wide as the new one, so the length 200 is cut to 7 and all seven
    // codes are kept.
    large.codes[6] = OldCode(7, {1, 2, 3, 4, 5, 6, 7}, 200);
    common::PrinterSettings fromLarge = Convert(large.Bytes(), common::PageControlPair::B);
    EXPECT_EQ(fromLarge.beforePrinting.length, 7);
    EXPECT_EQ(Codes(fromLarge.beforePrinting), Bytes({1, 2, 3, 4, 5, 6, 7}));
}

TEST(PrinterSettingsTest, PageLength) {
    struct Case {
        uint8_t pageControl, expected;
    };
    // 12 stands for a form feed and counts as a page of 66 lines. Any other value is the number of
    // lines itself, raised to 5 when it is lower, so 13 stays 13 and 4 becomes 5.
    const Case cases[] = {{12, 66}, {72, 72}, {66, 66}, {5, 5}, {4, 5}, {3, 5}, {0, 5}, {13, 13}, {255, 255}};
    for (const Case& c : cases) EXPECT_EQ(common::PageLength(c.pageControl), c.expected) << int(c.pageControl);
}

// The lister's load with TAV.PRN in the current directory (or none).
common::LoadedSettings Load(TestMachine& tm, uint8_t reservedLines = 4) {
    common::LoadedSettings loaded;
    EXPECT_EQ(tm.Run([&] { common::LoadPrinterSettings(loaded, reservedLines); }), 0);
    return loaded;
}

// Holds only for a load with 4 reserved lines, the default of Load: 66 - 4 = 62 body lines. The
// plain elite width is 79, not the 95 of a converted file.
void ExpectPlainValues(const common::LoadedSettings& loaded) {
    EXPECT_FALSE(loaded.settingsLoaded);
    EXPECT_EQ(loaded.settings.pageControl, 66);
    EXPECT_EQ(loaded.settings.picaColumns, 79);
    EXPECT_EQ(loaded.settings.eliteColumns, 79);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(loaded.settings.Code(i).length, 0) << i;
    EXPECT_TRUE(loaded.noUnderline);
    EXPECT_EQ(loaded.bodyLines, 62);
}

TEST(PrinterSettingsTest, LoadWithoutAFileGivesThePlainValues) {
    TestMachine tm;
    // Points the data directory at an empty folder, so that no settings file can turn up there.
    tm.setup.dataDirectory = tm.Directory() + "/data";
    tm.MakeDirectory("data");
    common::LoadedSettings loaded = Load(tm);
    EXPECT_EQ(loaded.format, common::SettingsFormat::FormatNone);
    ExpectPlainValues(loaded);
    // Last() gives the machine as the run left it, so the cursor is checked after Load has
    // returned.
    EXPECT_EQ(tm.Last().pc.cursorRow, 23);
    EXPECT_EQ(tm.Last().pc.cursorColumn, 1);
}

TEST(PrinterSettingsTest, LoadOfAForeignFileGivesThePlainValues) {
    for (size_t size : {0, 50, 52}) {
        TestMachine tm;
        // Codes and a page length of 12 that must not be taken.
        tm.WriteFile("TAV.PRN", std::string(size, '\x0C'));
        common::LoadedSettings loaded = Load(tm);
        // The format still says foreign, although the values are those of a missing file, so a
        // caller can tell the two apart.
        EXPECT_EQ(loaded.format, common::SettingsFormat::FormatForeign) << size;
        // Body lines alone would not show a wrongly taken file, since a page control of 12 also
        // gives 66 - 4 = 62. The page control 66 and the empty codes do.
        ExpectPlainValues(loaded);
    }
}

TEST(PrinterSettingsTest, LoadOfACurrentFile) {
    struct Case {
        uint8_t pageControl, reservedLines;
        std::vector<uint8_t> underline;
        uint8_t bodyLines;
        bool noUnderline;
    };
    const Case cases[] = {
        {12, 4, {27, 45, 1}, 62, false},
        {72, 4, {}, 68, true},
        {3, 4, {}, 1, true},   // a page of 3 lines is taken as 5
        {3, 10, {}, 0, true},  // never below nothing
        {66, 6, {1}, 60, false},
    };
    for (const Case& c : cases) {
        TestMachine tm;
        tm.WriteFile("TAV.PRN", CurrentFile(c.pageControl, c.underline));
        common::LoadedSettings loaded = Load(tm, c.reservedLines);
        EXPECT_EQ(loaded.format, common::SettingsFormat::FormatCurrent);
        EXPECT_TRUE(loaded.settingsLoaded);
        // The stored value is not corrected: a 3 in the file stays 3 here, and only the body lines
        // are worked out from 5.
        EXPECT_EQ(loaded.settings.pageControl, c.pageControl);
        EXPECT_EQ(loaded.settings.picaColumns, 80);
        EXPECT_EQ(loaded.settings.eliteColumns, 96);
        EXPECT_EQ(loaded.bodyLines, c.bodyLines) << int(c.pageControl);
        EXPECT_EQ(loaded.noUnderline, c.noUnderline) << int(c.pageControl);
    }
}

TEST(PrinterSettingsTest, LoadConvertsOldFilesWithPairA) {
    TestMachine tm;
    tm.WriteFile("TAV.PRN", Small().Bytes());
    common::LoadedSettings loaded = Load(tm);
    EXPECT_EQ(loaded.format, common::SettingsFormat::FormatBefore200);
    EXPECT_TRUE(loaded.settingsLoaded);
    // The 70 is the line count of pair A, where pair B would give 60, and 70 - 4 leaves 66 body
    // lines.
    EXPECT_EQ(loaded.settings.pageControl, 70);
    EXPECT_EQ(loaded.bodyLines, 66);
    EXPECT_FALSE(loaded.noUnderline);
    EXPECT_EQ(Codes(loaded.settings.eliteStart), Bytes({15}));
    EXPECT_EQ(loaded.settings.picaColumns, 79);
    EXPECT_EQ(loaded.settings.eliteColumns, 95);

    OldFile large = Large();
    // Pair B is still set with 60 lines, so the 12 expected below shows that the load does not
    // fall back on it.
    large.flagA = 0;
    // Without an underline start noUnderline must come out true, also for a converted file.
    large.codes[0] = OldCode(7, {});
    large.codes[1] = OldCode(7, {});
    tm.WriteFile("TAV.PRN", large.Bytes());
    loaded = Load(tm);
    EXPECT_EQ(loaded.format, common::SettingsFormat::Format200To210);
    EXPECT_EQ(loaded.settings.pageControl, 12);
    EXPECT_EQ(loaded.bodyLines, 62);
    EXPECT_TRUE(loaded.noUnderline);
    EXPECT_EQ(Codes(loaded.settings.afterPrinting), Bytes({27, 64}));
}

TEST(PrinterSettingsTest, LoadFindsTheFileOnThePath) {
    TestMachine tm;
    tm.MakeDirectory("printer");
    // The name is in lower case, yet it must be found as TAV.PRN. The page of 72 lines gives the
    // 68 body lines that identify this file.
    tm.WriteFile("printer/tav.prn", CurrentFile(72));
    tm.setup.environment = {"PATH=" + tm.Directory() + "/printer"};
    tm.MakeDirectory("work");
    // The current directory is an empty one, so the file can be reached only through PATH.
    tm.setup.currentDirectory = tm.Directory() + "/work";
    common::LoadedSettings loaded = Load(tm);
    EXPECT_EQ(loaded.format, common::SettingsFormat::FormatCurrent);
    EXPECT_EQ(loaded.bodyLines, 68);
}

TEST(PrinterSettingsTest, AFileThatCannotBeReadEndsWithTheStandardReport) {
    // Found by the search, gone when it is read: the run ends with the DOS error number.
    TestMachine tm;
    // No file has been written on this machine, and the DOS error number becomes the exit code of
    // the run.
    EXPECT_EQ(tm.Run([] { common::ClassifySettingsFile("TAV.PRN"); }), platform::kFileNotFound);
    common::PrinterSettings settings;
    EXPECT_EQ(tm.Run([&] { common::ReadCurrentSettings("TAV.PRN", settings); }), platform::kFileNotFound);
    // A short file read as the current layout cannot fill the record.
    tm.WriteFile("TAV.PRN", std::string(20, '\0'));
    // ReadCurrentSettings does not judge the size itself: 20 of 51 bytes end the run with a read
    // error and not with a foreign format, so callers classify the file first.
    EXPECT_EQ(tm.Run([&] { common::ReadCurrentSettings("TAV.PRN", settings); }), platform::kReadError);
}

} // namespace

// Reading the bytes of a file gives what the lister's load of that file gives, in every layout.
TEST(PrinterSettingsTest, SettingsFromFileBytesAgreeWithTheLoad) {
    OldFile small = Small(), large = Large();
    small.flagA = 0; // pair A off: page control 12
    // Covers each outcome: current, both old layouts, and the foreign sizes 50 and 0. The last has
    // the right size but only 0xEE in it, so its code lengths of 238 must be clamped alike on both
    // ways.
    const std::string files[] = {CurrentFile(12, {27, 45, 1}), CurrentFile(72), Small().Bytes(), small.Bytes(),
                                 Large().Bytes(), std::string(50, '\x1b'), std::string(), std::string(51, '\xEE')};
    for (const std::string& bytes : files) {
        TestMachine tm;
        tm.setup.dataDirectory = tm.Directory() + "/data";
        tm.MakeDirectory("data");
        tm.WriteFile("TAV.PRN", bytes);
        common::LoadedSettings loaded = Load(tm, 4), fromBytes;
        // Works on the bytes directly, outside tm.Run, with the same 4 reserved lines as the load;
        // another number would make the body lines differ.
        common::SettingsFromFileBytes(bytes, fromBytes, 4);
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(fromBytes.format, loaded.format);
        EXPECT_EQ(fromBytes.settingsLoaded, loaded.settingsLoaded);
        EXPECT_EQ(fromBytes.noUnderline, loaded.noUnderline);
        EXPECT_EQ(fromBytes.bodyLines, loaded.bodyLines);
        EXPECT_EQ(fromBytes.settings.pageControl, loaded.settings.pageControl);
        EXPECT_EQ(fromBytes.settings.picaColumns, loaded.settings.picaColumns);
        EXPECT_EQ(fromBytes.settings.eliteColumns, loaded.settings.eliteColumns);
        // Compared as code text, so lengths and used slots must agree while the filler behind them
        // is left out.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(Codes(fromBytes.settings.Code(i)), Codes(loaded.settings.Code(i))) << i;
    }
}
