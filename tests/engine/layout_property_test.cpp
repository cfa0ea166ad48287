// Random sources of blanks, tabs, NUL bytes and letters, with random widths, tab sizes and page
// lengths: the listing always ends, keeps every character of the source in order, keeps
// every line within the width, and gives every page exactly its page length.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/test_support.h"

namespace {

using namespace engine_test;

std::string NonBlank(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\0' && c != '\r' && c != '\n') out += c;
    return out;
}

TEST(LayoutPropertyTest, NothingLostNothingTooWideEveryPageFull) {
    std::mt19937 random(20261221);
    const char alphabet[] = {'a', 'b', 'c', ' ', ' ', '\t', '\t', '\0'};
    for (int round = 0; round < 150; ++round) {
        std::string source;
        std::string kept; // every character of the source: long lines are read in pieces
        const int lines = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < lines; ++i) {
            const int roll = static_cast<int>(random() % 12);
            const int length = roll == 0   ? 600 + static_cast<int>(random() % 900)
                               : roll <= 2 ? 200 + static_cast<int>(random() % 120)
                                           : static_cast<int>(random() % 40);
            std::string line;
            for (int j = 0; j < length; ++j) line += alphabet[random() % sizeof alphabet];
            source += line + "\n";
            kept += line;
        }
        const int pica = 2 + static_cast<int>(random() % 90);
        int pageLength = 5 + static_cast<int>(random() % 16);
        if (pageLength == 12) pageLength = 13; // 12 is the form feed
        const int tabSize = static_cast<int>(random() % 20);

        TestMachine tm;
        tm.WriteFile("R.PAS", source);
        tm.WriteFile("TAV.HDR", "");
        auto l = std::make_unique<Lister>();
        RunEngine(tm, *l, [&](Lister& lister) {
            SourceTexts(lister, "R.PAS");
            PlainPrinter(lister);
            lister.printer.settingsLoaded = true; // no codes, the width from the columns
            lister.printer.settings.picaColumns = static_cast<uint8_t>(pica);
            lister.printer.settings.pageControl = static_cast<uint8_t>(pageLength);
            lister.printer.bodyLines = static_cast<uint8_t>(pageLength - 4);
            lister.tabSize = static_cast<uint8_t>(tabSize);
        });
        const std::string out = tm.ReadFile("out.lst");
        SCOPED_TRACE("round " + std::to_string(round) + " pica " + std::to_string(pica) + " tab " +
                     std::to_string(tabSize) + " page " + std::to_string(pageLength));
        EXPECT_EQ(NonBlank(out), NonBlank(kept));
        size_t lineEnds = 0;
        for (size_t start = 0, end; (end = out.find("\r\n", start)) != std::string::npos; start = end + 2) {
            ++lineEnds;
            EXPECT_LE(static_cast<int>(end - start), pica - 1);
        }
        EXPECT_EQ(lineEnds % static_cast<size_t>(pageLength), 0u);
        EXPECT_GT(lineEnds, 0u);
    }
}

} // namespace
