// Keys, the one-line editor, the Esc poll and the three sounds.
#pragma once

#include <cstdint>

#include "base/short_string.h"
#include "common/sound/tones.h"
#include "lister/console/screen.h"
#include "platform/pc.h"

namespace lister {

/// Waits for a key: its code, and the extended code when the first is 0; never ends the run.
uint8_t ReadKeyCode(uint8_t& extended);
// Reads at most maximum characters at the cursor; Esc or Ctrl-C gives the one-character
// text holding Esc (27).
/// Edits text at the cursor (shown in the screen's cursor shape); changes only text and the screen, never ends the run.
void EditLine(const ScreenState& screen, base::ShortString& text, uint8_t maximum);
/// Drops the waiting keys (one at least) up to a stop key: whether Esc or Ctrl-C was among them; never ends the run.
bool DropKeysToStopKey();
// Asked after every listed line: inline, so that no key waiting costs a single look.
/// Drops the waiting keys up to a stop key: whether Esc or Ctrl-C was among them; never ends the run.
inline bool EscPressed() { return platform::KeyPressed() && DropKeysToStopKey(); }
/// Sounds the alarm; changes nothing else.
void AlarmTone();
/// Sounds the tones of a failing run; changes nothing else.
void FatalTones();

} // namespace lister
