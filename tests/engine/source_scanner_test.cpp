// The scanner on lines of Pascal: what reaches the word line, how key words are marked in
// the printed line, the B/E count, and the procedure names it collects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "lister/engine/source_scanner.h"
#include "lister/xref/identifier_table.h"
#include "platform/machine.h"

using namespace lister;

namespace {

const char* const kKeyWords[] = {"AND",     "ARRAY", "BEGIN", "CASE",      "CONST",          "DO",
                                 "END",     "FOR",   "FUNCTION", "IF",     "IMPLEMENTATION", "INTERFACE",
                                 "OF",      "PROCEDURE", "PROGRAM", "RECORD", "REPEAT",      "THEN",
                                 "TO",      "TYPE",  "UNIT",  "UNTIL",     "USES",           "VAR",
                                 "WHILE",   "FORWARD", "TRY",   "EXCEPT",    "FINALLY",        "ASM",
                                 "CLASS",   "OBJECT", "PACKED", "DISPINTERFACE", "OBJCCLASS", "OBJCPROTOCOL",
                                 "CONSTRUCTOR", "DESTRUCTOR"};

// What the scanner reads and changes, as a listing run holds it.
struct TestScanner {
    KeyWordTable keyWords;
    base::ShortString markStart{7};
    base::ShortString markStop{7};
    bool markKeyWords = false;
    bool crossReference = false;
    bool numberLines = false;
    bool noUnderline = true;
    ScannerState scanner;
    CrossReferenceStore xref;
    base::ShortString currentLine;
    base::ShortString heldText;
    int32_t lineNumber = 1;
};

std::unique_ptr<TestScanner> NewScanner(bool mark, bool xref, bool numbers, const char* start = "<",
                                       const char* stop = ">") {
    auto lister = std::make_unique<TestScanner>();
    for (const char* word : kKeyWords) {
        AddKeyWord(lister->keyWords, word);
        lister->keyWords.longestKeyWord =
            std::max<uint8_t>(lister->keyWords.longestKeyWord, static_cast<uint8_t>(std::string(word).size()));
    }
    lister->markKeyWords = mark;
    lister->crossReference = xref;
    lister->numberLines = numbers;
    lister->markStart = start;
    lister->markStop = stop;
    lister->noUnderline = lister->markStart.Empty() && lister->markStop.Empty();
    // Outside a run: no machine's heap to charge.
    lister->xref.chargeHeap = nullptr;
    return lister;
}

ScanRules RulesOf(const TestScanner& t) {
    return ScanRules{t.keyWords, t.markStart, t.markStop, t.markKeyWords, t.noUnderline, t.numberLines};
}

// The word line as it stands against the marked printed line.
WordLine AlignedWords(const TestScanner& t) { return MarkedWordLine(t.scanner, RulesOf(t)); }

// Scans the current line as it stands.
void ScanLine(TestScanner& t) {
    const ScanRules rules = RulesOf(t);
    ScanLine(t.scanner, rules, LineToScan{t.currentLine, t.heldText, false, t.lineNumber},
             t.crossReference ? &t.xref : nullptr);
}

// Scans one source line as the listing hands it over: a padding blank at each end.
void Scan(TestScanner& lister, const std::string& line) {
    lister.currentLine = " " + line + " ";
    ScanLine(lister);
    lister.lineNumber++;
}

// The words left in the word line, in order, separated by one blank.
std::string Words(const WordLine& wordLine) {
    std::string words;
    std::string text(wordLine.View());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        if (!words.empty()) words += ' ';
        words += text.substr(i, end - i);
        i = end;
    }
    return words;
}

// Every word of the word line stands, upper-cased, at the same place in the printed line.
void ExpectAligned(const TestScanner& lister) {
    const WordLine w = AlignedWords(lister);
    const base::ShortString& s = lister.currentLine;
    ASSERT_EQ(w.length, s.Length());
    for (int i = 1; i <= w.length; ++i) {
        if (w.text[i - 1] == ' ') continue;
        char c = static_cast<char>(s[i]);
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        EXPECT_EQ(w.text[i - 1], c) << "position " << i << " of \"" << s.Std() << "\"";
    }
}

struct LineCase {
    const char* name;
    std::vector<std::string> lines; // scanned in order; the checks are on the last one
    std::string words;              // identifiers left in its word line
    std::string printed;            // its printed line, padding included, marks "<" and ">"
    int beCount;                    // after all the lines
};

class ScanLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ScanLineTest, WordsMarksAndCount) {
    const LineCase& c = GetParam();
    auto lister = NewScanner(true, true, true);
    for (const std::string& line : c.lines) {
        Scan(*lister, line);
        ExpectAligned(*lister);
    }
    EXPECT_EQ(Words(AlignedWords(*lister)), c.words);
    EXPECT_EQ(lister->currentLine.Std(), c.printed);
    EXPECT_EQ(lister->scanner.beCount, c.beCount);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScanLineTest,
    ::testing::Values(
        LineCase{"StringAndBraceHideKeyWords", {"s := 'begin'; { end } t"}, "S T", " s := 'begin'; { end } t ", 0},
        LineCase{"ParenStarComment", {"(* begin *) x (*) y *) z"}, "X Y Z", " (* begin *) x (*) y *) z ", 0},
        LineCase{"QuoteInsideBraceAndBraceInsideString",
                 {"{ it's } a := '{'; b"},
                 "A B",
                 " { it's } a := '{'; b ",
                 0},
        LineCase{"DoubledQuoteIsTwoStrings", {"w := 'it''s'; v"}, "W V", " w := 'it''s'; v ", 0},
        LineCase{"BraceCommentOverLines",
                 {"{ opened", "begin end", "repeat", "closed } begin x"},
                 "X",
                 " closed } <begin> x ",
                 1},
        LineCase{"ParenStarCommentOverLines", {"a (* b", "c *) begin d"}, "D", " c *) <begin> d ", 1},
        LineCase{"StringEndsWithItsLine", {"s := 'no end", "begin' end"}, "", " <begin>' end ", 1},
        LineCase{"SlashCommentWithApostrophe", {"x := 1; // it's a note", "begin y"}, "Y", " <begin> y ", 1},
        LineCase{"SlashCommentHidesWords", {"a // begin { case"}, "A", " a // begin { case ", 0},
        LineCase{"FirstOpenerWinsOverSlashes",
                 {"{ // } b '//' c (* // *) d / e"},
                 "B C D E",
                 " { // } b '//' c (* // *) d / e ",
                 0},
        LineCase{"BraceCommentGoesOnAfterSlashes", {"f { x // y", "z } begin"}, "", " z } <begin> ", 1},
        LineCase{"HexConstantsAndDigits",
                 {"x := $FF + a1 + 1b + _c + $1FG + b_2;"},
                 "X A1 B C G B_2",
                 " x := $FF + a1 + 1b + _c + $1FG + b_2; ",
                 0},
        LineCase{"MixedCaseKeyWordsMarkedAsWritten",
                 {"BeGiN WHILE x Do y"},
                 "X Y",
                 " <BeGiN> <WHILE> x <Do> y ",
                 1},
        LineCase{"EndWithFullStop", {"begin", "end."}, "", " <end>. ", 1},
        LineCase{"EndWithSemicolonOrAtLineEnd", {"begin begin begin", "end;", "end", "end x"}, "X", " <end> x ", 0},
        LineCase{"EndWithoutBeginGoesNegative", {"end; end"}, "", " <end>; <end> ", -2},
        LineCase{"RepeatUntilAndCase", {"repeat case k of", "until done"}, "DONE", " <until> done ", 1},
        LineCase{"VariantRecordClosedByOneEnd",
                 {"begin", "r = record", "  case tag: t of", "    1: (i: t);", "end;"},
                 "",
                 " <end>; ",
                 1},
        LineCase{"NestedRecords", {"a = record b: record c: t end; d: t end"}, "A B C T D T",
                 " a = <record> b: <record> c: t <end>; d: t <end> ", 0},
        LineCase{"TryAndAsmOpenBlocks",
                 {"begin try", "  asm mov ax, 1 end;", "except x end;", "try finally end", "end;"},
                 "",
                 " <end>; ",
                 0},
        LineCase{"ClassBodiesOpenBlocks",
                 {"type TA = class(TObject)", "  R: record a: t end;", "  class procedure P;", "end;",
                  "TB = packed object x: t end;", "IC = interface ['{0}'] end;", "TD = class sealed end;"},
                 "TD SEALED",
                 " TD = <class> sealed <end>; ",
                 0},
        LineCase{"ForwardReferenceAndAncestorsOnlyOpenNothing",
                 {"TA = class;", "TB = class of TA;", "TC = class(TA);", "TD = Class (TA, IB) ;", "IE = interface;",
                  "TF = dispinterface;"},
                 "TF",
                 " TF = <dispinterface>; ",
                 0},
        LineCase{"ExternalClassesJudgedAfterTheirName",
                 {"TA = objcclass external;", "TB = class external name 'B';", "TC = objcprotocol external name 'C' (TD)",
                  "  procedure P;", "end;", "TG = class external 'java.lang' name 'G';",
                  "TH = class external 'java.lang' name 'H' (TG)", "end;", "TE = objcclass external (TF) end;"},
                 "TE EXTERNAL TF",
                 " TE = <objcclass> external (TF) <end>; ",
                 0},
        LineCase{"ClassOnTheLineAfterTheEquals", {"TA =", "  packed", "  class(TB)", "end;"}, "", " <end>; ", 0},
        // The look back from CLASS passes runs of blanks and tabs of every length to what
        // stands before them.
        LineCase{"EqualsFarBeforeTheClass",
                 {"TA =       \t  \t         class", "TB =\t", "\t      \t         class", "TC =                ",
                  "packed        class", "TD = (x)        \t         class", "TE = a                class"},
                 "TE A",
                 " TE = a                <class> ",
                 3},
        LineCase{"SectionInterfaceAndMethodsOpenNothing",
                 {"unit u; interface", "class function F: t;", "implementation", "begin end."},
                 "",
                 " <begin> <end>. ",
                 1},
        LineCase{"KeyWordsAreWholeWords", {"beginning ending endx xend"}, "BEGINNING ENDING ENDX XEND",
                 " beginning ending endx xend ", 0}));

// Procedure names: counted and collected only while collecting is on, spelled as written,
// each key once with the line of its first declaration.
TEST(ScannerProcedures, UnitPartsForwardAndNameOnNextLine) {
    auto lister = NewScanner(false, true, false, "", "");
    const std::vector<std::string> source = {
        "unit Tools;",                 // 1
        "interface",                   // 2
        "procedure Hidden(x: t);",     // 3
        "function AlsoHidden: t;",     // 4
        "implementation",              // 5
        "procedure Zeta; forward;",    // 6
        "function",                    // 7
        "  alpha_2(y: t): t;",         // 8
        "procedure ZETA;",             // 9
        "procedure Hidden(x: t);",     // 10
    };
    for (const std::string& line : source) Scan(*lister, line);
    OrderProcedureList(lister->xref);

    const CrossReferenceStore& store = lister->xref;
    EXPECT_EQ(store.procedureCount, 4);
    std::vector<std::string> listed;
    for (const ProcedureEntry* p = store.procedureList; p != nullptr; p = p->next)
        listed.push_back(std::string(p->name.View()) + "@" + std::to_string(p->lineNumber));
    EXPECT_EQ(listed, (std::vector<std::string>{"alpha_2@8", "Hidden@10", "Zeta@6"}));
    EXPECT_FALSE(lister->scanner.procedureNameNext);
}

// With a name awaited, the first word of the line is that name, whatever it is: collected at
// the line's number, not looked up as a key word, recorded as an identifier; the search for
// key words goes on after it.
TEST(ScannerProcedures, AwaitedNameIsTheFirstWord) {
    auto lister = NewScanner(false, true, false, "", "");
    lister->scanner.procedureNameNext = true;
    lister->lineNumber = 77;
    lister->currentLine = " begin xyz Beginning bEgin q END ";
    ScanLine(*lister);
    EXPECT_FALSE(lister->scanner.procedureNameNext);
    OrderProcedureList(lister->xref);
    ASSERT_NE(lister->xref.procedureList, nullptr);
    EXPECT_EQ(lister->xref.procedureList->name.View(), "begin");
    EXPECT_EQ(lister->xref.procedureList->lineNumber, 77);
    EXPECT_EQ(Words(AlignedWords(*lister)), "BEGIN XYZ BEGINNING Q") << "only the name is no key word";
    EXPECT_EQ(lister->xref.occurrenceCount, 4);
}

// Methods are listed by their qualified names; a procedural type (the word followed by "(",
// ";", ":" or OF, on its line or the next) is neither counted nor collected, and the word after
// it is marked as usual. With and without marking codes in the line.
TEST(ScannerProcedures, QualifiedNamesAndProceduralTypes) {
    for (const bool codes : {true, false}) {
        auto lister = codes ? NewScanner(true, true, false) : NewScanner(false, true, false, "", "");
        const std::vector<std::string> source = {
            "type",                                                    // 1
            "  TProc = procedure(const S: t);",                         // 2
            "  TNotify = procedure (Sender: t) of object;",             // 3
            "  TFunc = function: t;  TEmpty = procedure;",              // 4
            "  TMethod = procedure of object;",                         // 5
            "  TLate = procedure",                                      // 6
            "    (x: t);",                                              // 7
            "  TLateToo = function",                                    // 8
            "    : t; TLast = procedure",                               // 9
            "    of object;",                                           // 10
            "constructor TList.Create;",                                // 11
            "destructor TList.Destroy; override;",                      // 12
            "procedure TCustomIniFile.ReadString(const S: t);",         // 13
            "function",                                                 // 14
            "  TOuter.TInner.Get: t;",                                  // 15
            "procedure Offset; function Of_Course: t;",                 // 16
            "procedure TList.Create;",                                  // 17
        };
        for (const std::string& line : source) Scan(*lister, line);
        OrderProcedureList(lister->xref);

        const CrossReferenceStore& store = lister->xref;
        EXPECT_EQ(store.procedureCount, 7) << codes;
        std::vector<std::string> listed;
        for (const ProcedureEntry* p = store.procedureList; p != nullptr; p = p->next)
            listed.push_back(std::string(p->name.View()) + "@" + std::to_string(p->lineNumber));
        EXPECT_EQ(listed, (std::vector<std::string>{"Offset@16", "Of_Course@16", "TCustomIniFile.ReadString@13",
                                                    "TList.Create@11", "TList.Destroy@12", "TOuter.TInner.Get@15"}))
            << codes;
        EXPECT_FALSE(lister->scanner.procedureNameNext);
        EXPECT_FALSE(lister->scanner.headingUndecided);
    }
}

TEST(ScannerProcedures, NotCollectedWithoutCrossReference) {
    auto lister = NewScanner(true, false, true);
    Scan(*lister, "procedure P;");
    OrderProcedureList(lister->xref);
    EXPECT_EQ(lister->xref.procedureCount, 0);
    EXPECT_EQ(lister->xref.procedureList, nullptr);
    EXPECT_EQ(lister->currentLine.Std(), " <procedure> P; ");
}

// Without underline codes: the overstrike line under the key words, unless M is off.
TEST(ScannerMarking, OverstrikeLineWithoutUnderlineCodes) {
    auto lister = NewScanner(true, true, false, "", "");
    Scan(*lister, "begin x end");
    EXPECT_EQ(lister->currentLine.Std(), " begin x end ");
    EXPECT_EQ(lister->scanner.overstrikeLine.Std(), " _____   ___");
    EXPECT_EQ(Words(AlignedWords(*lister)), "X");

    Scan(*lister, "x := y");
    EXPECT_TRUE(lister->scanner.overstrikeLine.Empty()) << "rebuilt for every line";

    auto plain = NewScanner(false, true, false, "", "");
    Scan(*plain, "begin x end");
    EXPECT_TRUE(plain->scanner.overstrikeLine.Empty());
    EXPECT_EQ(plain->currentLine.Std(), " begin x end ");
}

// Codes of several characters: the word line is widened with them and stays aligned.
TEST(ScannerMarking, LongCodesKeepTheWordLineAligned) {
    auto lister = NewScanner(true, true, true, "\x1b-\x01", "\x1b-\x00");
    lister->markStop = std::string_view("\x1b-\x00", 3);
    Scan(*lister, "if a then b := c else begin d end;");
    ExpectAligned(*lister);
    EXPECT_EQ(Words(AlignedWords(*lister)), "A B C ELSE D");
    const std::string printed = lister->currentLine.Std();
    EXPECT_EQ(printed.substr(0, 11), std::string(" \x1b-\x01" "if" "\x1b-") + '\0' + " a");
}

// The B/E count only with line numbers; past 20 open records nothing outside the stack moves.
TEST(ScannerCounting, OnlyWithLineNumbersAndRecordStackBounded) {
    auto lister = NewScanner(true, true, false);
    Scan(*lister, "begin begin repeat");
    EXPECT_EQ(lister->scanner.beCount, 0);

    auto deep = NewScanner(true, true, true);
    std::string records;
    for (int i = 0; i < 25; ++i) records += "record ";
    Scan(*deep, records);
    EXPECT_EQ(deep->scanner.recordDepth, RecordStackSize);
    EXPECT_EQ(deep->scanner.beCount, 25);
    for (int i = 0; i < 20; ++i) Scan(*deep, "end;");
    EXPECT_EQ(deep->scanner.recordDepth, 0);
    EXPECT_EQ(deep->scanner.beCount, 0) << "the 20 stacked records restore the count before the first";
}

// Every byte between two letters: identifier characters join them (letters upper-cased),
// anything else separates them. Long enough that the eight-at-a-time paths are taken.
TEST(ScannerClasses, EveryByteBetweenTwoLetters) {
    auto lister = NewScanner(false, true, false, "", "");
    for (int c = 1; c < 256; ++c) {
        if (c == ' ' || c == '(' || c == '{' || c == '\'' || c == '$') continue;
        const char b = static_cast<char>(c);
        Scan(*lister, std::string("abcdefghij") + b + "klmnopqrst" + b + "uvwxyz");
        const bool joins = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : b;
        const std::string expected = joins ? std::string("ABCDEFGHIJ") + upper + "KLMNOPQRST" + upper + "UVWXYZ"
                                           : "ABCDEFGHIJ KLMNOPQRST UVWXYZ";
        EXPECT_EQ(Words(AlignedWords(*lister)), expected) << "byte " << c;
    }
}

// Lines at the limits: 255 characters, an opening text in the last column, every byte value.
TEST(ScannerLimits, LongAndBinaryLinesAreSafe) {
    auto lister = NewScanner(true, true, true, "\x1b\x2d\x01\x1b", "\x1b\x2d\x00\x1b");
    lister->markStop = std::string_view("\x1b\x2d\x00\x1b", 4);

    lister->currentLine = std::string(255, 'q');
    ScanLine(*lister);
    EXPECT_EQ(Words(AlignedWords(*lister)), std::string(255, 'Q'));

    // A brace in the very last position opens a comment that runs on.
    lister->currentLine = std::string(254, ' ') + "{";
    ScanLine(*lister);
    EXPECT_EQ(lister->scanner.openCommentOpen.Std(), "{");
    lister->currentLine = " begin } end ";
    ScanLine(*lister);
    EXPECT_EQ(lister->currentLine[2], 'b') << "begin was inside the comment";
    EXPECT_TRUE(lister->scanner.openCommentOpen.Empty());

    // Many key words: the codes push the line past 255; both lines are cut alike.
    std::string ends;
    while (ends.size() < 250) ends += "end ";
    Scan(*lister, ends);
    ExpectAligned(*lister);
    EXPECT_EQ(lister->currentLine.Length(), 255);

    std::string bytes;
    for (int c = 1; c < 256; ++c) bytes += static_cast<char>(c);
    for (int shift = 0; shift < 5; ++shift) {
        Scan(*lister, bytes.substr(static_cast<size_t>(shift * 50), 253));
        ExpectAligned(*lister);
    }
}

// The marked line as codes put in one key word at a time make it: the words of the line's
// own word line taken from left to right, each code moving what follows right and the line
// cut at 255 after each, so a word that passes the cut is looked up as far as it stays. made
// carries the comments left open from line to line.
std::string CodesPutInOneByOne(const TestScanner& t, ScannerState& made, const std::string& text) {
    const base::ShortString source(text);
    MakeWordLine(made, source, false, WordLineWalk::Table);
    const std::string w(made.wordLine.View());
    base::ShortString expected(source);
    const int codes = t.markStart.Length() + t.markStop.Length();
    int shift = 0;
    for (size_t i = 0; i < w.size();) {
        if (w[i] == ' ') {
            ++i;
            continue;
        }
        const size_t wordEnd = std::min(w.find(' ', i), w.size());
        const int length = expected.Length();
        const int start = static_cast<int>(i) + 1 + shift;
        if (start > length) break;
        const int n = std::min(static_cast<int>(wordEnd) + 1 + shift, length + 1) - start;
        if (start < length && IsKeyWord(t.keyWords, w.data() + i, n)) {
            Insert(t.markStart, expected, start);
            Insert(t.markStop, expected, start + t.markStart.Length() + n);
            shift += codes;
        }
        i = wordEnd;
    }
    return expected.Std();
}

// A line of length characters: pieces drawn by a simple generator from seed, each followed by
// a blank (with tabs, now and then by a tab instead).
std::string GeneratedLine(uint32_t& seed, size_t length, std::span<const char* const> pieces, bool tabs) {
    std::string line;
    while (line.size() < length) {
        seed = seed * 1103515245u + 12345u;
        line += pieces[(seed >> 16) % pieces.size()];
        line += tabs && (seed >> 8) % 5 == 0 ? "\t" : " ";
    }
    line.resize(length);
    return line;
}

// The marked line made in one pass equals the codes put in one key word at a time: key words
// at the 255-column cut, across it (INTERFACE cut to IN), past it, lines full of them, codes
// of one to seven bytes; then generated lines of key words, names, comments and strings. The
// key words looked up by the direct table and, without it, by the index.
TEST(ScannerMarking, OnePassEqualsCodesPutInOneByOne) {
    const std::vector<std::string> hard = {
        "",
        "begin",
        " end. x",
        std::string(240, 'x') + " begin end",
        std::string(243, 'x') + " interface",
        std::string(249, 'x') + " do",
        "if a then " + std::string(236, 'y') + " of",
        "{ begin } end 'do' (* if *) then // of",
    };
    std::string full;
    while (full.size() < 253) full += "do ";
    const char* pieces[] = {"begin", "End", "x1", "Alpha_Beta", "{ c }", "'s'", "record", "$FF", "interface",
                            "Of", "(* z *)", "until", "TList.Add", "then", "do", "a"};
    for (const auto& [start, stop] : {std::pair{"<", ">"}, {"\x1b-\x01", "\x1b-\x02\x03"}, {"1234567", "7654321"}})
        for (const bool direct : {true, false}) {
            auto t = NewScanner(true, false, false, start, stop);
            ASSERT_TRUE(t->keyWords.directComplete);
            t->keyWords.directComplete = direct;
            std::vector<std::string> lines = hard;
            lines.push_back(full.substr(0, 253));
            // A key word before moves INTERFACE onto the cut at every column.
            for (int k = 215; k <= 240; ++k)
                lines.push_back("do " + std::string(static_cast<size_t>(k), 'x') + " interface");
            uint32_t seed = 99;
            for (int n = 0; n < 300; ++n) lines.push_back(GeneratedLine(seed, 1 + n % 253, pieces, false));
            ScannerState made;
            for (const std::string& line : lines) {
                const std::string padded = " " + line + " ";
                Scan(*t, line);
                ASSERT_EQ(t->currentLine.Std(), CodesPutInOneByOne(*t, made, padded)) << "line \"" << line << "\"";
                ExpectAligned(*t);
            }
        }
}

} // namespace

namespace {

// Every identifier with its name and line numbers, from the slots of a store.
std::vector<std::string> Contents(const CrossReferenceStore& store) {
    std::vector<std::string> entries;
    for (const IdentifierEntry* entry : store.slots) {
        if (entry == nullptr) continue;
        std::string text = std::string(entry->key.View()) + "/" + std::string(entry->name.View()) + ":";
        for (int32_t line : OccurrenceLines(store, *entry)) text += " " + std::to_string(line);
        entries.push_back(text);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The identifiers recorded as the walk passes them are those of the word line it leaves:
// the same names, spelled as first met, on the same lines, when codes widen the line past
// 255 characters and cut it too; with the direct table and without it.
TEST(ScannerRecording, AsPassedEqualsTheFinishedWordLine) {
    const char* pieces[] = {"begin", "End", "x1", "Alpha_Beta", "{ c }", "'s'", "procedure", "P.Q", "record",
                            "$FF", "1e5", "case", "Of", "(* z *)", "until", "y", "TList.Add", "function", "then"};
    for (const char* start : {"", "<", "\x1b-\x01\x1b"})
        for (const bool direct : {true, false}) {
            const char* stop = *start == 0 ? "" : start[0] == '<' ? ">" : "\x1b-\x00";
            auto walked = NewScanner(*start != 0, true, true, start, stop);
            walked->keyWords.directComplete = direct;
            if (start[0] == '\x1b') walked->markStop = std::string_view("\x1b-\x00", 3);
            CrossReferenceStore finished;
            finished.chargeHeap = nullptr;
            uint32_t seed = 12345;
            for (int n = 0; n < 400; ++n) {
                const std::string line = GeneratedLine(seed, 20 + n % 230, pieces, true);
                Scan(*walked, line);
                base::ShortString words(std::string(AlignedWords(*walked).View()));
                CrossReferenceLine(finished, words, walked->currentLine, walked->lineNumber - 1);
            }
            EXPECT_EQ(Contents(walked->xref), Contents(finished))
                << "codes " << std::strlen(start) << " direct " << direct;
            EXPECT_EQ(walked->xref.occurrenceCount, finished.occurrenceCount);
            EXPECT_GT(finished.occurrenceCount, 1000);
        }
}

} // namespace

namespace {

// The columns' bits, as a look at each column gives them: every length up to 255,
// blanks in runs of every size across the blocks of 64, and no bit for what lies past the
// length (non-blanks there).
TEST(ScannerWordLine, NonBlankColumnsAsEachColumn) {
    uint32_t seed = 77;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    WordLine words;
    for (int length = 0; length <= 255; ++length)
        for (int round = 0; round < 4; ++round) {
            const unsigned blankOdds = 1 + round * 3; // one in two to one in eleven columns
            for (size_t i = 0; i < sizeof words.text; ++i)
                words.text[i] = i < static_cast<size_t>(length) && next() % (blankOdds + 1) == 0 ? ' ' : "A_\x80\t"[next() % 4];
            if (round == 3) std::memset(words.text, 'Q', static_cast<size_t>(length)); // no blank at all
            words.length = length;
            uint64_t expected[NonBlankBlocks] = {};
            for (int i = 0; i < length; ++i)
                if (words.text[i] != ' ') expected[i / 64] |= uint64_t{1} << (i % 64);
            uint64_t bits[NonBlankBlocks];
            std::memset(bits, 0xA5, sizeof bits);
            FillNonBlankColumns(words, bits);
            for (int block = 0; block < NonBlankBlocks; ++block)
                ASSERT_EQ(bits[block], expected[block]) << "length " << length << " round " << round << " block " << block;
        }
}

// The word line made the wide way and by the table walk: the same bytes and the
// same comment left open, line after line. The hard lines put openings, '$' numbers and words
// at the edges of sixteen-character steps; the generated ones mix every class of
// character, at every length up to 255, with comments and strings carried across lines.
TEST(ScannerWordLine, WideWalkEqualsTableWalk) {
    ScannerState table;
    ScannerState wide;
    auto compare = [&](const std::string& text, bool goesOn) {
        const base::ShortString line(text);
        MakeWordLine(table, line, goesOn, WordLineWalk::Table);
        // Bytes that would fool a walk reading past the line's end.
        const std::string_view fool = "*{'(*//$a1";
        for (size_t i = 0; i < sizeof wide.wordLine.text; ++i) wide.wordLine.text[i] = fool[i % fool.size()];
        MakeWordLine(wide, line, goesOn, WordLineWalk::Wide);
        ASSERT_EQ(wide.wordLine.View(), table.wordLine.View()) << "line \"" << text << "\"";
        ASSERT_EQ(wide.openCommentOpen.Std(), table.openCommentOpen.Std()) << "line \"" << text << "\"";
        ASSERT_EQ(wide.openCommentClose.Std(), table.openCommentClose.Std()) << "line \"" << text << "\"";
    };

    const std::string sixteen = "abcdefghijklmno ";
    const std::vector<std::string> hard = {
        "",
        " ",
        "a",
        "(",
        "/",
        "{",
        "'",
        " (* x *) y ",
        "abcdefghijklmno(*",
        "abcdefghijklmnop(* c *) q",
        "abcdefghijklmno/",
        "abcdefghijklmno//",
        "abcdefghijklmno(",
        "x1234567890123456789 9a _b a_1 1_a",
        "abcdefghijklmnop1234567890123456 x",
        "              a123456789012345678901234567890 ",
        "$FF $1fg $ab_c $$12 $g1 $FFFFFFFFFFFFFFFFFFFFFFG12 x$12y z",
        "abcdefghijklmn $FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF a1",
        "abcdefghijklmno$",
        "abcdefghijklmno$1",
        "a(b)c/d*e(*f*)g{h}i'j'k//l",
        "((((((((((((((((((((((((((((((((( x",
        "/ / / / / / / / / / / / / / / / / // y",
        "x('''')y{''}z'{'w(*'*)v",
        "\x80\xe1\xff\x01\t\x7f@[`{",
        std::string(255, 'q'),
        std::string(254, ' ') + "{",
        std::string(254, ' ') + "(",
        std::string(240, 'a') + "123456789012345",
    };
    for (const std::string& line : hard) compare(line, false);
    // Every closing text in every column of three chunks after its opening, the two characters
    // of "*)" apart across chunks too, and in the last column of a line.
    for (const char* comment : {"{}", "(**)", "''"})
        for (size_t column = 0; column < 50; ++column) {
            const std::string open(comment, std::strlen(comment) / 2);
            const std::string close(comment + open.size());
            compare(open + std::string(column, 'c') + close + " z9", false);
            compare("ab " + open + std::string(column, '*') + close, false);
            compare(open + std::string(column, ')') + "*" + std::string(column % 17, 'c') + ")" + close + " y", false);
        }
    // Every opening and '$' in every column of two chunks, after a word running up to it.
    for (const char* piece : {"(*", "{", "'", "//", "(", "/", "$1", "$G", "_1"})
        for (size_t column = 0; column < 34; ++column) {
            std::string line = (sixteen + sixteen + sixteen).substr(0, column) + piece + "x1 } *) ' y2";
            compare(line, false);
            compare(std::string(column, '9') + piece + "_9z", false);
        }

    const std::string alphabet = "aAfFgGzZ09_ $(*){}'/\t\x01\xe9+;.:=";
    const char* pieces[] = {"(*", "*)", "//", "{", "}", "'", "$", "ab", "x1", "12", "_", "$1f", "  "};
    uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int n = 0; n < 4000; ++n) {
        std::string line;
        const size_t length = n < 256 ? static_cast<size_t>(n) : next() % 256;
        while (line.size() < length) {
            if (next() % 4 == 0) line += pieces[next() % (sizeof pieces / sizeof pieces[0])];
            else line += alphabet[next() % alphabet.size()];
        }
        line.resize(length);
        compare(line, next() % 3 == 0);
    }
}

} // namespace
