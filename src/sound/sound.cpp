#include "sound/sound.h"

#include "app/tal.h"

namespace tal {

void calibrate_delay(Tal&) {}
void delay(Tal&, uint16_t) {}
void sound_tone(Tal&, uint16_t, uint16_t) {}
void error_tone(Tal&) {}
void acknowledge_tone(Tal&) {}
void not_found_tone(Tal&) {}
void click(Tal&) {}

}  // namespace tal
