"""End-to-end test harness: a private desktop, a test panel server, programs and windows.

Run test scripts under tests/harness/run-e2e (CMake's orvek_add_e2e_test does that)."""
from .desktop import SECRET_SERVICE, DesktopSession
from .program import Program, ProcessInfo, descendants, is_alive, process_environ, processes, wait_gone
from .server import REPORT_PATH, PanelServer, Request, Response
from .waiting import WaitTimeout, wait_until
from .x11 import Geometry, Window, X11Error, active_window_id, client_windows, find_windows, screenshot

__all__ = [
    "DesktopSession", "SECRET_SERVICE", "Program", "ProcessInfo", "descendants", "is_alive",
    "process_environ", "processes", "wait_gone", "PanelServer", "Request", "Response", "REPORT_PATH", "WaitTimeout", "wait_until",
    "Geometry", "Window", "X11Error", "active_window_id", "client_windows", "find_windows", "screenshot",
]
