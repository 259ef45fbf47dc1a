// The program's entry point.
#pragma once

namespace orvek {

// Runs the desktop application and ends the process with its exit code.
[[noreturn]] void app_main(int argc, char** argv);

}  // namespace orvek
