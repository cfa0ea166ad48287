// Page headers from TAV.HDR and from header commands in the source.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/short_string.h"
#include "lister/page/page_state.h"
#include "lister/run/list_options.h"
#include "platform/dos_files.h"

namespace lister {

// What starts a header command in a line.
constexpr std::string_view HeaderKey = "{.H";

// What the header commands read and change: the page's header slots (and its number, which
// decides which set a command fills), the page length and tab size they may set, and the
// texts their macros stand for (the file to list by its bare name).
struct PageHeaders {
    PageState& page;
    uint8_t& bodyLines;
    uint8_t& tabSize;
    const SetupTexts& texts;
};

// The default header names the file, or with crossReferenceOnly the cross-reference of it; the
// source's head counts unless plainText, and the source is left rewound.
/// Fills the header slots from TAV.HDR (or the default) and the source's head; a read error ends the run.
void SetUpHeaders(const PageHeaders& headers, bool plainText, bool crossReferenceOnly, platform::TextFile& source);
/// Obeys every header command in the line; never ends the run.
void HeaderCommands(const PageHeaders& headers, const base::ShortString& line);
/// Obeys one header command: header slots, page length, tab size or alternate sides; never ends the run.
void HeaderCommand(const PageHeaders& headers, const base::ShortString& command);
/// The printed header line of the current page, picaColumns - 1 wide; changes nothing.
base::ShortString ComposeHeaderLine(const PageState& page, uint8_t picaColumns, HeaderVariant variant, int line);
/// The last header line with a part set (0 when none); changes nothing.
int LastUsedHeaderLine(const PageState& page, HeaderVariant variant);

} // namespace lister
