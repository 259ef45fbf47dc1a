// orvek_gate_open / orvek_gate_show and orvek_app_ready: the panel's readiness calls.
#pragma once

#include "src/main/command.h"

namespace orvek {

// Both gate names share this body: it shows the calling main window.
void orvek_gate(webshell::Request& request);
void orvek_app_ready(webshell::Request& request);

}  // namespace orvek
