// Page headers from TAV.HDR and from header commands in the source.
#pragma once

#include "base/short_string.h"
#include "lister/engine/listing_state.h"
#include "platform/dos_files.h"

struct Lister;

/// Fills the header slots from TAV.HDR (or the default) and the source's head; a read error ends the run.
void SetUpHeaders(Lister& lister, platform::TextFile& source);
/// Obeys every header command in the line; never ends the run.
void HeaderCommands(Lister& lister, const ShortString& line);
/// Obeys one header command: header slots, page length, tab size or alternate sides; never ends the run.
void HeaderCommand(Lister& lister, const ShortString& command);
/// The printed header line of the current page; changes nothing.
ShortString ComposeHeaderLine(Lister& lister, HeaderVariant variant, int line);
/// The last header line with a part set (0 when none); changes nothing.
int LastUsedHeaderLine(const Lister& lister, HeaderVariant variant);
