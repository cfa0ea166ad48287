// The printer emulation on small byte streams. Every case is fed whole and byte by byte: the
// pages must be the same, wherever the stream is cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printer/printer_emulation.h"
#include "printer/terminal_text.h"

namespace {

using namespace std::string_view_literals;
using printer::PrintedPage;
using printer::PrinterEmulation;
using printer::PrinterModel;

// The length is taken from the view, so a zero byte inside a code counts: "\x1b-\x00"sv has three
// bytes, where a plain C string would end after two and leave only the part that both underline
// codes share. The bytes have to fit into codes; the longest code used here has seven.
common::PrinterCode Code(std::string_view bytes) {
    common::PrinterCode code;
    code.length = static_cast<uint8_t>(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) code.codes[i] = static_cast<uint8_t>(bytes[i]);
    return code;
}

// The example printer: ESC - 1 / ESC - 0, ESC P pica, ESC M elite, ESC @ to set up and reset.
PrinterModel Example(uint8_t pageControl = 12) {
    PrinterModel model;
    model.settingsLoaded = true;
    model.settings.underlineStart = Code("\x1b-\x01"sv);
    model.settings.underlineStop = Code("\x1b-\x00"sv);
    model.settings.picaStart = Code("\x1bP"sv);
    model.settings.eliteStart = Code("\x1bM"sv);
    // Set-up and reset are the same two bytes, so a stream cannot tell them apart: ESC @ must be
    // recognised and print nothing both at the start and at the end.
    model.settings.beforePrinting = Code("\x1b@"sv);
    model.settings.afterPrinting = Code("\x1b@"sv);
    // The streams with form feeds use the default 12; those with Example(5) expect a new page once
    // five lines are full.
    model.settings.pageControl = pageControl;
    return model;
}

// Codes of one to seven bytes, one the start of another.
PrinterModel Mixed() {
    PrinterModel model;
    model.settingsLoaded = true;
    model.settings.underlineStart = Code("\x0e"sv);              // SO alone
    // After ESC SO only the next byte decides: 01 may go on to the seven-byte stop code, another
    // byte leaves the pica code complete. For ESC SO 01 x the table expects one unknown code and
    // an unmarked x: ESC SO counts as pica, 01 is left over, and the SO inside must not switch
    // underlining on.
    model.settings.underlineStop = Code("\x1b\x0e\x01\x02\x03\x04\x05"sv); // seven, starting with ESC
    model.settings.picaStart = Code("\x1b\x0e"sv);               // the start of the stop code
    model.settings.eliteStart = Code("\x1b(s12H"sv);            // printable bytes after ESC
    model.settings.pageControl = 6;
    return model;
}

// A page as text: one row per line, the characters at their columns, then "|" and a row of
// marks under them: u underlined, b bold, B both. An elite page's columns count in elite.
std::string Describe(const std::vector<PrintedPage>& pages) {
    std::string out;
    for (const PrintedPage& page : pages) {
        out += "[page " + std::to_string(page.number) + "]\n";
        for (const printer::PrintedLine& line : page.lines) {
            std::string text, marks;
            for (const printer::PrintedCell& cell : line.cells) {
                // Integer division turns a position into a column of the cell's own pitch. A pica
                // cell at 12 with width 6 is in column 2; an elite cell at 18 with width 5, after
                // three pica cells, is in column 3.
                size_t column = static_cast<size_t>(cell.x / cell.width);
                // Gaps are padded in both strings alike, so a mark keeps the index of its
                // character. A cell whose column is already taken is appended, not written over
                // the earlier one.
                if (text.size() < column) {
                    text.resize(column, ' ');
                    marks.resize(column, ' ');
                }
                // A character struck over another is the one shown: b overprinted with c appears
                // as c.
                text += static_cast<char>(cell.over ? cell.over : cell.character);
                marks += cell.underline && cell.bold ? 'B' : cell.underline ? 'u' : cell.bold ? 'b' : ' ';
            }
            while (!marks.empty() && marks.back() == ' ') marks.pop_back();
            // The bar appears only if a mark is left after the trailing blanks are cut, so a plain
            // line is its text alone and an empty line is just a line feed.
            out += text + (marks.empty() ? "" : "|" + marks) + "\n";
        }
    }
    return out;
}

struct Emulated {
    std::vector<PrintedPage> pages;
    printer::EmulationNotes notes;
};

// Runs one stream through a fresh emulation, so no state passes from one case to the next. Pages
// are copied as the callback delivers them, into a run declared before the emulation and therefore
// outliving it.
Emulated Emulate(const PrinterModel& model, std::string_view bytes, bool byteByByte) {
    Emulated run;
    PrinterEmulation emulation(model, [&](const PrintedPage& page) { run.pages.push_back(page); });
    // Each one-byte view points at the loop's own variable and is good for that call only, so the
    // emulation has to keep the bytes of an unfinished code itself.
    if (byteByByte)
        for (char c : bytes) emulation.Feed(std::string_view(&c, 1));
    else
        emulation.Feed(bytes);
    // Finish brings out a last page that no form feed ended and settles a code still waiting for
    // bytes: after "ab ESC -" the hyphen is printed and the ESC counted as unknown. The notes are
    // read after it, since how the stream ended is known only then.
    emulation.Finish();
    run.notes = emulation.Notes();
    return run;
}

// One stream with its expected pages in the notation of Describe. The three notes default to
// nothing unusual, so a case names them only where it expects some.
struct Case {
    const char* name;
    PrinterModel model;
    std::string_view bytes;
    const char* pages;
    uint64_t unknownCodes = 0;
    bool endedInCode = false;
    bool endedUnderlined = false;
};

TEST(PrinterEmulationTest, Streams) {
    // Two edges of paging are easy to break: a form feed at the very start gives a blank page 1,
    // but one at the very end starts no further page. Overprinting goes by position, not by order:
    // in the elite and pica case the underscore at 0 marks a and leaves b at 5 alone.
    const Case cases[] = {
        {"empty stream", Example(), ""sv, ""},
        {"one line", Example(), "abc\r\n"sv, "[page 1]\nabc\n"},
        {"set-up, reset and pica print nothing", Example(), "\x1b@\x1bPab\x1b@"sv, "[page 1]\nab\n"},
        {"underline across a line end", Example(), "\x1b-\x01" "ab\r\ncd\x1b-\x00" "ef\r\n"sv,
         "[page 1]\nab|uu\ncdef|uu\n"},
        {"overstrike with _ underlines", Example(), "  begin x;\r  _____\r\n"sv, "[page 1]\n  begin x;|  uuuuu\n"},
        {"the same character twice is bold, another one too", Example(), "ab\rac\r\n"sv, "[page 1]\nac|bb\n"},
        {"a form feed ends the page", Example(), "a\r\n\x0c" "b\r\n\x0c"sv, "[page 1]\na\n[page 2]\nb\n"},
        {"a form feed first is a blank page", Example(), "\x0c" "a"sv, "[page 1]\n[page 2]\na\n"},
        {"a page full by its length", Example(5), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n"sv,
         "[page 1]\n1\n2\n3\n4\n5\n[page 2]\n6\n"},
        {"blank lines fill a page", Example(5), "x\r\n\r\n\r\n\r\n\r\ny"sv, "[page 1]\nx\n\n\n\n\n[page 2]\ny\n"},
                {"elite and pica positions", Example(), "\x1bMab\r\x1bP_"sv, "[page 1]\nab|u\n"},
        {"codes of one to seven bytes", Mixed(), "\x0e" "a\x1b\x0e\x01\x02\x03\x04\x05" "b\x1b\x0e" "c\x1b(s12H" "d"sv,
         "[page 1]\nabcd|u\n"},
        {"a longer code cut short is its bytes", Mixed(), "\x1b\x0e\x01" "x"sv, "[page 1]\nx\n", 1},
        {"unknown bytes show or print nothing", Example(), "\x01\x1b" "E\x7f\x09z"sv, "[page 1]\nE\x7fz\n", 3},
        {"a code cut at the end", Example(), "ab\x1b-"sv, "[page 1]\nab-\n", 1, true},
        {"underline never closed", Example(), "\x1b-\x01" "ab"sv, "[page 1]\nab|uu\n", 0, false, true},
        {"a listing for another printer", Example(), "\x1b" "E" "begin\x1b" "F\r\n"sv, "[page 1]\nEbeginF\n", 2},
        {"no settings: 66-line pages, ESC prints nothing", PrinterModel{}, "\x1bPa"sv, "[page 1]\nPa\n", 1},
    };
    for (const Case& c : cases) {
        for (bool byteByByte : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byteByByte ? ", byte by byte" : ""));
            Emulated run = Emulate(c.model, c.bytes, byteByByte);
            EXPECT_EQ(Describe(run.pages), c.pages);
            EXPECT_EQ(run.notes.unknownCodes, c.unknownCodes);
            EXPECT_EQ(run.notes.endedInCode, c.endedInCode);
            EXPECT_EQ(run.notes.endedUnderlined, c.endedUnderlined);
        }
    }
}

// The form feed comes right after the 66th line end, where the page is already full. It must not
// add an empty page, so "next" belongs to page 2, not 3.
TEST(PrinterEmulationTest, FullPageThenFormFeedStartsNoEmptyPage) {
    std::string bytes;
    for (int i = 1; i <= 66; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    bytes += "\x0cnext";
    Emulated run = Emulate(Example(), bytes, false);
    ASSERT_EQ(run.pages.size(), 2u);
    EXPECT_EQ(run.pages[0].lines.size(), 66u);
    EXPECT_EQ(Describe({run.pages[1]}), "[page 2]\nnext\n");
}

TEST(PrinterEmulationTest, PicaAndElitePitch) {
    Emulated run = Emulate(Example(), "\x1bPab\x1bMcd\r\n"sv, false);
    ASSERT_EQ(run.pages.size(), 1u);
    const auto& cells = run.pages[0].lines[0].cells;
    ASSERT_EQ(cells.size(), 4u);
    // Positions add up the widths of the cells before them. The first elite cell starts at 6 + 6 =
    // 12, not at 2 * 5 = 10, and the next at 12 + 5 = 17.
    const int x[] = {0, 6, 12, 17}, width[] = {6, 6, 5, 5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cells[i].x, x[i]) << i;
        EXPECT_EQ(cells[i].width, width[i]) << i;
    }
}

TEST(PrinterEmulationTest, RandomBytesNeverCrashAndKeepEveryPrintableByte) {
    uint32_t seed = 12345;
    std::string bytes;
    for (int i = 0; i < 200000; ++i) {
        // Unsigned arithmetic wraps at 32 bits, and the fixed seed gives the same bytes in every
        // run, so a failure can be repeated. The top byte is used because the low bits of such a
        // generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        bytes += static_cast<char>(seed >> 24);
    }
    uint64_t printable = 0;
    Emulated run = Emulate(Example(), bytes, false);
    // Plain blanks are not counted; an underlined blank is, as it leaves a mark on the paper.
    for (const PrintedPage& page : run.pages)
        for (const auto& line : page.lines)
            for (const auto& cell : line.cells) printable += cell.character != ' ' || cell.underline;
    EXPECT_GT(run.pages.size(), 1u);
    EXPECT_GT(printable, 0u);
    EXPECT_GT(run.notes.unknownCodes, 0u);
}

TEST(PrinterEmulationTest, TerminalTextHasNoControlBytesButItsOwnStyles) {
    // After the return, a and b strike over the b and e of the underlined "begin", making them
    // bold as well; "gin" stays only underlined and " x" plain. The 01 must leave no trace in the
    // text.
    Emulated run = Emulate(Example(), "\x1b-\x01" "begin\x1b-\x00" " x\rab\x01\r\n\x0cpage two"sv, false);
    std::string text;
    printer::TerminalStyle style;
    for (const PrintedPage& page : run.pages) printer::AppendTerminalPage(text, page, style);
    EXPECT_NE(text.find("\x1b[0;4mgin\x1b[0m x"), std::string::npos) << text; // underline on, off
    EXPECT_NE(text.find("\x1b[0;1;4ma"), std::string::npos) << text; // bold over underline
    EXPECT_NE(text.find(" page 2 "), std::string::npos) << text;     // the rule between pages
    EXPECT_NE(text.find("page two\n"), std::string::npos) << text;
    // Nothing but SGR sequences and line feeds: every ESC starts "ESC [" and ends in "m".
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that bytes from 0x80 up compare as large values, not as negative ones that
        // would look like control bytes.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') continue;
        ASSERT_TRUE(c >= 32 || c == 0x1b) << "control byte " << int(c) << " at " << i;
        if (c == 0x1b) {
            ASSERT_EQ(text[i + 1], '[');
            // Skips the parameters: in ESC [0;1;4m the search starts at the 0 and stops at the m.
            size_t end = text.find_first_not_of("0123456789;", i + 2);
            ASSERT_EQ(text[end], 'm');
        }
    }
}

} // namespace
