// A printed page's extent; kept apart from the emulation, as the PDF writer of the rendering
// module needs it without the emulation.
#include "printer/printed_page.h"

#include <algorithm>

namespace printer {

int PrintedPage::Right() const {
    int right = 0;
    for (const PrintedLine& line : lines)
        if (!line.cells.empty()) right = std::max(right, line.cells.back().x + line.cells.back().width);
    return right;
}

} // namespace printer
