// Keys, the one-line editor, the Esc poll and the three sounds.
#pragma once

#include <cstdint>

#include "common/sound/tones.h"
#include "base/short_string.h"

struct Lister;

uint8_t ReadKeyCode(uint8_t& extended);
// Reads at most maximum characters at the cursor; Esc or Ctrl-C gives the one-character
// text holding Esc (27).
void EditLine(const Lister& lister, ShortString& text, uint8_t maximum);
bool EscPressed();
void AlarmTone();
void FatalTones();
