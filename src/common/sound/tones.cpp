/*
 * Plays three tones, high, low, high, with delays totalling 55.
 */
#include "common/sound/tones.h"

#include "platform/pc.h"

namespace common {

void ErrorBeep() {
    platform::Sound(1760);
    platform::Delay(10);
    platform::Sound(440);
    platform::Delay(30);
    platform::Sound(1760);
    platform::Delay(15);
    // Without this the last tone would sound on.
    platform::NoSound();
}

} // namespace common
