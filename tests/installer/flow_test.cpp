// The installer as a whole: finding TAV.PRN, the warnings, the final question, saving and
// the messages, run in process on the test machine.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/test_support.h"
#include "lister/lister.h"

using namespace lister;

using namespace installer_test;

namespace {

// Each case puts files, environment and keys on a test machine, runs the installer there, and
// compares what is left: screen rows, console log and files. The keys must be queued before the
// run, in the order the program will read them. Text that later output may have overwritten is
// looked for in the log, while rows and colours are checked as they stood before the final scroll.
// Old layouts are built by the local helpers and current ones by Code and Record; 12, 79 and 95
// are the numbers saved when nothing else supplies them.
std::string BaseRecord() { return Record(EmptyCodes(), 12, 79, 95); }

// A 28-byte file: six codes of a length and three slots, then the pairs A and B.
std::string File28(const std::string& codes24, int flagA, int linesA, int flagB, int linesB) {
    // The codes must be exactly 24 bytes (six slots of four) for the total to come to 28. Each
    // flag and line count takes one byte, in the order flag A, lines A, flag B, lines B.
    return codes24 + static_cast<char>(flagA) + static_cast<char>(linesA) + static_cast<char>(flagB) +
           static_cast<char>(linesB);
}

// A slot holds at most three codes: resize would cut a longer list while the length byte still
// counted it. Unused places are zero here, where Code fills with 255, so {15} gives the bytes 1,
// 15, 0, 0.
std::string Old4(std::initializer_list<int> codes) {
    std::string bytes(1, static_cast<char>(codes.size()));
    for (int code : codes) bytes += static_cast<char>(code);
    bytes.resize(4, '\0');
    return bytes;
}

// The same slot widened to eight bytes, with room for seven codes: {27, 77} gives 2, 27, 77 and
// five zeros.
std::string Old8(std::initializer_list<int> codes) {
    std::string bytes(1, static_cast<char>(codes.size()));
    for (int code : codes) bytes += static_cast<char>(code);
    bytes.resize(8, '\0');
    return bytes;
}

} // namespace

TEST_F(InstallerTest, NoFileAndEscAtOnceSavesNothing) {
    // Esc is the first key, so no field has been confirmed and there is nothing to save.
    tm.Type("\x1b");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(DrawnRow(21), Centred("Nothing changed; nothing saved."));
    EXPECT_EQ(DrawnRow(22), Centred("Nothing venture, nothing win."));
    EXPECT_EQ(DrawnRow(16), ""); // the last field's row is blanked too
    EXPECT_FALSE(tm.FileExists("tav.prn"));
    // The log keeps what the screen has lost, so this shows that the question was never asked, not
    // merely that it was wiped.
    EXPECT_EQ(Log().find("Do you want"), std::string::npos);
}

TEST_F(InstallerTest, NoFileConfirmedFieldAndNoCreatesNothing) {
    // Enter confirms the first field, Esc leaves the form and n answers the question. A hex escape
    // takes in every hex digit that follows it, so \x1b can stand directly before n or y, but a
    // letter from a to f or a digit there would have to go in a separate literal.
    tm.Type("\r\x1bn");
    EXPECT_EQ(Run(), 0);
    EXPECT_NE(Log().find("Do you want this data saved in TAV.PRN?  N"), std::string::npos);
    EXPECT_EQ(DrawnRow(22), Centred("Okay, new data are ignored.  No TAVX.PRN created."));
    EXPECT_FALSE(tm.FileExists("tav.prn"));
}

TEST_F(InstallerTest, NoFileAndYesCreatesTheBaseRecord) {
    // Confirming one field without typing anything is enough to bring up the question, and the
    // saved record then holds the base values.
    tm.Type("\r\x1by");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(tm.ReadFile("tav.prn"), BaseRecord());
    EXPECT_EQ(DrawnRow(22), Centred("Okay, new TAV.PRN file created & data stored in it"));
}

TEST_F(InstallerTest, TypedValuesAreWrittenInTheCurrentLayout) {
    // Six code fields, each ended by Enter. Commas, slashes and blanks all separate codes, and the
    // last Enter stands alone, so the sixth field stays empty.
    tm.Type("27,45,1\r27/45/0\r18\r15\r27 64\r\r");
    // The number fields hold their values: take them away before typing.
    Keys({Del, Del});
    // Two Dels have removed the two digits of 12. Without them the typed digits would meet the old
    // ones in the field.
    tm.Type("72\r");
    Keys({Del, Del});
    tm.Type("80\r");
    Keys({Del, Del});
    // The blanks around 136 must not reach the value. It is above 127, so it also shows that a
    // number uses the whole byte in the file.
    tm.Type(" 136 \r\x1by");
    EXPECT_EQ(Run(), 0);
    std::string codes = Code({27, 45, 1}) + Code({27, 45, 0}) + Code({18}) + Code({15}) + Code({27, 64}) + Code({});
    EXPECT_EQ(tm.ReadFile("tav.prn"), Record(codes, 72, 80, 136));
}

TEST_F(InstallerTest, CurrentFileIsUpdatedWhereItWasFound) {
    tm.MakeDirectory("bin");
    std::string codes = Code({27, 45, 1}) + Code({}) + Code({}) + Code({}) + Code({}) + Code({});
    tm.WriteFile("bin/TAV.PRN", Record(codes, 66, 80, 96));
    // The test machine's directory plays the root of drive C, so /bin is the bin directory made
    // above and appears on the screen as C:\BIN.
    tm.setup.environment = {"PATH=/bin"};
    tm.Type("\r\x1bY"); // the first field confirmed unchanged still counts as a change
    EXPECT_EQ(Run(), 0);
    EXPECT_NE(Log().find("Do you want TAV.PRN updated with this new data?  Y"), std::string::npos);
    EXPECT_EQ(DrawnRow(22), Centred("Okay, data in TAV.PRN updated"));
    EXPECT_EQ(tm.ReadFile("bin/TAV.PRN"), Record(codes, 66, 80, 96));
    // The save must go back to the file on the path; a second one in the current directory would
    // mean that the place found was forgotten.
    EXPECT_FALSE(tm.FileExists("tav.prn"));
    // The found column names the file by the path it was found under.
    EXPECT_NE(DrawnRow(3).find("In C:\\BIN\\TAV.PRN:"), std::string::npos);
}

struct OldFileCase {
    const char* name;
    std::string bytes;
    // A line of the warning that differs between the two old layouts, so finding it in the log
    // shows which one was recognised.
    const char* formatLine;
    // The whole current-layout record that the conversion must leave in place of the old bytes.
    std::string expected;
};

class OldFileTest : public InstallerTest, public ::testing::WithParamInterface<OldFileCase> {};

TEST_P(OldFileTest, IsConvertedWithPairBAndReplacedOnYes) {
    const OldFileCase& c = GetParam();
    tm.MakeDirectory("bin");
    tm.WriteFile("bin/tav.prn", c.bytes);
    tm.setup.environment = {"PATH=/bin"};
    tm.Type(" \r\x1by"); // any key past the warning, then confirm the first field unchanged
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(tm.ReadFile("bin/tav.prn"), c.expected);
    EXPECT_NE(Log().find(c.formatLine), std::string::npos);
    // The reminder stays above the closing message; the question took the place of the usual one.
    EXPECT_EQ(DrawnRow(20), Centred("Remember, this was an old style file.  If you update "));
    EXPECT_EQ(DrawnRow(21), Centred("it now, the file will be converted to the new format."));
    // Column 30 lies inside both centred lines, so the colour read is that of the text and not of
    // the blanks beside it.
    EXPECT_EQ(DrawnAttr(20, 30), HighlightColours);
    EXPECT_EQ(DrawnAttr(21, 30), HighlightColours);
    // A converted file has its own shorter question; the next check makes sure that the ordinary
    // one is not asked as well.
    EXPECT_NE(Log().find("Do you want to update it? Y"), std::string::npos);
    EXPECT_EQ(Log().find("Do you want TAV.PRN updated"), std::string::npos);
    EXPECT_EQ(DrawnRow(22), Centred("Okay, TAV.PRN converted to new format & updated"));
}

// In both cases the small-print pair changes places: 15 then 18 becomes 18 then 15, and 27 77 then
// 27 80 becomes 27 80 then 27 77. Pair B decides the page control: on with 72 it gives 72, off it
// gives 12, even though pair A is on with 70. The second file is eight slots of eight bytes plus
// eight more, 72 in all. Its flag string is given a length of 4 because a plain literal would end
// at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Layouts, OldFileTest,
    ::testing::Values(
        // Underlining and the first small-print pair; flag A says 70 lines, flag B 72.
        OldFileCase{"Before200",
                    File28(Old4({27, 45, 1}) + Old4({27, 45, 0}) + Old4({15}) + Old4({18}) + Old4({}) + Old4({}), 1,
                           70, 1, 72),
                    "earlier than 2.00.   If you update that file with this",
                    Record(Code({27, 45, 1}) + Code({27, 45, 0}) + Code({18}) + Code({15}) + Code({}) + Code({}), 72,
                           79, 95)},
        // Only the second small-print pair; flag B is off, so the form feed stays.
        OldFileCase{"From200To210",
                    Old8({27, 45, 1}) + Old8({27, 45, 0}) + Old8({}) + Old8({}) + Old8({27, 77}) + Old8({27, 80}) +
                        Old8({27, 64}) + Old8({12}) + std::string("\x01\x46\x00\x46", 4) + std::string(4, '\0'),
                    "between 2.00 & 2.10. If you update that file with this",
                    Record(Code({27, 45, 1}) + Code({27, 45, 0}) + Code({27, 80}) + Code({27, 77}) + Code({27, 64}) +
                               Code({12}),
                           12, 79, 131)}),
    [](const ::testing::TestParamInfo<OldFileCase>& p) { return std::string(p.param.name); });

TEST_F(InstallerTest, ForeignFileIsOverwrittenWithTheBaseValues) {
    tm.WriteFile("TAV.PRN", "not a printer file");
    // The x answers the warning and must not end up in the first field, or the saved record would
    // differ from the base one.
    tm.Type("x\r\x1by");
    EXPECT_EQ(Run(), 0);
    EXPECT_NE(Log().find("It isn't a proper TAV printer file, and I have no idea"), std::string::npos);
    // Unlike an old-style file, a foreign one gets the ordinary update question, although the
    // closing message is the one for a conversion.
    EXPECT_NE(Log().find("Do you want TAV.PRN updated with this new data?  Y"), std::string::npos);
    EXPECT_EQ(tm.ReadFile("TAV.PRN"), BaseRecord());
    EXPECT_EQ(DrawnRow(22), Centred("Okay, TAV.PRN converted to new format & updated"));
}

struct WarningCase {
    const char* name;
    std::string bytes;
    std::vector<std::pair<int, std::string>> explanation; // rows 5 on, in the 54-column block
    // Subtracted from every row below the explanation: with 1, the text on searching the path
    // starts on row 9 instead of 10.
    int shift;                                            // the foreign text is one row shorter
};

class WarningScreenTest : public InstallerTest, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(WarningScreenTest, LaysOutTheTextAndEscLeavesTheFile) {
    const WarningCase& c = GetParam();
    tm.WriteFile("TAV.PRN", c.bytes);
    tm.Type("\x1b");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(DrawnRow(2), Centred("WARNING!"));
    // The eight letters of the heading are centred in columns 37 to 44, so column 37 is the W.
    EXPECT_EQ(DrawnAttr(2, 37), WarningColours);
    EXPECT_EQ(DrawnRow(3), Centred("Printer file found is TAV.PRN"));
    EXPECT_EQ(DrawnAttr(3, 30), NormalColours);
    // The explanatory lines stand as a block from column 14.
    std::vector<std::pair<int, std::string>> block = c.explanation;
    // These lines are common to all three cases; only their rows depend on the shift. The gaps in
    // the numbering are blank rows.
    block.insert(block.end(), {{10 - c.shift, "When looking for TAV.PRN, TAV searches through all the"},
                               {11 - c.shift, "directories on the path.  Therefore:"},
                               {13 - c.shift, "To PRESERVE this file:"},
                               {15 - c.shift, "            (1) Exit TAVINST now, and"},
                               {16 - c.shift, "            (2) RENAME the file or"},
                               {17 - c.shift, "                MOVE it to a directory OFF the path."},
                               {19 - c.shift, "To CONVERT this file: Just continue with this program."}});
    for (const auto& [row, text] : block) EXPECT_EQ(DrawnRow(row), Line({{14, text}})) << row;
    EXPECT_EQ(DrawnRow(4), "");
    // The blank row straight after the explanation: row 9 after four lines, row 8 after three.
    EXPECT_EQ(DrawnRow(9 - c.shift), "");
    EXPECT_EQ(DrawnRow(21 - c.shift), Line({{25, "To exit now, press <Esc>"}}));
    // The text starts in column 25 and <Esc> after 19 characters, in column 44. Column 45 is
    // therefore the E, which is highlighted, and column 48 the closing bracket, which is not.
    EXPECT_EQ(DrawnAttr(21 - c.shift, 45), HighlightColours);
    EXPECT_EQ(DrawnAttr(21 - c.shift, 48), NormalColours);
    EXPECT_EQ(DrawnRow(22 - c.shift), Line({{25, "To continue, press any other key. <Esc>"}}));
    // Esc there leaves the file as it was and never shows the form.
    EXPECT_EQ(DrawnRow(24 - c.shift), Centred("Okay.  TAV.PRN left as is."));
    EXPECT_EQ(tm.ReadFile("TAV.PRN"), c.bytes);
    EXPECT_EQ(Log().find("Present Data:"), std::string::npos);
}

// The two old-style files are nothing but zeros, so their lengths of 28 and 72 bytes are enough to
// tell the layouts apart. The foreign text has three lines instead of four, hence its shift of 1.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WarningScreenTest,
    ::testing::Values(WarningCase{"Before200",
                                  std::string(28, '\0'),
                                  {{5, "It's an old file in the format used by versions of TAV"},
                                   {6, "earlier than 2.00.   If you update that file with this"},
                                   {7, "program, it will be converted to the current format, &"},
                                   {8, "it will not be usable by older TAV's."}},
                                  0},
                      WarningCase{"From200To210",
                                  std::string(72, '\0'),
                                  {{5, "It's an old file in the format used by versions of TAV"},
                                   {6, "between 2.00 & 2.10. If you update that file with this"},
                                   {7, "program, it will be converted to the current format, &"},
                                   {8, "it will not be usable by older TAV's."}},
                                  0},
                      WarningCase{"Foreign",
                                  "",
                                  {{5, "It isn't a proper TAV printer file, and I have no idea"},
                                   {6, "what it is. If you continue TAVINST now, the file will"},
                                   {7, "be over-written."}},
                                  1}),
    [](const ::testing::TestParamInfo<WarningCase>& p) { return std::string(p.param.name); });

TEST_F(InstallerTest, ExtendedKeyAtTheWarningGoesOnAsOneKey) {
    tm.WriteFile("TAV.PRN", "x");
    // DOS hands over an extended key as a zero followed by its scan code. Both must be read at the
    // warning, or the second would be left waiting for the form.
    Keys({F1});
    tm.Type("\r\x1by");
    EXPECT_EQ(Run(), 0);
    // The scan code of F1 is the ';' character: it must not have been typed into the field.
    EXPECT_EQ(tm.ReadFile("TAV.PRN"), BaseRecord());
}

TEST_F(InstallerTest, FoundFileAndNoLeavesItUnchanged) {
    // One proper code of eight bytes and 40 bytes of 255 make up the 48 code bytes, so even the
    // length bytes of the other five slots are 255. The file still passes as a current one: no
    // warning takes the first key.
    std::string record = Record(Code({27, 45, 1}) + std::string(40, '\xff'), 66, 80, 96);
    tm.WriteFile("TAV.PRN", record);
    // The 9 really changes the first field, so the unchanged file at the end is due to the answer
    // N and not to a lack of new data.
    tm.Type("9\r\x1bN");
    EXPECT_EQ(Run(), 0);
    EXPECT_NE(Log().find("Do you want TAV.PRN updated with this new data?  N"), std::string::npos);
    EXPECT_EQ(DrawnRow(22), Centred("Okay, new data are ignored.  TAV.PRN is unchanged."));
    EXPECT_EQ(tm.ReadFile("TAV.PRN"), record);
}

TEST_F(InstallerTest, FinalQuestionRefusesOtherKeysWithABeep) {
    // The q is refused and the question stays open until y answers it.
    tm.Type("\r\x1bqy");
    EXPECT_EQ(Run(), 0);
    const auto& tones = tm.Recorded().tones;
    // This has to be an ASSERT: with fewer tones the indexing below would run past the end of the
    // vector.
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_EQ(tones[0].frequency, 1760);
    EXPECT_EQ(tones[1].frequency, 440);
    EXPECT_EQ(tones[2].frequency, 1760);
    EXPECT_NE(Log().find("You must answer Y or N:Y"), std::string::npos); // lower-case y echoed as Y
    EXPECT_EQ(tm.ReadFile("tav.prn"), BaseRecord());
}

TEST_F(InstallerTest, FinalQuestionWithoutAnyMoreKeysSavesNothing) {
    tm.Type("\r\x1b"); // the keys run out at the question
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(tm.FileExists("tav.prn"));
    // Running out of keys ends in the same message as the answer N, so the question cannot loop
    // for ever or save by default.
    EXPECT_EQ(DrawnRow(22), Centred("Okay, new data are ignored.  No TAVX.PRN created."));
}

TEST_F(InstallerTest, StartColoursAreHandedBackToDos) {
    tm.Type("\x1b");
    EXPECT_EQ(Run(), 0);
    // 0x07 is light grey on black, the usual DOS text colour.
    EXPECT_EQ(tm.Last().pc.textAttr, 0x07);
    EXPECT_EQ(tm.Last().pc.cursorRow, 25);
    EXPECT_EQ(tm.Last().pc.cursorColumn, 1);
    // Read with Attr and not DrawnAttr, because what matters here is the bottom row as it stands
    // after the last scroll.
    EXPECT_EQ(tm.Attr(25, 1), 0x07);
}

TEST_F(InstallerTest, WholeScreenIsClearedInTheNormalColoursOnEveryAdapter) {
    for (platform::Adapter adapter : {platform::Adapter::Mono, platform::Adapter::Cga, platform::Adapter::EgaOrBetter}) {
        tm.setup.adapter = adapter;
        // One machine serves all three runs, so each needs an Esc of its own; otherwise the later
        // ones would start without a key.
        tm.Type("\x1b");
        EXPECT_EQ(Run(), 0);
        // A cell that nothing but the clearing writes.
        EXPECT_EQ(DrawnAttr(10, 80), NormalColours) << static_cast<int>(adapter);
    }
}

TEST_F(InstallerTest, DirectoryNamedTavPrnIsNotReplaced) {
    tm.MakeDirectory("TAV.PRN");
    tm.WriteFile("TAV.PRN/keep.txt", "kept");
    // No key is spent on a warning: the directory does not count as a printer file found, and it
    // is the save that runs into it.
    tm.Type("\r\x1by");
    // A failed save is reported on the screen and not through the exit code, which stays 0.
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(DrawnRow(22), Centred("Bungled!  Couldn't write to file."));
    EXPECT_EQ(DrawnRow(23), Centred("TAV.PRN is a directory, not a file."));
    EXPECT_EQ(tm.ReadFile("TAV.PRN/keep.txt"), "kept");
}

// The directory cannot take a new file, but the file can be written: it is, in place.
TEST_F(InstallerTest, WriteProtectedDirectoryWritesAWritableFileInPlace) {
    // The super-user may write to the directory whatever its mode, so the case would prove nothing
    // there.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
    tm.MakeDirectory("ro");
    tm.WriteFile("ro/TAV.PRN", Record(EmptyCodes(), 66, 80, 96));
    ::chmod((tm.Directory() + "/ro").c_str(), 0555);
    tm.setup.environment = {"PATH=/ro"};
    // PgDn passes over the code fields to the first number, and the two Dels empty it of 66 so
    // that 72 can be typed.
    Keys({PgDn, Del, Del});
    tm.Type("72\r\x1by");
    EXPECT_EQ(Run(), 0);
    ::chmod((tm.Directory() + "/ro").c_str(), 0755);
    EXPECT_EQ(DrawnRow(22), Centred("Okay, data in TAV.PRN updated"));
    EXPECT_EQ(DrawnRow(23), Centred("Written in place, as its directory can't be written."));
    // Only the page control differs from the record written at the start; the codes and the two
    // widths come through the save in place.
    EXPECT_EQ(tm.ReadFile("ro/TAV.PRN"), Record(EmptyCodes(), 72, 80, 96));
}

TEST_F(InstallerTest, UnreadableFileIsReportedAndLeftAlone) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
    tm.WriteFile("TAV.PRN", BaseRecord());
    ::chmod((tm.Directory() + "/TAV.PRN").c_str(), 0);
    // These keys would confirm and save if the form came up, so the unchanged file shows that the
    // run stops before it.
    tm.Type("\r\x1by");
    EXPECT_EQ(Run(), 0);
    ::chmod((tm.Directory() + "/TAV.PRN").c_str(), 0644);
    EXPECT_EQ(DrawnRow(13), Centred("It can't be read, so it is left as is."));
    // The mode has been restored just above; with mode 0 the test itself could not read the file.
    EXPECT_EQ(tm.ReadFile("TAV.PRN"), BaseRecord());
    EXPECT_EQ(Log().find("Present Data:"), std::string::npos);
}

TEST_F(InstallerTest, PlacesLongerThanSeventyNineCharactersAreNotSearched) {
    // C:\<70 characters>\TAV.PRN is 81 characters: too long for the installer's file name.
    std::string longName(70, 'd');
    tm.WriteFile(longName + "/TAV.PRN", Record(EmptyCodes(), 66, 80, 96));
    tm.setup.environment = {"PATH=/" + longName};
    tm.Type("\x1b");
    EXPECT_EQ(Run(), 0);
    // The heading reports that nothing was found, so the file was passed over and its 66, 80 and
    // 96 were not loaded.
    EXPECT_NE(Log().find(" No File "), std::string::npos);
}

TEST_F(InstallerTest, SettingsWrittenByTheInstallerDriveTheLister) {
    // Underlining 27 45 1 / 27 45 0, before printing 27 64, 20-line pages.
    tm.Type("27,45,1\r27,45,0\r\r\r27,64\r\r");
    // The form starts from the base value 12, which must go before 20 is typed.
    Keys({Del, Del});
    tm.Type("20\r\x1by");
    // The lister needs the file from this run, so a failure here ends the case at once.
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(tm.FileExists("tav.prn"));
    tm.WriteFile("demo.pas", "program demo;\r\nbegin\r\nend.\r\n");
    // The same machine now runs the lister, which finds the saved tav.prn in the current
    // directory. With bat it works without asking.
    tm.setup.arguments = {"demo", "\"out.lst\"", "m", "bat"};
    EXPECT_EQ(tm.Run(ListerMain), 0);
    std::string listing = tm.ReadFile("out.lst");
    // Searching backwards from position 0 can match only at the very start, so this tests what the
    // listing begins with.
    EXPECT_EQ(listing.rfind("\x1b@", 0), 0u) << "the set-up codes come first";
    EXPECT_NE(listing.find(std::string("\x1b-\x01", 3)), std::string::npos);
    // The length of 3 is essential: without it the string would end before the zero and also match
    // the code that turns underlining on.
    EXPECT_NE(listing.find(std::string("\x1b-\x00", 3)), std::string::npos);
    EXPECT_EQ(listing.find('\f'), std::string::npos) << "20-line pages end with line ends";
}

// The settings shipped with the programs are every user's default: they are shown and
// edited, and a save makes a new TAV.PRN in the current directory instead.
TEST_F(InstallerTest, ShippedFileIsKeptAndTheDataSavedHere) {
    std::string codes = Code({27, 45, 1}) + Code({}) + Code({}) + Code({}) + Code({}) + Code({});
    std::string shipped = Record(codes, 12, 79, 95);
    tm.WriteFile("share/tav/TAV.PRN", shipped);
    // Naming a data directory undoes the fixture's start without shipped settings, and the file
    // there is found although no PATH is set.
    tm.setup.dataDirectory = tm.Directory() + "/share/tav";
    tm.Type("\r\x1by");
    EXPECT_EQ(Run(), 0);
    // The heading of the found column starts in column 52. substr(51) drops the texts to its left
    // and would throw if the row were shorter than that.
    EXPECT_EQ(DrawnRow(3).substr(51), "In C:\\SHARE\\TAV\\TAV.PRN:");
    EXPECT_EQ(DrawnRow(18), Centred("The TAV.PRN found is the one shipped with TAV; it stays as it is."));
    EXPECT_EQ(DrawnRow(19), Centred("Your data can go into a new TAV.PRN in the current directory."));
    EXPECT_NE(Log().find("Do you want this data saved in a new TAV.PRN here?  Y"), std::string::npos);
    EXPECT_EQ(DrawnRow(22), Centred("Okay, new TAV.PRN file created & data stored in it"));
    EXPECT_EQ(DrawnRow(23), Centred("in the current directory; the TAV.PRN found is unchanged."));
    // The first field was confirmed as it stood, so the new file is an exact copy of the shipped
    // one.
    EXPECT_EQ(tm.ReadFile("tav.prn"), shipped);
    EXPECT_EQ(tm.ReadFile("share/tav/TAV.PRN"), shipped);
}

TEST_F(InstallerTest, ShippedFileInTheCurrentDirectoryIsNeverReplaced) {
    tm.WriteFile("TAV.PRN", Record(EmptyCodes(), 12, 79, 95));
    // The current directory is now the data directory too, so a new TAV.PRN here would land on the
    // shipped file.
    tm.setup.dataDirectory = tm.Directory();
    tm.Type("\r\x1by");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(DrawnRow(22), Centred("Bungled!  Couldn't write to file."));
    // The refusal comes at the save, after the form and the question have been gone through, and
    // it names the way out.
    EXPECT_EQ(DrawnRow(23), Centred("It is the one shipped with TAV: save it from another directory."));
    EXPECT_EQ(tm.ReadFile("TAV.PRN"), Record(EmptyCodes(), 12, 79, 95));
}

TEST_F(InstallerTest, WriteProtectedFileOnThePathIsKeptAndTheDataSavedHere) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
    tm.WriteFile("bin/TAV.PRN", Record(EmptyCodes(), 66, 80, 96));
    ::chmod((tm.Directory() + "/bin/TAV.PRN").c_str(), 0444);
    tm.setup.environment = {"PATH=/bin"};
    // Unlike the unreadable file, this one can be loaded and edited; what changes is where the
    // data go.
    tm.Type("\r\x1by");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(DrawnRow(18), Centred("The TAV.PRN found can't be written; it stays as it is."));
    EXPECT_EQ(tm.ReadFile("tav.prn"), Record(EmptyCodes(), 66, 80, 96));
    // The directory itself is writable, so a rename could replace the file in spite of its mode.
    // This check makes sure that does not happen.
    EXPECT_EQ(tm.ReadFile("bin/TAV.PRN"), Record(EmptyCodes(), 66, 80, 96));
}

// A name too long for the heading is shortened in the middle and ends at the screen's edge.
TEST_F(InstallerTest, ALongNameOfTheFileFoundFitsTheHeading) {
    std::string deep = "settings/for/the/office/printer";
    tm.WriteFile(deep + "/TAV.PRN", Record(EmptyCodes(), 66, 80, 96));
    tm.setup.environment = {"PATH=/" + deep};
    tm.Type("\x1b");
    EXPECT_EQ(Run(), 0);
    // In full the heading would take 46 characters and reach column 97. With the middle
    // directories replaced by dots it takes 27 and ends in column 78.
    EXPECT_EQ(DrawnRow(3).substr(51), "In C:\\SETTINGS\\...\\TAV.PRN:");
}

// A PATH far longer than 79 characters, as a usual one is: the data directory at its end
// is still searched, and the shipped file found.
TEST_F(InstallerTest, ShippedFileIsFoundBehindALongPath) {
    tm.WriteFile("share/tav/TAV.PRN", Record(EmptyCodes(), 12, 79, 95));
    tm.setup.dataDirectory = tm.Directory() + "/share/tav";
    std::string path = "PATH=";
    // Each entry adds 16 characters, 128 in all, and the shipped file is in none of them. A PATH
    // cut at 79 characters, or a search that gave up on its length, would miss the data directory.
    for (int i = 0; i < 8; ++i) path += "/usr/local/bin" + std::to_string(i) + ":";
    tm.setup.environment = {path};
    tm.Type("\x1b");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(DrawnRow(3).substr(51), "In C:\\SHARE\\TAV\\TAV.PRN:");
}
