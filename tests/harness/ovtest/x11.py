"""Top-level windows seen from outside, the way a user's window manager sees them.

Everything goes through the X11 command-line tools (xprop, xwininfo, xdotool, wmctrl), run
with the session's DISPLAY. Window ids are the client windows that the window manager lists
in _NET_CLIENT_LIST; sizes are inner (client) sizes in pixels.
"""
import re
import subprocess
from dataclasses import dataclass

from .program import is_alive
from .waiting import WaitTimeout, wait_until


class X11Error(RuntimeError):
    pass


@dataclass(frozen=True)
class Geometry:
    x: int
    y: int
    width: int
    height: int

    @property
    def size(self):
        return (self.width, self.height)


def _run(env, argv, check=True):
    result = subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=10)
    if check and result.returncode != 0:
        raise X11Error(f"{' '.join(argv)} failed ({result.returncode}): {result.stderr.strip()}")
    return result


def _prop_values(env, target, prop, fmt):
    """Values of one property as text items, or None when the property is not set."""
    out = _run(env, ["xprop", "-notype", *target, "-f", prop, fmt, " $0+\n", prop], check=False)
    if out.returncode != 0:
        return None  # the window is gone
    line = out.stdout.strip()
    if not line.startswith(prop + " "):
        return None  # "PROP:  not found."
    rest = line[len(prop) + 1:].strip()
    return [v.strip() for v in rest.split(",")] if rest else []


def client_windows(env):
    """Window ids of all top-level windows that the window manager manages."""
    values = _prop_values(env, ["-root"], "_NET_CLIENT_LIST", "32x") or []
    return [int(v, 16) for v in values]


def window_manager_running(env):
    """True once an EWMH window manager has taken the screen (_NET_SUPPORTING_WM_CHECK)."""
    return bool(_prop_values(env, ["-root"], "_NET_SUPPORTING_WM_CHECK", "32x"))


def active_window_id(env):
    values = _prop_values(env, ["-root"], "_NET_ACTIVE_WINDOW", "32x")
    wid = int(values[0], 16) if values else 0
    return wid or None


def find_windows(env, pid=None, title=None):
    """Managed top-level windows, filtered by _NET_WM_PID and/or title.

    title is an exact string or a compiled regular expression (searched).
    """
    found = []
    for wid in client_windows(env):
        window = Window(env, wid)
        if pid is not None and window.pid() != pid:
            continue
        if title is not None:
            name = window.title()
            if name is None:
                continue
            if isinstance(title, re.Pattern) and not title.search(name):
                continue
            if isinstance(title, str) and name != title:
                continue
        found.append(window)
    return found


def wait_for_window(env, pid=None, title=None, timeout=10.0):
    """Waits for a matching managed window and returns it (the first, if several match)."""
    return wait_for_windows(env, pid=pid, title=title, timeout=timeout)[0]


def wait_for_windows(env, pid=None, title=None, timeout=10.0, count=1):
    """Waits until at least `count` matching windows are managed and returns them all."""
    what = f"{count} window(s)" + (f" of pid {pid}" if pid is not None else "") + (
        f" titled {title!r}" if title is not None else "")

    def matching():
        windows = find_windows(env, pid, title)
        if len(windows) >= count:
            return windows
        # A program that died will show no window: say so now rather than at the time-out.
        if pid is not None and not is_alive(pid):
            raise X11Error(f"waiting for {what}: process {pid} has ended")
        return None
    return wait_until(matching, timeout, message=what)


class Window:
    """One managed top-level window."""

    def __init__(self, env, wid):
        self.env, self.id = env, wid

    def __repr__(self):
        return f"Window(0x{self.id:x})"

    def __eq__(self, other):
        return isinstance(other, Window) and other.id == self.id

    def __hash__(self):
        return self.id

    @property
    def hex_id(self):
        return f"0x{self.id:x}"

    def _prop(self, prop, fmt):
        return _prop_values(self.env, ["-id", self.hex_id], prop, fmt)

    # --- reading ---

    def exists(self):
        return self.id in client_windows(self.env)

    def pid(self):
        values = self._prop("_NET_WM_PID", "32c")
        return int(values[0]) if values else None

    def title(self):
        """_NET_WM_NAME (UTF-8), falling back to WM_NAME; None when neither is set."""
        for prop in ("_NET_WM_NAME", "WM_NAME"):
            values = self._prop(prop, "8x")
            if values is not None:
                return bytes(int(v, 16) for v in values).decode("utf-8", errors="replace")
        return None

    def wm_class(self):
        out = _run(self.env, ["xprop", "-notype", "-id", self.hex_id, "WM_CLASS"], check=False).stdout
        return re.findall(r'"([^"]*)"', out)

    def geometry(self):
        """Inner size and absolute position of the client area."""
        out = _run(self.env, ["xwininfo", "-id", self.hex_id]).stdout
        def field(label):
            match = re.search(rf"{label}:\s+(-?\d+)", out)
            if not match:
                raise X11Error(f"xwininfo gave no {label} for {self.hex_id}")
            return int(match.group(1))
        return Geometry(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                        field("Width"), field("Height"))

    def size(self):
        return self.geometry().size

    def states(self):
        """The _NET_WM_STATE atoms without their prefix, e.g. {"MAXIMIZED_VERT", "FULLSCREEN"}."""
        values = self._prop("_NET_WM_STATE", "32a") or []
        return {v.removeprefix("_NET_WM_STATE_") for v in values if v}

    def is_maximized(self):
        return {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"} <= self.states()

    def is_fullscreen(self):
        return "FULLSCREEN" in self.states()

    def is_active(self):
        return active_window_id(self.env) == self.id

    def frame_extents(self):
        """(left, right, top, bottom) of the window manager's frame; None if it set none."""
        values = self._prop("_NET_FRAME_EXTENTS", "32c")
        return tuple(int(v) for v in values) if values else None

    def is_decorated(self):
        """True when the window manager drew a title bar (a frame with a top edge) round it."""
        extents = self.frame_extents()
        return bool(extents) and extents[2] > 0

    def motif_hints(self):
        """_MOTIF_WM_HINTS as five numbers (flags, functions, decorations, input, status), or None."""
        values = self._prop("_MOTIF_WM_HINTS", "32c")
        return tuple(int(v) for v in values) if values else None

    def size_hints(self):
        """WM_NORMAL_HINTS as a dict, e.g. {"minimum": (480, 360), "maximum": ...}."""
        out = _run(self.env, ["xprop", "-id", self.hex_id, "WM_NORMAL_HINTS"], check=False).stdout
        hints = {}
        for kind, w, h in re.findall(r"specified (\w+) size: (\d+) by (\d+)", out):
            hints[kind] = (int(w), int(h))
        return hints

    def min_size(self):
        return self.size_hints().get("minimum")

    # --- acting from outside, as a user or the window manager would ---

    def resize(self, width, height):
        """Asks for a new inner size (through the window manager, which applies size hints)."""
        _run(self.env, ["xdotool", "windowsize", self.hex_id, str(width), str(height)])

    def move(self, x, y):
        _run(self.env, ["xdotool", "windowmove", self.hex_id, str(x), str(y)])

    def _wmctrl_state(self, action, *states):
        _run(self.env, ["wmctrl", "-i", "-r", self.hex_id, "-b", ",".join((action, *states))])

    def maximize(self):
        self._wmctrl_state("add", "maximized_vert", "maximized_horz")

    def unmaximize(self):
        self._wmctrl_state("remove", "maximized_vert", "maximized_horz")

    def set_fullscreen(self, on=True):
        self._wmctrl_state("add" if on else "remove", "fullscreen")

    def activate(self):
        _run(self.env, ["wmctrl", "-i", "-a", self.hex_id])

    def close(self):
        """Asks the window to close (WM_DELETE_WINDOW), as the title bar's close button does."""
        _run(self.env, ["wmctrl", "-i", "-c", self.hex_id])

    def key(self, *keys):
        """Types key strokes (xdotool names such as "ctrl+r", "Escape") into the window.

        Through XTEST into the focused window, since GTK and WebKit ignore synthetic
        (XSendEvent) key events: the window is activated first."""
        if not self.is_active():
            self.activate()
            wait_until(self.is_active, 5, message=f"{self!r} to take the focus")
        _run(self.env, ["xdotool", "key", "--clearmodifiers", *keys])

    # --- waiting ---

    def wait_for(self, predicate, timeout=10.0, message=None):
        """Waits until predicate(window) holds, e.g. w.wait_for(Window.is_maximized)."""
        return wait_until(lambda: predicate(self), timeout,
                          message=message or f"{getattr(predicate, '__name__', predicate)} on {self!r}")

    def wait_for_size(self, width, height, timeout=10.0):
        try:
            wait_until(lambda: self.size() == (width, height), timeout,
                       message=f"{self!r} to be {width} x {height}")
        except WaitTimeout as timed_out:
            raise WaitTimeout(f"{timed_out} (it is {self.size()})") from None
        return self


def screenshot(env, path):
    """Writes a PNG of the whole screen, for looking at a failure."""
    _run(env, ["import", "-window", "root", str(path)])
    return path
