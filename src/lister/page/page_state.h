// The pages of a listing: the counters that the listing, the headers and the report share,
// and the header slots that the header commands fill.
#pragma once

#include <cstdint>

#include "base/short_string.h"

namespace lister {

// The two sets of header lines: the first page's and the later pages'.
enum class HeaderVariant : uint8_t { FirstPage = 0, LaterPages = 1 };

// A part of a header slot that is set but prints nothing.
constexpr char UnusedMark = static_cast<char>(255);

struct PageState {
    int32_t linesOnPage = -1; // -1: no page started
    int32_t pageNumber = 1;
    bool alternateSides = false; // the left and right parts change sides on even pages
    // Header slots: [HeaderVariant][line 0..4][part 0 left, 1 centre, 2 right].
    base::ShortString headerSlots[2][5][3];
};

} // namespace lister
