// The sign-out watcher: a sign-out stamped by any program clears this program's website
// data and sends the main window back to its start address.
#pragma once

#include <string>

#include "webshell/window.h"

namespace orvek::signin {

// Acts on a stamp that raises the last seen one: of checks that read one stamp at once,
// only one acts. Whether the watcher should go on: the main window can still be read, or
// the navigation could be delivered.
bool check_signed_out_elsewhere(const webshell::Window& main_window, const std::string& start_address);

// Checks every 1.5 s until the check returns false.
void signout_watch_loop(webshell::Window main_window, std::string start_address);

// The main window's event listener: checks when the window gains focus.
void on_main_window_focus(const webshell::Window& main_window, const std::string& start_address,
                          webshell::WindowEvent event);

// Registers the focus listener on the main window, then starts the watcher thread,
// detached. The process ends when the thread cannot be started.
void start_signout_watch(const webshell::Window& main_window, const std::string& start_address);

}  // namespace orvek::signin
