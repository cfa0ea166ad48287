// A printed page as the printer puts it on paper: lines at 6 per inch, and on each line the
// characters at their horizontal positions, with what was printed over them.
#pragma once

#include <cstdint>
#include <vector>

namespace printer {

// Horizontal positions are counted in sixtieths of an inch: a pica character (10 per inch)
// is 6 wide, an elite one (12 per inch) 5.
constexpr int kPicaWidth = 6;
constexpr int kEliteWidth = 5;
constexpr int kUnitsPerInch = 60;
constexpr int kLinesPerInch = 6;

struct PrintedCell {
    uint16_t x = 0;          // left edge, in sixtieths of an inch
    uint8_t width = kPicaWidth;
    uint8_t character = ' '; // code page 437
    uint8_t over = 0;        // a different character printed over it (0: none)
    bool underline = false;
    bool bold = false;       // printed twice
};

struct PrintedLine {
    std::vector<PrintedCell> cells; // in order of x, at most one cell per position
};

struct PrintedPage {
    int number = 0;                 // from 1
    std::vector<PrintedLine> lines; // every line fed on the page, the blank ones too
    int Right() const;              // the rightmost edge any cell reaches, in sixtieths
};

} // namespace printer
