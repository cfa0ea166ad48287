// What the tests share: TAV.PRN files built from their codes, host files, file stamps, and
// the test beds of the lister's parts and of the installer, each in its own namespace.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "installer/installer.h"
#include "lister/console/ending.h"
#include "lister/console/screen.h"
#include "lister/listing_driver.h"
#include "lister/lister.h"
#include "lister/xref/identifier_table.h"
#include "platform/machine.h"
#include "platform/test_machine.h"

using namespace lister;

namespace test_support {

// TAV.PRN of the current layout: six code fields of a length byte and seven slots (underline
// start and stop, pica, elite, before and after printing), then the page control and the
// pica and elite columns: 51 bytes.
constexpr size_t kCodeFields = 6;
constexpr size_t kCodeSlots = 7;
std::string CodeField(std::string_view codes, char filler = '\0');
std::string SettingsRecord(const std::vector<std::string>& codes, uint8_t pageControl, uint8_t picaColumns,
                           uint8_t eliteColumns, char filler = '\0');

// Files of the host, outside any test machine.
std::string ReadHostFile(const std::filesystem::path& path);
void WriteHostFile(const std::filesystem::path& path, std::string_view bytes);
std::filesystem::path SourceTree(); // the project's checkout: data/, tests/ ...

// The text inside the lister's banner frame on a screen row (columns 11 to 69), without the
// blanks around it.
std::string InsideFrame(const platform::testing::TestMachine& tm, int row);

// A modification time in local time; false when the host refused it.
struct Stamp {
    int year, month, day, hour, minute, second;
};
bool SetStamp(const std::filesystem::path& path, const Stamp& stamp);

} // namespace test_support

// ---- The listing engine run on a lister set up by hand --------------------------------------

namespace engine_test {

using platform::testing::TestMachine;

inline void SetCode(common::PrinterCode& code, const char* text) {
    code.length = static_cast<uint8_t>(std::strlen(text));
    for (int i = 0; i < code.length; ++i) code.codes[i] = static_cast<uint8_t>(text[i]);
}

// The values the lister runs with when no TAV.PRN is found.
inline void PlainPrinter(Lister& l) {
    common::LoadedSettings& p = l.printer;
    p.settings = common::PrinterSettings{};
    p.settings.pageControl = 66;
    p.settings.picaColumns = 79;
    p.settings.eliteColumns = 79;
    p.settingsLoaded = false;
    p.noUnderline = true;
    p.bodyLines = 62;
}

// A loaded TAV.PRN whose codes print as tags, so a listing shows where they went. Page length
// pageControl (12: form feed and 66 lines), pica and elite columns as given.
inline void TaggedPrinter(Lister& l, uint8_t pageControl, uint8_t pica, uint8_t elite, bool underline = true) {
    common::LoadedSettings& p = l.printer;
    p.settings = common::PrinterSettings{};
    if (underline) {
        SetCode(p.settings.underlineStart, "<U>");
        SetCode(p.settings.underlineStop, "</U>");
    }
    SetCode(p.settings.picaStart, "<P>");
    SetCode(p.settings.eliteStart, "<E>");
    SetCode(p.settings.beforePrinting, "<I>");
    SetCode(p.settings.afterPrinting, "<R>");
    p.settings.pageControl = pageControl;
    p.settings.picaColumns = pica;
    p.settings.eliteColumns = elite;
    p.settingsLoaded = true;
    p.noUnderline = !underline;
    p.bodyLines = static_cast<uint8_t>(common::PageLength(pageControl) - 4);
}

// The texts the set-up leaves for a source named name in the current directory.
inline void SourceTexts(Lister& l, const char* name, const char* output = "OUT.LST") {
    l.texts.fileToList = name;
    l.texts.outputName = output;
    l.texts.sourceDirectory = "C:\\";
    l.texts.fileDate = "21 Dec 2026";
    l.texts.fileTime = "2:05 pm";
    l.texts.printDate = "22 Dec 2026";
    l.texts.printTime = "9:30 am";
}

// Runs RunListing and FinishRun on a lister that configure prepared; returns the exit code.
inline int RunEngine(TestMachine& tm, Lister& l, const std::function<void(Lister&)>& configure) {
    return tm.Run([&] {
        ConsoleStart(l.screen);
        SetUpScreen(l.screen);
        configure(l);
        RunListing(l);
        FinishRun(l.End());
    });
}

} // namespace engine_test

// ---- The cross-reference fed by hand --------------------------------------------------------

namespace xref_test {

class XrefTest : public ::testing::Test {
protected:
    platform::testing::TestMachine tm;
    std::unique_ptr<Lister> lister = std::make_unique<Lister>();

    // Runs body with the screen set up and the output open on OUT.LST; returns the exit code.
    int Run(const std::function<void(Lister&)>& body) {
        return tm.Run([&] {
            ConsoleStart(lister->screen);
            SetUpScreen(lister->screen);
            // A form feed ends a page; no header lines, so a page starts with two line ends.
            lister->printer.settings.pageControl = 12;
            lister->listingOutput.Create("OUT.LST");
            body(*lister);
            lister->listingOutput.Close();
        });
    }
    std::string Output() const { return tm.ReadFile("out.lst"); }

    // The text of the screen from a row and column on, as long as expected.
    std::string At(int row, int column, size_t length) {
        return tm.Last().RowText(row).substr(static_cast<size_t>(column - 1), length);
    }
};

// A line of identifiers and blanks handed over as the scanner leaves it: padded with a blank
// at each end, the word line its upper-case copy.
inline void Line(Lister& lister, const std::string& text, int32_t lineNumber) {
    base::ShortString source(" " + text + " ");
    base::ShortString words(source);
    for (int i = 1; i <= words.Length(); ++i)
        if (words[i] >= 'a' && words[i] <= 'z') words.Set(i, static_cast<uint8_t>(words[i] - 32));
    CrossReferenceLine(lister.listing.xref, words, source, lineNumber);
}

// The n-th of many distinct identifiers: a letter and base-26 letters after it.
inline std::string NthIdentifier(int n) {
    std::string id = "Q";
    do {
        id += static_cast<char>('A' + n % 26);
        n /= 26;
    } while (n > 0);
    return id;
}

} // namespace xref_test

// ---- Pieces of the run set-up on a lister built by hand -------------------------------------

// Hands the answers over one key at a time, only when the program waits for a key, so a
// look at the keyboard (the Esc poll) never sees them. No answer left: the input has ended.
class AnswerFeeder : public platform::FrontEnd {
public:
    explicit AnswerFeeder(std::string keys) : keys_(std::move(keys)) {}
    void Refresh(const platform::Machine&, bool) override {}
    bool FetchKeys(platform::Machine& machine, bool wait) override {
        if (!wait) return true;
        if (next_ >= keys_.size()) return false;
        machine.pc.keyboard.push_back(static_cast<uint8_t>(keys_[next_++]));
        return true;
    }
    void Bell() override {}
    void Finish(const platform::Machine&) override {}

private:
    std::string keys_;
    size_t next_ = 0;
};

class SetUpTest : public ::testing::Test {
protected:
    platform::testing::TestMachine tm;
    std::unique_ptr<Lister> lister = std::make_unique<Lister>();
    bool reachedEnd = false; // the body returned instead of ending the run
    std::string answers;     // keys typed when asked for (tm.Type: typed ahead)

    // Runs body after the console start and the banner; returns the exit code.
    int Run(const std::function<void(Lister&)>& body) {
        reachedEnd = false;
        lister = std::make_unique<Lister>();
        AnswerFeeder feeder(answers);
        return tm.Run([&] {
            platform::CurrentMachine().link.frontEnd = &feeder;
            ConsoleStart(lister->screen);
            HideCursor();
            SetUpScreen(lister->screen);
            body(*lister);
            reachedEnd = true;
        });
    }

    // The text of the screen from a row and column on, as long as expected.
    std::string At(int row, int column, size_t length) {
        std::string text = tm.Last().RowText(row);
        return text.substr(static_cast<size_t>(column - 1), length);
    }
    void ExpectAt(int row, int column, const std::string& text) {
        EXPECT_EQ(At(row, column, text.size()), text) << "row " << row << ", column " << column;
    }
    // A centred message: starts at column 41 - (length div 2).
    void ExpectCentred(int row, const std::string& text) {
        ExpectAt(row, 41 - static_cast<int>(text.size() / 2), text);
    }
    // Columns 12 to 69 of a row are blank.
    void ExpectBlank(int row) { EXPECT_EQ(At(row, 12, 58), std::string(58, ' ')) << "row " << row; }

    // A TAV.PRN of the current layout: no codes but the ones given, and a page control.
    void WriteSettings(uint8_t pageControl, const std::string& underlineStart = "",
                       const std::string& underlineStop = "", const std::string& afterPrinting = "") {
        tm.WriteFile("TAV.PRN", test_support::SettingsRecord({underlineStart, underlineStop, "", "", "", afterPrinting},
                                                             pageControl, 79, 95));
    }

    // Gives a file of the test directory a modification time in local time.
    void SetStamp(const std::string& relativePath, int year, int month, int day, int hour, int minute,
                  int second) {
        ASSERT_TRUE(test_support::SetStamp(tm.Directory() + "/" + relativePath,
                                           {year, month, day, hour, minute, second}));
    }

    std::vector<uint16_t> ToneFrequencies() {
        std::vector<uint16_t> result;
        for (const platform::Tone& tone : tm.Recorded().tones) result.push_back(tone.frequency);
        return result;
    }
};

// ---- The installer as a whole program -------------------------------------------------------

namespace installer_test {

using namespace installer;

enum Scan : uint8_t {
    Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81,
    Ins = 82, Del = 83, F1 = 59,
};

// One printer code as it stands in a current-layout file: length, codes, filler of 255.
inline std::string Code(std::initializer_list<int> codes) {
    std::string bytes;
    for (int code : codes) bytes += static_cast<char>(code);
    return test_support::CodeField(bytes, static_cast<char>(255));
}

// A whole current-layout record.
inline std::string Record(const std::string& codes48, int pageControl, int pica, int elite) {
    return codes48 + static_cast<char>(pageControl) + static_cast<char>(pica) + static_cast<char>(elite);
}

inline std::string EmptyCodes() {
    std::string codes;
    for (int i = 0; i < 6; ++i) codes += Code({});
    return codes;
}

// A text as CentreLine places it, for comparing with a row whose trailing blanks are cut.
inline std::string Centred(const std::string& text) {
    std::string row(static_cast<size_t>(40 - static_cast<int>(text.size()) / 2), ' ');
    row += text;
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

// A screen row built from texts at their columns, trailing blanks cut as Row() cuts them.
inline std::string Line(const std::vector<std::pair<int, std::string>>& parts) {
    std::string row(80, ' ');
    for (const auto& [column, text] : parts) row.replace(static_cast<size_t>(column - 1), text.size(), text);
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

class InstallerTest : public ::testing::Test {
protected:
    platform::testing::TestMachine tm;

    // Most cases start from no settings file at all; those about the shipped one ask for it.
    InstallerTest() { tm.WithoutShippedSettings(); }

    int Run() { return tm.Run(InstallerMain); }
    // The program's last line end scrolls the screen up by one row: a row as it was drawn.
    std::string DrawnRow(int row) const { return tm.Row(row - 1); }
    uint8_t DrawnAttr(int row, int column) { return tm.Attr(row - 1, column); }
    const std::string& Log() { return tm.Recorded().consoleLog; }
    size_t Tones() { return tm.Recorded().tones.size(); }
    void Keys(const std::vector<Scan>& keys) {
        for (Scan key : keys) tm.TypeExtended(key);
    }
};

} // namespace installer_test
