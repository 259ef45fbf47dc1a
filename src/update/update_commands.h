// orvek_update_begin, orvek_update_chunk, orvek_update_install: the page hands the shell
// a new installer in base64 chunks; the shell stores it, reports progress, checks that
// it is complete and genuine, starts it and quits.
#pragma once

#include "src/main/command.h"
#include "src/update/update_progress.h"

namespace orvek {

void orvek_update_begin(webshell::Request& request);
void orvek_update_chunk(webshell::Request& request);
void orvek_update_install(webshell::Request& request);

// Sends `progress` to every listening page of every window.
webshell::Failure emit_update_progress(const webshell::App& app, const UpdateProgress& progress);

// The delayed-exit thread's body: 0.9 s after an installer has started, the application
// ends with exit code 0.
void exit_after_install(webshell::App app);

}  // namespace orvek
