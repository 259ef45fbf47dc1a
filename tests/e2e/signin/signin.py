"""The shared sign-in seen from the real program: the start-up hand-off, the sign-in
commands of the panel page and the sign-out watcher. The test panel on app.orvek.ir also
plays the sign-in service. Tokens are made up; none may appear in the program's output."""
import collections
import json
import math
import os
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "product"))

from ovtest import DesktopSession, PanelServer, Response, wait_until  # noqa: E402
from product_pages import PANEL_PATH, PROGRAM, START, calls_page, labelled, page  # noqa: E402

HOST = "app.orvek.ir"
# env_recorder.c, preloaded: the program's environment writes and its threads' lives.
ENV_RECORDER = os.environ.get("ENV_RECORDER", "")
STORED_REFRESH = "stored-refresh-e2e-01"
ROTATED_REFRESH = "rotated-refresh-e2e-02"
SESSION_REFRESH = "session-refresh-e2e-03"
ACCESS = "access-e2e-0123456789"
TICKET = "ticket-e2e-0123456789"
SECRETS = (STORED_REFRESH, ROTATED_REFRESH, SESSION_REFRESH, ACCESS, TICKET)
ITEM = ["service", "ir.orvek.desktop.signin", "username", "shared", "target", "default"]
HANDOFF = ("https://app.orvek.ir/api/sso/session?ticket=" + TICKET +
           "&next=%2Fapp%2Flumaset%3Fstandalone%3D1%26sv%3D1.0.0.15")


ACTED = "[orvek-signin] signed out elsewhere: clearing this app's cookies and showing the sign-in wall"

# A page that holds on to its data: it writes a cookie, local storage and IndexedDB, keeps
# writing local storage every 5 ms and writes once more as it is hidden. leftovers() is
# what an earlier page of the origin left behind.
STORAGE = """
function idb(write) {
  return new Promise(function (resolve) {
    var open = indexedDB.open('probe', 1);
    open.onupgradeneeded = function () { open.result.createObjectStore('kv'); };
    open.onerror = function () { resolve('error'); };
    open.onsuccess = function () {
      var db = open.result, tx = db.transaction('kv', write ? 'readwrite' : 'readonly');
      var req = write ? tx.objectStore('kv').put('1', 'probe') : tx.objectStore('kv').get('probe');
      tx.oncomplete = function () { db.close(); resolve(write ? 'written' : (req.result === undefined ? null : req.result)); };
      tx.onerror = function () { db.close(); resolve('error'); };
    };
  });
}
async function leftovers() {
  var seen = {cookie: document.cookie, probe: localStorage.getItem('probe'), late: localStorage.getItem('late')};
  seen.idb = await idb(false);
  return seen;
}
async function holdOn() {
  document.cookie = 'probe=1; max-age=3600; Secure';
  localStorage.setItem('probe', '1');
  var stored = {cookie: document.cookie, probe: localStorage.getItem('probe'), idb: await idb(true)};
  setInterval(function () { localStorage.setItem('probe', String(Date.now())); }, 5);
  addEventListener('pagehide', function () {
    document.cookie = 'late=1; max-age=3600; Secure';
    localStorage.setItem('late', '1');
  });
  return stored;
}
"""
NOTHING_LEFT = {"cookie": "", "probe": None, "late": None, "idb": None}


def left(seen):
    return {key: seen[key] for key in NOTHING_LEFT}


def json_response(value):
    return Response(200, json.dumps(value).encode(), "application/json")


def serve_signin(server):
    server.route(HOST, "/api/auth/refresh", handler=lambda r: json_response(
        {"token": ACCESS, "refreshToken": ROTATED_REFRESH}))
    server.route(HOST, "/api/sso/ticket", handler=lambda r: json_response({"ticket": TICKET}))
    server.route(HOST, "/api/sso/client-session", handler=lambda r: json_response(
        {"user": {"id": "user-7"}, "token": ACCESS, "refreshToken": SESSION_REFRESH}))
    server.route(HOST, "/api/auth/logout", handler=lambda r: json_response({}))


def store_record(desktop, refresh):
    record = {"v": 1, "user_id": "user-7", "refresh_token": refresh, "updated_at": 1}
    desktop.run(["secret-tool", "store", "--label=Orvek sign-in"] + ITEM, input=json.dumps(record))


def stored_record(desktop):
    found = desktop.run(["secret-tool", "lookup"] + ITEM, check=False).stdout
    return json.loads(found) if found else None


def redacted(text):
    """A failing assertion prints what it compared: no secret may stand in it."""
    for secret in SECRETS:
        text = text.replace(secret, "<secret>")
    return text


def signin_lines(program):
    return [line for line in redacted(program.stderr()).splitlines() if line.startswith("[orvek-signin] ")]


def sign_in_paths(server):
    return [r.path for r in server.requests(lambda r: r.path.startswith("/api/"))]


EnvironmentWrite = collections.namedtuple("EnvironmentWrite", "op name tid begin end callers")


class EnvironmentRecord:
    """What env_recorder.c wrote for one process: the environment writes with their span
    and callers, each thread's start and end, and the recorded reads (tid, name)."""
    WRITES = ("setenv", "unsetenv", "putenv", "clearenv")

    def __init__(self, path):
        self.writes, self.starts, self.ends, self.reads = [], {}, {}, []
        with open(path) as f:
            for line in f:
                op, *fields = line.split()
                if op in self.WRITES:
                    name, tid, begin, end, *callers = fields
                    self.writes.append(EnvironmentWrite(op, name, int(tid), int(begin), int(end), " ".join(callers)))
                elif op == "getenv":
                    self.reads.append((int(fields[1]), fields[0]))
                elif op == "thread-start":
                    self.starts[int(fields[0])] = int(fields[1])
                elif op == "thread-end":
                    self.ends[int(fields[0])] = int(fields[1])

    def first_reader(self, name, besides):
        return next((tid for tid, read in self.reads if read == name and tid != besides), None)

    def writes_within(self, tid):
        start, end = self.starts[tid], self.ends[tid]
        return [w for w in self.writes if w.begin <= end and w.end >= start]


def write_stamp(folder, value):
    """A sign-out stamped by another of the maker's programs."""
    with open(os.path.join(folder, "signed-out-at"), "w") as f:
        f.write(f"{value}\n")


def now_millis():
    return int(time.time() * 1000)


def other_window(desktop):
    """Another program's window, to take the focus away from the program's main window."""
    other = desktop.start(["xmessage", "other"])
    return other, desktop.wait_for_window(title="xmessage")


class FocusFlips:
    """Moves the focus back and forth between two windows, a few hundred times a second, on
    a thread of its own: every focus gain of the main window runs a check of the program's
    sign-out watcher, also at the moment the watcher's own tick runs one."""

    def __init__(self, desktop, main, other):
        self.desktop = desktop
        # Without a pause between them, the flips keep the program's main loop too busy to load a page.
        flip = ["windowfocus", main.hex_id, "sleep", "0.002", "windowfocus", other.hex_id, "sleep", "0.002"]
        self.argv = ["xdotool"] + flip * 20
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self._flip)

    def _flip(self):
        while not self.stop.is_set():
            self.desktop.run(self.argv, check=False)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        self.thread.join()


class Handoff(unittest.TestCase):
    def test_a_stored_record_opens_the_panel_signed_in(self):
        with PanelServer() as server, DesktopSession(keyring=True) as desktop:
            serve_signin(server)
            # The session page adopts its ticket, as the panel's own page does.
            server.page(HOST, "/api/sso/session", page("""
(async function () {
  var ticket = new URLSearchParams(location.search).get('ticket');
  var shared = await call('orvek_signin_share', {ticket: ticket});
  // Reports may be printed when a test fails: the ticket stays out of them.
  await report(Object.assign({label: 'session', shared: shared}, globals(),
                             {href: location.href.split(ticket).join('TICKET')}));
})();"""))
            store_record(desktop, STORED_REFRESH)
            with desktop.start([PROGRAM]) as program:
                session = server.wait_report(labelled("session"), timeout=20)
                self.assertEqual(session["href"], HANDOFF.replace(TICKET, "TICKET"))
                self.assertEqual(session["panelUrl"], START)
                self.assertEqual(session["shared"], {"ok": True})
                self.assertEqual(sign_in_paths(server), ["/api/auth/refresh", "/api/sso/ticket",
                                                         "/api/sso/session", "/api/sso/client-session"])
                refresh = server.requests(lambda r: r.path == "/api/auth/refresh")[0]
                self.assertTrue(refresh.json() == {"refreshToken": STORED_REFRESH})
                ticket = server.requests(lambda r: r.path == "/api/sso/ticket")[0]
                self.assertTrue(ticket.headers["authorization"] == "Bearer " + ACCESS)
                adopted = server.requests(lambda r: r.path == "/api/sso/client-session")[0]
                self.assertTrue(adopted.json() == {"ticket": TICKET}, "the page's ticket was not adopted")
                self.assertEqual(ticket.peer_port, refresh.peer_port, "one connection for both calls")
                self.assertTrue(stored_record(desktop)["refresh_token"] == SESSION_REFRESH)
                self.assertEqual(signin_lines(program)[:2], [
                    "[orvek-signin] start: shared session \u2192 ticket hand-off",
                    "[orvek-signin] adopt: shared record written"])
                output = program.stderr() + program.stdout()
                self.assertFalse(any(s in output for s in SECRETS), "a secret in the output")

    def test_nothing_is_shown_or_loaded_before_the_hand_off_has_its_answer(self):
        with PanelServer() as server, DesktopSession(keyring=True) as desktop:
            serve_signin(server)
            server.page(HOST, "/api/sso/session", page("report(Object.assign({label: 'session'}, globals()));"))
            answer = threading.Event()

            def slow_refresh(request):
                answer.wait(20)
                return json_response({"token": ACCESS, "refreshToken": ROTATED_REFRESH})
            server.route(HOST, "/api/auth/refresh", handler=slow_refresh)
            store_record(desktop, STORED_REFRESH)
            with desktop.start([PROGRAM]) as program:
                try:
                    server.wait_request(lambda r: r.path == "/api/auth/refresh", timeout=20)
                    # WebKit starts up meanwhile, but no window shows and no page loads.
                    program.wait_for_descendant("WebKitWebProcess", timeout=5)  # well within the 8 s limit
                    time.sleep(0.5)
                    self.assertEqual(desktop.windows(pid=program.pid), [])
                    self.assertEqual([r.path for r in server.requests()], ["/api/auth/refresh"])
                    self.assertEqual(signin_lines(program), [])
                finally:
                    answer.set()
                self.assertTrue(server.wait_report(labelled("session"), timeout=20)["href"] == HANDOFF)
                desktop.wait_for_window(pid=program.pid)
                self.assertEqual(signin_lines(program), ["[orvek-signin] start: shared session \u2192 ticket hand-off"])

    def test_no_environment_write_falls_within_the_hand_off_threads_life(self):
        # A getenv racing a write is undefined, and the C library shifts the environment in
        # place: the thread could miss its bus address, HOME or proxy. A session manager sets
        # DESKTOP_AUTOSTART_ID, which GTK's application start-up reads and unsets.
        with PanelServer() as server, DesktopSession(keyring=True) as desktop:
            serve_signin(server)
            server.page(HOST, "/api/sso/session", page("report(Object.assign({label: 'session'}, globals()));"))
            store_record(desktop, STORED_REFRESH)
            record = desktop.path("env-record")
            env = {"LD_PRELOAD": ENV_RECORDER, "ENV_RECORD_FILE": record, "ENV_RECORD_READS": "ORVEK_SHARED_SIGNIN",
                   "DESKTOP_AUTOSTART_ID": "ovtest-autostart-0123"}
            with desktop.start([PROGRAM], env=env) as program:
                self.assertTrue(server.wait_report(labelled("session"), timeout=20)["href"] == HANDOFF)
                desktop.wait_for_window(pid=program.pid)
                # GTK unsets it so that no child inherits the session manager's id.
                web = program.wait_for_descendant("WebKitWebProcess", timeout=5)
                inherited = "DESKTOP_AUTOSTART_ID" in web.environ()
                seen = EnvironmentRecord(f"{record}.{program.pid}")
            self.assertIn(("unsetenv", "DESKTOP_AUTOSTART_ID"), [(w.op, w.name) for w in seen.writes],
                          "GTK's unset was not seen: the recorder missed it")
            handoff = seen.first_reader("ORVEK_SHARED_SIGNIN", besides=program.pid)
            self.assertIsNotNone(handoff, "the switch was not read on a thread of the hand-off's own")
            self.assertIn(handoff, seen.ends, "the hand-off's thread did not end before the window")
            self.assertEqual(seen.writes_within(handoff), [])
            self.assertFalse(inherited, "the web process inherited DESKTOP_AUTOSTART_ID")


# Round one ends with the forget: this program's own watcher then acts on its stamp and
# reloads the start address, where round two goes on.
ROUND_ONE = [
    ["orvek_signin_state", {}],
    ["orvek_signin_mint", {}],
    ["orvek_signin_mint", {"access": " \t "}],
    ["orvek_signin_mint", {"access": ACCESS}],
    ["orvek_signin_state", {}],
    ["orvek_signin_forget", {}],
]
ROUND_TWO = [
    ["orvek_signin_state", {}],
    ["orvek_signin_share", {"ticket": TICKET}],
    ["orvek_signin_state", {}],
]


def round_page(label, calls, then=""):
    """Runs the calls one after another and reports their outcomes with a keep-alive
    request, which still goes out when the page is taken down right after its last call."""
    return page(STORAGE + f"""
(async function () {{
  var outcomes = [];
  var calls = {json.dumps(calls)};
  for (var i = 0; i < calls.length; i++) outcomes.push(await call(calls[i][0], calls[i][1]));
  await fetch('https://app.orvek.ir/__report', {{method: 'POST', keepalive: true, body: JSON.stringify(
    Object.assign({{label: {json.dumps(label)}, outcomes: outcomes}}, globals()))}});
  {then}
}})();
""")


class Commands(unittest.TestCase):
    def test_the_panel_page_mints_shares_queries_and_forgets(self):
        with PanelServer() as server, DesktopSession(keyring=True) as desktop:
            serve_signin(server)
            loads = []

            def panel(request):
                loads.append(request)
                if len(loads) == 1:
                    return round_page("round one", ROUND_ONE)
                if len(loads) == 2:
                    # Forget here wipes this page's data and reloads the start address.
                    return round_page("round two", ROUND_TWO, then="""
  await report(Object.assign({label: 'stored'}, await holdOn()));
  call('orvek_signin_forget_here', {});""")
                return page(STORAGE + "leftovers().then(function (seen) { "
                            "report(Object.assign({label: 'after'}, seen, globals())); });")
            server.route(HOST, PANEL_PATH, handler=panel)
            with desktop.start([PROGRAM]) as program:
                one = server.wait_report(labelled("round one"), timeout=20)
                self.assertEqual(one["outcomes"], [
                    {"ok": {"signed_in": False}},
                    {"error": "invalid args `access` for command `orvek_signin_mint`: "
                              "command orvek_signin_mint missing required key access"},
                    {"error": "bad-token"},
                    {"ok": True},
                    {"ok": {"signed_in": True}},
                    {"ok": True},
                ])
                wait_until(lambda: ACTED in signin_lines(program), timeout=5, message="the watcher to act")
                two = server.wait_report(labelled("round two"), timeout=20)
                self.assertEqual(two["href"], START)
                self.assertEqual(two["outcomes"], [{"ok": {"signed_in": False}}, {"ok": True},
                                                   {"ok": {"signed_in": True}}])
                stored = server.wait_report(labelled("stored"), timeout=10)
                self.assertEqual(stored, {"label": "stored", "cookie": "probe=1", "probe": "1", "idb": "written"})
                after = server.wait_report(labelled("after"), timeout=20)
                self.assertEqual(left(after), NOTHING_LEFT)
                self.assertEqual(after["href"], START)
                self.assertEqual(sign_in_paths(server), [
                    "/api/sso/ticket", "/api/sso/client-session", "/api/auth/logout",
                    "/api/sso/client-session", "/api/auth/logout"])
                self.assertTrue(stored_record(desktop) is None, "a record is still stored")
                wait_until(lambda: "[orvek-signin] forget: this app clears its cookies now" in signin_lines(program))
                self.assertEqual(signin_lines(program), [
                    "[orvek-signin] start: own sign-in (no-record)",
                    "[orvek-signin] mint: bad-token",
                    "[orvek-signin] mint: shared record written",
                    "[orvek-signin] forget: record removed",
                    ACTED,
                    "[orvek-signin] adopt: shared record written",
                    "[orvek-signin] forget: record removed",
                    "[orvek-signin] forget: this app clears its cookies now",
                ])

    def test_other_callers_get_no_but_may_forget(self):
        guarded = [["orvek_signin_state", {}], ["orvek_signin_mint", {"access": ACCESS}],
                   ["orvek_signin_share", {"ticket": TICKET}], ["orvek_signin_forget_here", {}]]
        with PanelServer() as server, DesktopSession(keyring=True) as desktop:
            serve_signin(server)
            loads = []

            def panel(request):
                loads.append(request)
                if len(loads) == 1:
                    return page("location.href = 'https://id.orvek.ir/elsewhere';")
                return page("report(Object.assign({label: 'back'}, globals()));")
            server.route(HOST, PANEL_PATH, handler=panel)
            # The main window on another host of the maker, then a further window on the panel host.
            server.page("id.orvek.ir", "/elsewhere", calls_page("other host", guarded, then="""
  call('orvek_open_window', {url: 'https://app.orvek.ir/vantry', label: 'orvek-vantry-s'});"""))
            # The further window's page goes on counting through the main window's wipe.
            server.page(HOST, "/vantry", calls_page("vantry", guarded + [["orvek_signin_forget", {}]], then="""
  var ticks = 0;
  setInterval(function () { report({label: 'vantry tick', n: ++ticks}); }, 200);"""))
            with desktop.start([PROGRAM]) as program:
                no = [[name, {"error": "no"}] for name, _ in guarded]
                self.assertEqual(server.wait_report(labelled("other host"), timeout=20)["outcomes"], no)
                self.assertEqual(server.wait_report(labelled("vantry"), timeout=20)["outcomes"],
                                 no + [["orvek_signin_forget", {"ok": False}]])
                # The forget stamped a sign-out, which this program's own watcher acts on.
                self.assertEqual(server.wait_report(labelled("back"), timeout=10)["href"], START)
                ticked = max((r["n"] for r in server.reports() if labelled("vantry tick")(r)), default=0)
                server.wait_report(lambda r: labelled("vantry tick")(r) and r["n"] >= ticked + 3, timeout=5,
                                   message="the further window's page kept running after the wipe")
                self.assertEqual(sign_in_paths(server), [])
                self.assertEqual(signin_lines(program), [
                    "[orvek-signin] start: own sign-in (no-record)",
                    "[orvek-signin] forget: no record",
                    "[orvek-signin] signed out elsewhere: clearing this app's cookies and showing the sign-in wall",
                ])

    def test_switched_off_the_commands_answer_without_work(self):
        with PanelServer() as server, DesktopSession(keyring=True) as desktop:
            serve_signin(server)
            store_record(desktop, STORED_REFRESH)
            server.page(HOST, PANEL_PATH, calls_page("off", [
                ["orvek_signin_state", {}], ["orvek_signin_mint", {"access": ACCESS}],
                ["orvek_signin_share", {"ticket": TICKET}], ["orvek_signin_forget", {}]]))
            with desktop.start([PROGRAM], env={"ORVEK_SHARED_SIGNIN": " 0\n"}) as program:
                off = server.wait_report(labelled("off"), timeout=20)
                self.assertEqual(off["href"], START)
                self.assertEqual([outcome for _, outcome in off["outcomes"]],
                                 [{"ok": {"signed_in": False}}, {"ok": False}, {"ok": False}, {"ok": False}])
                self.assertEqual(sign_in_paths(server), [])
                self.assertEqual(signin_lines(program), ["[orvek-signin] start: off"])
                self.assertTrue(stored_record(desktop)["refresh_token"] == STORED_REFRESH)


class Watcher(unittest.TestCase):
    def test_a_sign_out_elsewhere_clears_the_data_and_shows_the_start_page(self):
        with PanelServer() as server, DesktopSession(keyring=True) as desktop:
            folder = desktop.path("signin")
            loads = []

            def panel(request):
                loads.append(request)
                return page(STORAGE + f"""
(async function () {{
  var before = await leftovers();
  var stored = await holdOn();
  report(Object.assign({{label: 'load {len(loads)}', stored: stored}}, before, globals()));
}})();""")
            server.route(HOST, PANEL_PATH, handler=panel)
            acted = ACTED

            # A sign-out before the start is taken over, not acted on.
            os.makedirs(folder, mode=0o700)
            write_stamp(folder, now_millis() - 60_000)
            with desktop.start([PROGRAM], env={"ORVEK_SIGNIN_DIR": folder}) as program:
                first = server.wait_report(labelled("load 1"), timeout=20)
                self.assertEqual((left(first), first["stored"]["idb"]), (NOTHING_LEFT, "written"))
                main = desktop.wait_for_window(pid=program.pid)
                time.sleep(2)
                self.assertNotIn(acted, signin_lines(program))

                written = time.monotonic()
                write_stamp(folder, now_millis())
                seen = wait_until(lambda: acted in signin_lines(program) and time.monotonic(), interval=0.01)
                second = server.wait_report(labelled("load 2"), timeout=10)
                self.assertLess(seen - written, 1.8)
                self.assertEqual(left(second), NOTHING_LEFT)
                self.assertEqual(second["href"], START)

                # On focus: right after a watcher check, so the next one is 1.5 s away.
                other, elsewhere = other_window(desktop)
                elsewhere.activate()
                wait_until(lambda: desktop.active_window() == elsewhere)
                ticks = seen + 1.5 * (int((time.monotonic() - seen) / 1.5) + 1)
                time.sleep(max(0.0, ticks + 0.15 - time.monotonic()))
                write_stamp(folder, now_millis() + 5)
                main.activate()
                wait_until(lambda: signin_lines(program).count(acted) == 2, timeout=5, interval=0.01)
                self.assertLess(time.monotonic(), ticks + 1.45, "acted on the watcher's tick, not on focus")
                third = server.wait_report(labelled("load 3"), timeout=10)
                self.assertEqual(left(third), NOTHING_LEFT)
                other.terminate()


def load_counting_panel(server, then=lambda n: ""):
    """The panel page at the start address; each load reports "load <n>" (from 1), then
    runs then(n) (JavaScript). The list of loads is returned."""
    loads = []

    def panel(request):
        loads.append(request)
        n = len(loads)
        return page(f"""
(async function () {{
  await report(Object.assign({{label: 'load {n}'}}, globals()));
  {then(n)}
}})();""")
    server.route(HOST, PANEL_PATH, handler=panel)
    return loads


class OneWipe(unittest.TestCase):
    """Each sign-out is acted on once: by the watcher's tick or by a focus gain, whichever
    comes first, and a forget-here by itself alone."""

    def test_a_sign_out_met_by_the_tick_and_a_focus_gain_at_once_wipes_once(self):
        sign_outs = 8
        with PanelServer() as server, DesktopSession() as desktop:
            folder = desktop.path("signin")
            os.makedirs(folder, mode=0o700)
            loads = load_counting_panel(server)
            with desktop.start([PROGRAM], env={"ORVEK_SIGNIN_DIR": folder}) as program:
                server.wait_report(labelled("load 1"), timeout=20)
                main = desktop.wait_for_window(pid=program.pid)
                other, elsewhere = other_window(desktop)
                # The first sign-out with the focus left alone: the tick acts, and shows when it runs.
                write_stamp(folder, now_millis())
                tick = wait_until(lambda: ACTED in signin_lines(program) and time.monotonic(), interval=0.002)
                server.wait_report(labelled("load 2"), timeout=10)
                with FocusFlips(desktop, main, elsewhere):
                    for n in range(2, sign_outs + 1):
                        # Each a little earlier before the next tick, while the focus flips.
                        tick += 1.5 * math.ceil((time.monotonic() + 0.1 - tick) / 1.5)
                        time.sleep(max(0.0, tick - 0.002 * n - time.monotonic()))
                        write_stamp(folder, now_millis())
                        wait_until(lambda: signin_lines(program).count(ACTED) >= n, timeout=3, interval=0.002,
                                   message=f"sign-out {n} to be acted on")
                        self.assertEqual(server.wait_report(labelled(f"load {n + 1}"), timeout=10)["href"], START)
                    time.sleep(1.6)  # a later check that acted again would show by now
                self.assertEqual(signin_lines(program).count(ACTED), sign_outs)
                self.assertEqual(len(loads), sign_outs + 1, "one load of the start address per sign-out")
                other.terminate()

    def test_the_watcher_leaves_forget_here_to_itself(self):
        rounds = 40
        with PanelServer() as server, DesktopSession(keyring=True) as desktop:
            serve_signin(server)
            loads = load_counting_panel(server, lambda n: "call('orvek_signin_forget_here', {});" if n <= rounds else "")
            with desktop.start([PROGRAM]) as program:
                main = desktop.wait_for_window(pid=program.pid)
                other, elsewhere = other_window(desktop)
                with FocusFlips(desktop, main, elsewhere):
                    server.wait_report(labelled(f"load {rounds + 1}"), timeout=60)
                    time.sleep(1.6)  # past the watcher's next tick
                self.assertEqual(signin_lines(program), ["[orvek-signin] start: own sign-in (no-record)"] + [
                    "[orvek-signin] forget: no record",
                    "[orvek-signin] forget: this app clears its cookies now",
                ] * rounds)
                self.assertEqual(len(loads), rounds + 1, "one load of the start address per forget-here")
                other.terminate()


if __name__ == "__main__":
    case = os.environ.get("OV_SIGNIN_CASE")
    unittest.main(argv=[sys.argv[0], case] if case else sys.argv, verbosity=2)
