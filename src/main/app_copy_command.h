// orvek_open_app_window: starts a second copy of the program on another panel address.
#pragma once

#include "src/main/command.h"

namespace orvek {

void orvek_open_app_window(webshell::Request& request);

}  // namespace orvek
