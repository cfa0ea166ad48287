// Page headers from TAV.HDR and from header commands in the source.
#pragma once

#include "base/short_string.h"
#include "platform/dos_files.h"

struct Lister;

void SetUpHeaders(Lister& lister, platform::TextFile& source);
void HeaderCommands(Lister& lister, const ShortString& line);
void HeaderCommand(Lister& lister, const ShortString& command);
ShortString ComposeHeaderLine(Lister& lister, int variant, int line);
int LastUsedHeaderLine(const Lister& lister, int variant);
