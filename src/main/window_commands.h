// orvek_window_ctl and orvek_open_window: asynchronous bodies that hand the request to a
// task of the runtime, which decodes the arguments and answers once.
#pragma once

#include "src/main/command.h"

namespace orvek {

void orvek_window_ctl(webshell::Request& request);
void orvek_open_window(webshell::Request& request);

}  // namespace orvek
