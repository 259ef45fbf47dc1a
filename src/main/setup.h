// The shell's setup step: creates the main window once the event loop is ready.
#pragma once

#include <memory>
#include <string>

#include "src/signin/startup_handoff.h"
#include "webshell/app.h"

namespace orvek {

struct SetupCapture {
    std::string title;
    std::shared_ptr<const std::string> start_address;  // fixed for the process
    // Started on the start address once GTK is up; the setup step takes its address.
    std::shared_ptr<signin::PendingHandoff> handoff;
};

webshell::Failure setup_app(webshell::App& app, SetupCapture capture);

}  // namespace orvek
