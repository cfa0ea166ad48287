// Page headers from TAV.HDR and from header commands in the source.
#pragma once

#include "common/text/short_string.h"
#include "lister/engine/listing_state.h"
#include "platform/dos_files.h"

struct Lister;

void SetUpHeaders(Lister& lister, platform::TextFile& source);
void HeaderCommands(Lister& lister, const ShortString& line);
void HeaderCommand(Lister& lister, const ShortString& command);
ShortString ComposeHeaderLine(Lister& lister, HeaderVariant variant, int line);
int LastUsedHeaderLine(const Lister& lister, HeaderVariant variant);
