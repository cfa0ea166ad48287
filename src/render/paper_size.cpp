/*
 * Asks libpaper for the system's paper size in points (1/72 inch), with A4 standing in whenever no
 * configured size can be found: 210 mm / 25.4 * 72 = 595.276.
 */
#include "render/paper_size.h"

#include <paper.h>
#include <unistd.h>

#include <cstdlib>

namespace render {

namespace {

bool Said(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

} // namespace

PaperSize SystemPaperSize() {
    PaperSize a4{"a4", 595.276, 841.89};
    // libpaper's own fallback is its compiled-in default (letter); here nothing said means A4.
    if (!Said("PAPERSIZE") && !Said("PAPERCONF") && ::access("/etc/papersize", R_OK) != 0) return a4;
    if (paperinit() != 0) return a4;
    PaperSize size = a4;
    if (char* name = systempapername()) {
        // A name libpaper does not know leaves size at A4.
        if (const struct paper* info = paperinfo(name)) {
            size.name = papername(info);
            size.width = paperpswidth(info);
            size.height = paperpsheight(info);
        }
        // systempapername allocates the string, so it is released here.
        std::free(name);
    }
    paperdone();
    return size;
}

} // namespace render
