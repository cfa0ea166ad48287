// A lister built by hand on a test machine for the cross-reference tests: the banner on the
// screen, the report's output on a file, and word lines made from lines of plain identifiers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "lister/console/screen.h"
#include "lister/lister.h"
#include "lister/xref/identifier_table.h"
#include "platform/test_machine.h"

namespace xref_test {

class XrefTest : public ::testing::Test {
protected:
    platform::testing::TestMachine tm;
    std::unique_ptr<Lister> lister = std::make_unique<Lister>();

    // Runs body with the screen set up and the output open on OUT.LST; returns the exit code.
    int Run(const std::function<void(Lister&)>& body) {
        return tm.Run([&] {
            ConsoleStart(*lister);
            SetUpScreen(*lister);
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
    ShortString source(" " + text + " ");
    ShortString words(source);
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
