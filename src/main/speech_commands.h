// tts_available, tts_speak, tts_stop: speech through speech-dispatcher's spd-say.
#pragma once

#include "src/main/command.h"

namespace orvek {

void tts_available(webshell::Request& request);
void tts_speak(webshell::Request& request);
void tts_stop(webshell::Request& request);

}  // namespace orvek
