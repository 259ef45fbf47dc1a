"""A private desktop for one test: Xvfb, the openbox window manager and a D-Bus session,
optionally with gnome-keyring as the Secret Service. Meant to run inside run-e2e's namespace,
where Xvfb's abstract socket is private to the test.

/tmp is shared with every other test, but the PID namespace is not: Xvfb's own lock check
(kill(pid, 0) on the pid in /tmp/.X<n>-lock) then takes every other namespace's lock for a
stale one, and two servers share a display number and its keymap file in /tmp. So the
number is reserved here with flock, which holds across namespaces."""
import fcntl
import json
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time
import uuid

from . import x11
from .program import Program, is_alive, process_environ, processes
from .waiting import WaitTimeout, wait_until

# Variables of the caller's desktop that must not leak into the test's.
_FOREIGN_VARIABLES = (
    "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS",
    "XAUTHORITY", "SESSION_MANAGER", "GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK", "DESKTOP_SESSION",
    "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XDG_SESSION_ID", "XDG_SEAT", "XDG_VTNR",
    # No proxy is reachable from the test namespace; a test that wants one sets it.
    "http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY",
)

_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <!-- Only this folder, kept empty: nothing is started by activation, so a session without
       the keyring has no Secret Service at all instead of an activated, locked one. -->
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

SECRET_SERVICE = "org.freedesktop.secrets"

# A PipeWire daemon with no devices of its own: the session's only sources are the test
# camera and microphone below. The socket (pipewire-0) lands in the session's XDG_RUNTIME_DIR,
# where every PipeWire client of the session looks for it.
_PIPEWIRE_CONFIG = """context.properties = { core.daemon = true  core.name = pipewire-0 }
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.*       = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-access }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
]
context.objects = [
    { factory = metadata args = { metadata.name = default } }
    { factory = spa-node-factory
      args = { factory.name = support.node.driver  node.name = Dummy-Driver  priority.driver = 20000 } }
]
"""

# WirePlumber links streams to the test devices; the machine's own sound cards, cameras and
# Bluetooth stay out of the session.
_WIREPLUMBER_MAIN = "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n"
_WIREPLUMBER_BLUETOOTH = "bluez_monitor.enabled = false\n"

# GStreamer test sources offered as PipeWire nodes, so WebKit's device monitor lists them.
# (PipeWire's own test-source nodes stall the page once it holds a stream.)
CAPTURE_DEVICES = {
    "ovtest-camera": ("Video/Source", ["videotestsrc", "is-live=true", "!",
                                       "video/x-raw,width=320,height=240,framerate=15/1"]),
    "ovtest-microphone": ("Audio/Source", ["audiotestsrc", "is-live=true", "wave=silence", "!",
                                           "audio/x-raw,rate=48000,channels=1"]),
}

# Clear of the low numbers that real desktops and hand-started servers take.
_FIRST_DISPLAY = 20


class DesktopSession:
    """Context manager. `env` is the environment for programs of the session.

    keyring=True: gnome-keyring answers as the Secret Service, with a fresh, unlocked login
    keyring (password `keyring_password`). keyring=False: the bus has no Secret Service.
    capture_devices=True: a private PipeWire + WirePlumber with a test camera and microphone
    (CAPTURE_DEVICES); False: no media server at all.
    """

    def __init__(self, keyring=False, screen=(1920, 1080), window_manager=True,
                 keyring_password="ovtest-login", startup_timeout=10.0, capture_devices=False):
        self.keyring = keyring
        self.capture_devices = capture_devices
        self.screen = screen
        self.window_manager = window_manager
        self.keyring_password = keyring_password
        self.startup_timeout = startup_timeout
        self.tag = uuid.uuid4().hex
        self.dir = None
        self.env = None
        self.display = None
        self._daemons = []  # (name, Popen), in start order
        self._programs = []
        self._display_lock = None

    # --- life cycle ---

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        if exc_type is not None:
            for program in self._programs:
                program.print_output()
            self._print_logs()
        self.close()

    def _start(self):
        self.dir = tempfile.mkdtemp(prefix="ovtest-desktop-")
        self.env = self._base_env()
        self._start_xvfb()
        if self.window_manager:
            self._start_openbox()
        self._start_dbus()
        if self.keyring:
            self._start_keyring()
        if self.capture_devices:
            self._start_capture_devices()

    def close(self):
        """Ends every process of the session, the daemons and whatever the tests started in it."""
        for program in reversed(self._programs):
            program.terminate()
        self._programs.clear()
        for name, process in reversed(self._daemons):
            _end(process)
        self._daemons.clear()
        _end_tagged(self.tag)
        if self._display_lock is not None:
            os.close(self._display_lock)  # only now: Xvfb has removed its lock files
            self._display_lock = None
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None

    # --- for tests ---

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def start(self, argv, env=None, cwd=None):
        """Starts a Program in the session; env entries are added to (or, when None, removed
        from) the session's environment."""
        merged = dict(self.env)
        for key, value in (env or {}).items():
            if value is None:
                merged.pop(key, None)
            else:
                merged[key] = value
        program = Program(argv, env=merged, cwd=cwd, log_dir=self._new_log_dir())
        self._programs.append(program)
        return program

    def run(self, argv, input=None, timeout=10.0, env=None, check=True):
        """Runs a short command in the session (secret-tool, gdbus ...) and returns its
        CompletedProcess with text output."""
        merged = dict(self.env, **(env or {}))
        result = subprocess.run([str(a) for a in argv], env=merged, input=input, capture_output=True,
                                text=True, timeout=timeout)
        if check and result.returncode != 0:
            raise RuntimeError(f"{argv[0]} exited {result.returncode}: {result.stderr.strip()}")
        return result

    def windows(self, pid=None, title=None):
        return x11.find_windows(self.env, pid=pid, title=title)

    def wait_for_window(self, pid=None, title=None, timeout=10.0):
        return x11.wait_for_window(self.env, pid=pid, title=title, timeout=timeout)

    def wait_for_windows(self, pid=None, title=None, count=1, timeout=10.0):
        return x11.wait_for_windows(self.env, pid=pid, title=title, count=count, timeout=timeout)

    def active_window(self):
        wid = x11.active_window_id(self.env)
        return x11.Window(self.env, wid) if wid else None

    def screenshot(self, path):
        return x11.screenshot(self.env, path)

    def has_secret_service(self):
        return self.bus_name_has_owner(SECRET_SERVICE)

    def bus_name_has_owner(self, name):
        out = self.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                        "--object-path", "/org/freedesktop/DBus",
                        "--method", "org.freedesktop.DBus.NameHasOwner", name]).stdout
        return "true" in out

    # --- the parts ---

    def _base_env(self):
        env = {k: v for k, v in os.environ.items() if k not in _FOREIGN_VARIABLES}
        home = self.path("home")
        runtime = self.path("runtime")
        for folder in (home, runtime):
            os.makedirs(folder, mode=0o700)
        env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
            "XDG_RUNTIME_DIR": runtime,
            "GDK_BACKEND": "x11",
            # No accessibility bus: nothing would answer it, and GTK would wait for it.
            "NO_AT_BRIDGE": "1",
            # Settings live in memory: no dconf service on this bus, no writes to HOME.
            "GSETTINGS_BACKEND": "memory",
            # Lets close() find every process started in this session.
            "OVTEST_SESSION": self.tag,
        })
        return env

    def _daemon(self, name, argv, stdin=subprocess.DEVNULL, stdout=None, pass_fds=(), env=None):
        """Starts a daemon in its own process group; what it says goes to NAME.log."""
        with open(self.path(name + ".log"), "wb") as log:
            process = subprocess.Popen(argv, env=dict(self.env, **(env or {})), stdin=stdin, stdout=stdout or log,
                                       stderr=log, pass_fds=pass_fds, start_new_session=True)
        self._daemons.append((name, process))
        return process

    def _start_xvfb(self):
        number = self._reserve_display()
        read_end, write_end = os.pipe()
        try:
            width, height = self.screen
            # -displayfd here only tells when the server is ready.
            xvfb = self._daemon("xvfb", ["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0",
                                         f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
                                pass_fds=(write_end,))
            os.close(write_end)
            write_end = -1
            self._read_display_number(read_end, xvfb)
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        self.display = f":{number}"
        self.env["DISPLAY"] = self.display

    def _reserve_display(self):
        for number in range(_FIRST_DISPLAY, _FIRST_DISPLAY + 1000):
            fd = os.open(f"/tmp/.ovtest-display-{number}.lock", os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o600)
            try:
                fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                os.close(fd)
                continue
            # Some other X server (or one of ours that was killed) owns or owned it: leave it.
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                os.close(fd)
                continue
            self._display_lock = fd
            return number
        raise RuntimeError("no free X display number")

    def _read_display_number(self, fd, xvfb):
        deadline = time.monotonic() + self.startup_timeout
        data = b""
        while not data.endswith(b"\n"):
            left = deadline - time.monotonic()
            ready, _, _ = select.select([fd], [], [], max(left, 0))
            if not ready:
                raise WaitTimeout(f"Xvfb gave no display number within {self.startup_timeout:g} s")
            chunk = os.read(fd, 64)
            if not chunk:
                raise RuntimeError(f"Xvfb exited ({xvfb.poll()}) before it was ready: {self._log('xvfb')}")
            data += chunk
        return int(data)

    def _start_openbox(self):
        openbox = self._daemon("openbox", ["openbox", "--sm-disable"])

        def managing():
            if openbox.poll() is not None:
                raise RuntimeError(f"openbox exited ({openbox.returncode}): {self._log('openbox')}")
            return x11.window_manager_running(self.env)
        wait_until(managing, self.startup_timeout, interval=0.02, message="openbox to manage the screen")

    def _start_dbus(self):
        services = self.path("dbus-services")
        os.makedirs(services)
        config = self.path("dbus-session.conf")
        with open(config, "w") as f:
            f.write(_BUS_CONFIG.format(socket=self.path("bus"), services=services))
        bus = self._daemon("dbus", ["dbus-daemon", "--config-file", config, "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE)
        ready, _, _ = select.select([bus.stdout], [], [], self.startup_timeout)
        address = bus.stdout.readline().decode().strip() if ready else ""
        bus.stdout.close()
        if not address:
            raise RuntimeError(f"dbus-daemon gave no address: {self._log('dbus')}")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_keyring(self):
        os.makedirs(self.env["XDG_DATA_HOME"], exist_ok=True)
        keyring = self._daemon("keyring", ["gnome-keyring-daemon", "--foreground", "--unlock",
                                           "--components=secrets"], stdin=subprocess.PIPE)
        # The login keyring is created (or unlocked) with the password read up to end of input.
        keyring.stdin.write(self.keyring_password.encode())
        keyring.stdin.close()

        def registered():
            if keyring.poll() is not None:
                raise RuntimeError(f"gnome-keyring-daemon exited ({keyring.returncode}): {self._log('keyring')}")
            return self.has_secret_service()
        wait_until(registered, self.startup_timeout, interval=0.02, message="gnome-keyring on the session bus")

    def _start_capture_devices(self):
        config = self.path("pipewire.conf")
        with open(config, "w") as f:
            f.write(_PIPEWIRE_CONFIG)
        pipewire = self._daemon("pipewire", ["pipewire", "-c", config])
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], "pipewire-0")

        def listening():
            if pipewire.poll() is not None:
                raise RuntimeError(f"pipewire exited ({pipewire.returncode}): {self._log('pipewire')}")
            return os.path.exists(socket)
        wait_until(listening, self.startup_timeout, interval=0.02, message="pipewire's socket")

        # Its own config folder: the programs' XDG_CONFIG_HOME stays untouched.
        wireplumber_config = self.path("wireplumber-config")
        for part, text in (("main", _WIREPLUMBER_MAIN), ("bluetooth", _WIREPLUMBER_BLUETOOTH)):
            folder = os.path.join(wireplumber_config, "wireplumber", part + ".lua.d")
            os.makedirs(folder)
            with open(os.path.join(folder, "99-ovtest.lua"), "w") as f:
                f.write(text)
        self._daemon("wireplumber", ["wireplumber"], env={"XDG_CONFIG_HOME": wireplumber_config})
        for name, (media_class, source) in CAPTURE_DEVICES.items():
            self._daemon(name, ["gst-launch-1.0", "-q", *source, "!", "pipewiresink", "mode=provide",
                                f"stream-properties=props,media.class={media_class},node.name={name},"
                                f"node.description={name}"])

        def ready():
            names = set()
            for name, process in self._daemons:
                if process.poll() is not None:
                    raise RuntimeError(f"{name} exited ({process.returncode}): {self._log(name)}")
            for item in self._pipewire_objects():
                props = (item.get("info") or {}).get("props") or {}
                names.add(props.get("node.name") or props.get("application.name"))
            return set(CAPTURE_DEVICES) | {"WirePlumber"} <= names
        wait_until(ready, self.startup_timeout, interval=0.1, message="the test camera, microphone and WirePlumber")

    def _pipewire_objects(self):
        result = self.run(["pw-dump", "--no-colors"], check=False)
        try:
            return json.loads(result.stdout) if result.returncode == 0 else []
        except ValueError:
            return []

    # --- diagnostics ---

    def _new_log_dir(self):
        return tempfile.mkdtemp(prefix="program-", dir=self.dir)

    def _log(self, name):
        try:
            with open(self.path(name + ".log"), "rb") as f:
                return f.read().decode(errors="replace")[-2000:]
        except (FileNotFoundError, TypeError):
            return ""

    def _print_logs(self):
        import sys
        for name, _ in self._daemons:
            text = self._log(name).strip()
            if text:
                print(f"--- {name} log ---\n{text}", file=sys.stderr)


def _end(process, grace=3.0):
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, sig)
        except (ProcessLookupError, PermissionError):
            pass
        try:
            process.wait(grace)
            return
        except subprocess.TimeoutExpired:
            continue


def _end_tagged(tag, grace=3.0):
    """Ends every process whose environment carries this session's tag (daemons that left
    their process group, programs a test forgot)."""
    own = os.getpid()

    def tagged():
        found = []
        for p in processes():
            if p.pid == own:
                continue
            try:
                if process_environ(p.pid).get("OVTEST_SESSION") == tag:
                    found.append(p.pid)
            except (FileNotFoundError, ProcessLookupError, PermissionError):
                pass
        return found
    for sig in (signal.SIGTERM, signal.SIGKILL):
        pids = tagged()
        if not pids:
            return
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline and any(is_alive(pid) for pid in pids):
            time.sleep(0.02)

