// The PATH search on the test machine, the environment lookup, typed file names and the
// small text helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files/file_names.h"
#include "platform/test_machine.h"

namespace {

using platform::testing::TestMachine;

TEST(TextHelpersTest, ReplaceMacro) {
    struct Case {
        const char* macro;
        const char* replacement;
        const char* text;
        const char* expected;
    };
    // ReplaceMacro changes the text in place and matches case exactly. An empty macro matches
    // nothing, so the text stays. In "aabb" the "ab" gives way to "b", leaving "abb"; the "ab"
    // formed there by the untouched "a" and the new "b" is not replaced again, or the result would
    // be "bb".
    const Case cases[] = {
        {"#", "12", "Page #, # pages", "Page 12, 12 pages"},
        {"#", "##", "# and #", "## and ##"},  // the replacement is not expanded again
        {"#", "", "a#b#", "ab"},
        {"%D", "21.12.26", "%d %D%D", "%d 21.12.2621.12.26"}, // case matters
        {"", "x", "abc", "abc"},
        {"zz", "y", "abc", "abc"},
        {"aa", "a", "aaaa", "aa"},             // searching goes on after the replacement
        {"ab", "b", "aabb", "abb"},
    };
    for (const Case& c : cases) {
        base::ShortString text(c.text);
        common::ReplaceMacro(c.macro, c.replacement, text);
        EXPECT_EQ(text, c.expected) << c.macro << " in " << c.text;
    }
}

TEST(TextHelpersTest, ReplaceMacroKeepsTheTextsMaximum) {
    // The text's own maximum of 8 holds, not the 255 of the type: both replacements would make the
    // 9 characters "abcdxabcd", so the last "d" is lost.
    base::ShortString text("#x#", 8);
    common::ReplaceMacro("#", "abcd", text);
    EXPECT_EQ(text, "abcdxabc");

    // The text starts out full, 250 dots and 5 macros. The first replacement needs places 251 to
    // 256, so its "]" falls off and the other four macros are pushed out with it. The search must
    // then end although it would go on past the text's end.
    base::ShortString full(base::Repeated('.', 250));
    full += "#####";
    common::ReplaceMacro("#", "[long]", full);
    EXPECT_EQ(full.Length(), 255);
    EXPECT_EQ(Copy(full, 251, 5), "[long");
}

TEST(TextHelpersTest, NumberToText) {
    struct Case {
        int32_t value;
        int width;
        const char* expected;
    };
    // The width is a minimum, and the sign counts as a column: -5 in 4 columns gets two blanks. A
    // width of zero or less pads nothing. A width of 12 pads only to 9, so 1 gets eight blanks.
    const Case cases[] = {
        {7, 3, "  7"},
        {-5, 1, "-5"},
        {-5, 4, "  -5"},
        {0, 0, "0"},
        {12345, 5, "12345"},
        {123456, 5, "123456"},           // a wider number takes more columns
        {1, 12, "        1"},            // padding stops at 9 columns
        {1234567890, 9, "1234567890"},   // the digits are never cut
        {-2147483647 - 1, 1, "-2147483648"},
        {42, -3, "42"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::NumberToText(c.value, c.width), c.expected) << c.value << ":" << c.width;
}

TEST(TextHelpersTest, TrimCharsAndUpperCased) {
    struct Trim {
        const char* text;
        const char* set;
        const char* expected;
    };
    // The second text is a set of characters, not a prefix: they go from both ends in whatever
    // order they stand, and the first character outside the set stops the trimming. Blanks inside
    // "a b" therefore stay, and an empty set trims nothing.
    const Trim trims[] = {
        {"   ", " ", ""},     {"  a b  ", " ", "a b"}, {"'name'", "'", "name"},
        {" \t{x} ", " \t{}", "x"}, {"", " ", ""},     {"abc", "", "abc"}, {"aXa", "a", "X"},
    };
    for (const Trim& t : trims) EXPECT_EQ(common::TrimChars(t.text, t.set), t.expected) << "[" << t.text << "]";

    EXPECT_EQ(common::UpperCased("l"), "L");
    // The characters "`" and "{" stand just before "a" and just after "z" in ASCII, so a range
    // check that is off by one shows up here. Bytes above 127 stay as they are.
    EXPECT_EQ(common::UpperCased("azAZ09{}`@\x81\xE1"), "AZAZ09{}`@\x81\xE1");
    std::string longText(200, 'q');
    longText += "\x84z";
    // The last small letter comes after 200 others and a byte above 127, at place 202, so neither
    // the length nor such a byte may end the conversion early.
    base::ShortString upper = common::UpperCased(base::ShortString(longText));
    EXPECT_EQ(upper.Length(), longText.size());
    EXPECT_EQ(upper, std::string(200, 'Q') + "\x84Z");
}

TEST(TextHelpersTest, BareFileName) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // The bare name starts after the last "\" or the drive's colon, is empty when nothing follows,
    // and holds at most 20 characters: of the 26 letters, A to T remain.
    const Case cases[] = {
        {"C:\\SRC\\PROG.PAS", "PROG.PAS"},
        {"C:PROG.PAS", "PROG.PAS"},
        {"PROG.PAS", "PROG.PAS"},
        {"A:\\", ""},
        {"..\\INC/X.INC", "INC/X.INC"},  // "/" is an ordinary character
        {"C:\\ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST"},
    };
    for (const Case& c : cases) EXPECT_EQ(common::BareFileName(c.name), c.expected) << c.name;
}

TEST(TextHelpersTest, NextPathDirectory) {
    struct Case {
        const char* list;
        std::vector<const char*> directories; // then the list is empty
    };
    // Each call takes one directory off the front of the list and ends it with "\" unless it
    // already has one. The ";;" after C:\BIN must go in the same call as the entry before it,
    // since a list left starting with ";" would give the root next.
    const Case cases[] = {
        {"C:\\BIN;;D:\\TOOLS", {"C:\\BIN\\", "D:\\TOOLS\\"}},
        {"C:\\;C:\\DOS\\", {"C:\\", "C:\\DOS\\"}},
        {"A;B;", {"A\\", "B\\"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        base::ShortString list(c.list);
        for (const char* directory : c.directories) EXPECT_EQ(common::NextPathDirectory(list), directory) << c.list;
        EXPECT_TRUE(list.Empty()) << c.list;
        // A list used up gives the root, again and again.
        EXPECT_EQ(common::NextPathDirectory(list), "\\");
        EXPECT_EQ(common::NextPathDirectory(list), "\\");
    }
    // An empty first entry gives the root itself.
    base::ShortString leading(";C:\\BIN");
    EXPECT_EQ(common::NextPathDirectory(leading), "\\");
    EXPECT_EQ(leading, "C:\\BIN");
    // An entry that fills the whole text still ends with "\" and is not taken for the root.
    base::ShortString full(base::Repeated('A', 255));
    // The entry already has 255 characters, so the added "\" has to find its place within that
    // limit.
    base::ShortString directory = common::NextPathDirectory(full);
    EXPECT_EQ(directory.Length(), 255);
    EXPECT_EQ(directory.Last(), '\\');
    EXPECT_TRUE(full.Empty());
}

TEST(FileNamesTest, NormaliseFileName) {
    struct Case {
        const char* typed;
        const char* expected;
    };
    // A missing drive becomes the current one, and a missing extension becomes PAS, while a dot at
    // the end asks for none. Dots in directories don't count as an extension. A bare name of 10
    // characters without a dot is kept, but one of 11 is split 8 and 3: "abcdefghijk" becomes
    // ABCDEFGH.IJK, and whatever lies past the eleventh character is dropped.
    const Case cases[] = {
        {"prog", "C:PROG.PAS"},
        {"  b:test  ", "B:TEST.PAS"},
        {"prog.", "C:PROG"},
        {"prog...", "C:PROG"},
        {"prog.inc", "C:PROG.INC"},
        {"..\\prog", "C:..\\PROG"},
        {"verylongname", "C:VERYLONG.NAM"},
        {"abcdefghij", "C:ABCDEFGHIJ.PAS"},
        {"", "C:.PAS"},
        {"\\src\\verylongnamexyz", "C:\\SRC\\VERYLONG.NAM"},
        {"d:\\src\\abcdefghijk", "D:\\SRC\\ABCDEFGH.IJK"},
        {"src\\prog", "C:SRC\\PROG.PAS"},
        {"a/b", "C:A/B.PAS"},
    };
    TestMachine tm;
    tm.Run([&] {
        // The expected names below rest on this drive, so it is checked first.
        EXPECT_EQ(common::CurrentDrive(), 'C');
        for (const Case& c : cases) {
            base::ShortString name(c.typed);
            common::NormaliseFileName(name);
            EXPECT_EQ(name, c.expected) << "[" << c.typed << "]";
        }
        // A name that would grow past its maximum is cut, not overrun.
        base::ShortString shortName("prog", 6);
        common::NormaliseFileName(shortName);
        EXPECT_EQ(shortName, "C:PROG");
    });
}

TEST(FileNamesTest, EnvironmentValue) {
    struct Case {
        const char* variable;
        const char* expected;
    };
    // Names match without regard to case, and values come back in capitals. A variable that is set
    // but empty gives "", while one that is not set gives NONE. TA is only the beginning of other
    // names and so is not found.
    const Case cases[] = {
        {"tav", "TWO"},       // TAVX is passed over; blanks before "=" are allowed
        {"TAVX", "ONE"},
        {"EQ", "X = Y"},      // leading "=" signs and blanks go
        {"EMPTY", ""},
        {"MISSING", "NONE"},
        {"TA", "NONE"},
        {"FAR", "NONE"},      // its "=" lies past the 255 characters looked at
    };
    TestMachine tm;
    // The order matters: "TAV =two" stands before "TAV=three", and the first match wins. In the
    // FAR entry, the name and 252 blanks fill all 255 characters, which puts "=" at place 256.
    tm.setup.environment = {"TAVX=one", "TAV =two", "TAV=three", "EQ== = x = y", "EMPTY=",
                            "FAR" + std::string(252, ' ') + "=x", "CUT=" + std::string(300, 'c')};
    tm.Run([&] {
        for (const Case& c : cases) EXPECT_EQ(common::EnvironmentValue(c.variable), c.expected) << c.variable;
        // Of the entry's 304 characters 255 are looked at; "CUT=" takes 4 of them, which leaves
        // 251 for the value.
        EXPECT_EQ(common::EnvironmentValue(base::ShortString("cut")), std::string(251, 'C'));
    });
}

// A machine with C:\ as its root, C:\WORK as the current directory and an empty data
// directory, so that only what a test puts there can be found.
struct SearchMachine {
    TestMachine tm;

    // Path entries are given relative to the machine's directory and start with "/". The other
    // entry goes into the environment ahead of PATH, so a lookup meets it first.
    explicit SearchMachine(std::vector<std::string> pathEntries, std::string otherEntry = "") {
        tm.MakeDirectory("work");
        tm.MakeDirectory("data");
        tm.MakeDirectory("bin");
        tm.MakeDirectory("tools");
        tm.setup.currentDirectory = tm.Directory() + "/work";
        tm.setup.dataDirectory = tm.Directory() + "/data";
        std::string path = "PATH=";
        for (size_t i = 0; i < pathEntries.size(); ++i) path += (i ? ":" : "") + tm.Directory() + pathEntries[i];
        if (!otherEntry.empty()) tm.setup.environment.push_back(otherEntry);
        tm.setup.environment.push_back(path);
    }

    // Searches for the name; returns whether it was found, and the name as it was left.
    bool Find(const char* typed, std::string& result, uint8_t maximum = 255) {
        bool found = false;
        tm.Run([&] {
            // The maximum is that of the caller's name, which FindOnPath overwrites with the place
            // it found.
            base::ShortString name(typed, maximum);
            found = common::FindOnPath(name);
            result = name.Std();
            // Checked inside Run, where the machine's names can be opened. It holds both ways: a
            // name left after a failed search must not open either.
            EXPECT_EQ(found, common::CanOpen(name)) << result;
        });
        return found;
    }
};

TEST(FindOnPathTest, PlacesAreTriedInOrder) {
    struct Case {
        const char* what;
        std::vector<const char*> files; // relative to C:\ .
        const char* typed;
        bool found;
        const char* result;
    };
    // The name is tried as typed first and, if found, keeps its spelling, as "tav.wds" shows.
    // After that only the bare name is joined to each PATH directory in turn, and lastly to the
    // root, written "\" without a drive.
    const Case cases[] = {
        {"only in the second PATH directory", {"tools/tav.wds"}, "TAV.WDS", true, "C:\\TOOLS\\TAV.WDS"},
        {"the first PATH directory first", {"bin/tav.wds", "tools/tav.wds"}, "TAV.WDS", true, "C:\\BIN\\TAV.WDS"},
        {"the current directory before the PATH", {"work/tav.wds", "bin/tav.wds"}, "tav.wds", true, "tav.wds"},
        {"a name with directories as typed", {"work/src/prog.pas", "bin/prog.pas"}, "SRC\\PROG.PAS", true,
         "SRC\\PROG.PAS"},
        {"directories dropped for the PATH", {"tools/prog.pas"}, "C:\\SRC\\PROG.PAS", true, "C:\\TOOLS\\PROG.PAS"},
        {"the root directory last", {"tav.id"}, "TAV.ID", true, "\\TAV.ID"},
        {"nowhere: the bare name stays", {"work/other.id"}, "C:\\SRC\\TAV.ID", false, "TAV.ID"},
        {"a directory is not a file", {"work/tav.hdr/x", "tools/tav.hdr"}, "TAV.HDR", true, "C:\\TOOLS\\TAV.HDR"},
    };
    for (const Case& c : cases) {
        // A new machine for each case keeps the files of one from being found in the next. The
        // directory that does not exist stands between the two real ones, so a search that gave up
        // there would miss C:\TOOLS.
        SearchMachine machine({"/bin", "/nothere", "/tools"});
        for (const char* file : c.files) machine.tm.WriteFile(file, "x\r\n");
        std::string result;
        EXPECT_EQ(machine.Find(c.typed, result), c.found) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
    }
}

TEST(FindOnPathTest, PathxBeforePathIsPassedOver) {
    // PATHX points to the directory that does hold TAV.PRN, so taking it for PATH would turn the
    // first search into a find.
    SearchMachine machine({"/tools"}, "PATHX=C:\\BIN");
    machine.tm.WriteFile("bin/tav.prn", "");
    machine.tm.WriteFile("tools/tav.wds", "");
    std::string result;
    EXPECT_FALSE(machine.Find("TAV.PRN", result));
    EXPECT_EQ(result, "TAV.PRN");
    EXPECT_TRUE(machine.Find("TAV.WDS", result));
    EXPECT_EQ(result, "C:\\TOOLS\\TAV.WDS");
}

TEST(FindOnPathTest, OnlyTheDataDirectoryWhenThePathIsEmpty) {
    SearchMachine machine({});
    machine.tm.WriteFile("data/tav.wds", "");
    std::string result;
    EXPECT_TRUE(machine.Find("TAV.WDS", result));
    EXPECT_EQ(result, "C:\\DATA\\TAV.WDS");
    EXPECT_FALSE(machine.Find("C:\\BIN\\TAV.HDR", result));
    EXPECT_EQ(result, "TAV.HDR");
}

TEST(FindOnPathTest, APlaceTooLongForTheCallersNameIsPassedOver) {
    // The installer searches with a name of at most 79 characters: a directory whose full name
    // would be cut must not be handed back as a wrong name.
    const std::string deep = "/" + std::string(40, 'd') + "/" + std::string(40, 'e');
    // The full name would have 92 characters: 2 for the drive, 82 for the directories and 8 for
    // "\TAV.PRN". That is over 79 but well under 255.
    SearchMachine machine({deep, "/tools"});
    machine.tm.MakeDirectory(deep.substr(1));
    machine.tm.WriteFile(deep.substr(1) + "/tav.prn", "");
    std::string result;
    EXPECT_FALSE(machine.Find("TAV.PRN", result, 79));
    EXPECT_EQ(result, "TAV.PRN");
    machine.tm.WriteFile("tools/tav.prn", "");
    EXPECT_TRUE(machine.Find("TAV.PRN", result, 79));
    EXPECT_EQ(result, "C:\\TOOLS\\TAV.PRN");
    // With room enough the deep directory comes first.
    EXPECT_TRUE(machine.Find("TAV.PRN", result, 255));
    EXPECT_EQ(result.size(), 2 + deep.size() + 8);
}

} // namespace

// The width is the most columns the fitted name may take; a shorter result is not padded.
struct FitCase {
    const char* name;
    int width;
    const char* fitted;
};

TEST(FittedNameTest, ShortensInTheMiddleKeepingDriveAndBareName) {
    // Whole directories give way to "...", those nearest the bare name first, and as many leading
    // ones stay as fit. "C:\USR\SHARE\...\INIFILES.PP" takes exactly 28 columns; at 22 SHARE goes
    // too. If the bare name is too long, its end is kept behind the dots, and in 3 columns there
    // is no room even for those.
    const FitCase cases[] = {
        {"C:\\USR\\SHARE\\INIFILES.PP", 24, "C:\\USR\\SHARE\\INIFILES.PP"}, // fits: unchanged
        {"C:\\USR\\SHARE\\FPCSRC\\INIFILES.PP", 28, "C:\\USR\\SHARE\\...\\INIFILES.PP"},
        {"C:\\USR\\SHARE\\FPCSRC\\INIFILES.PP", 22, "C:\\USR\\...\\INIFILES.PP"},
        {"C:\\USR\\SHARE\\FPCSRC\\INIFILES.PP", 18, "C:\\...\\INIFILES.PP"},
        {"C:SUB\\DEEPER\\PROG.PAS", 18, "C:SUB\\...\\PROG.PAS"},
        {"C:SUB\\DEEPER\\PROG.PAS", 17, "C:...\\PROG.PAS"},
        {"C:\\A\\VERYLONGBARENAME.PAS", 12, "C:\\...ME.PAS"}, // the bare name alone is too long
        {"LONGBARENAME.PAS", 10, "...AME.PAS"},
        {"C:\\A\\B.PAS", 3, "PAS"},
    };
    for (const FitCase& c : cases) {
        base::ShortString fitted = common::FittedName(base::ShortString(c.name), c.width);
        EXPECT_EQ(fitted.Std(), c.fitted) << c.name << " in " << c.width;
        EXPECT_LE(fitted.Length(), c.width) << c.name;
    }
}
