// The paper the system prints on, as libpaper reads it: PAPERSIZE, then the file PAPERCONF
// names, then /etc/papersize. A4 when none of them says anything.
#pragma once

#include <string>

namespace render {

struct PaperSize {
    std::string name;
    double width = 595.276;  // points
    double height = 841.89;
};

PaperSize SystemPaperSize();

} // namespace render
