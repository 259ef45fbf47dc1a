"""The shared sign-in seen from the real program: the start-up hand-off, the sign-in
commands of the panel page and the sign-out watcher. The test panel on app.orvek.ir also
plays the sign-in service. Tokens are made up; none may appear in the program's output."""
import json
import os
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "product"))

from ovtest import DesktopSession, PanelServer, Response, wait_until  # noqa: E402
from product_pages import PANEL_PATH, PROGRAM, START, calls_page, labelled, page  # noqa: E402

HOST = "app.orvek.ir"
STORED_REFRESH = "stored-refresh-e2e-01"
ROTATED_REFRESH = "rotated-refresh-e2e-02"
SESSION_REFRESH = "session-refresh-e2e-03"
ACCESS = "access-e2e-0123456789"
TICKET = "ticket-e2e-0123456789"
SECRETS = (STORED_REFRESH, ROTATED_REFRESH, SESSION_REFRESH, ACCESS, TICKET)
ITEM = ["service", "ir.orvek.desktop.signin", "username", "shared", "target", "default"]
HANDOFF = ("https://app.orvek.ir/api/sso/session?ticket=" + TICKET +
           "&next=%2Fapp%2Flumaset%3Fstandalone%3D1%26sv%3D1.0.0.15")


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


def signin_lines(program):
    return [line for line in program.stderr().splitlines() if line.startswith("[orvek-signin] ")]


def sign_in_paths(server):
    return [r.path for r in server.requests(lambda r: r.path.startswith("/api/"))]


class Handoff(unittest.TestCase):
    def test_a_stored_record_opens_the_panel_signed_in(self):
        with PanelServer() as server, DesktopSession(keyring=True) as desktop:
            serve_signin(server)
            # The session page adopts its ticket, as the panel's own page does.
            server.page(HOST, "/api/sso/session", page("""
(async function () {
  var ticket = new URLSearchParams(location.search).get('ticket');
  var shared = await call('orvek_signin_share', {ticket: ticket});
  await report(Object.assign({label: 'session', shared: shared}, globals()));
})();"""))
            store_record(desktop, STORED_REFRESH)
            with desktop.start([PROGRAM]) as program:
                session = server.wait_report(labelled("session"), timeout=20)
                self.assertTrue(session["href"] == HANDOFF)
                self.assertEqual(session["panelUrl"], START)
                self.assertEqual(session["shared"], {"ok": True})
                self.assertEqual(sign_in_paths(server), ["/api/auth/refresh", "/api/sso/ticket",
                                                         "/api/sso/session", "/api/sso/client-session"])
                refresh = server.requests(lambda r: r.path == "/api/auth/refresh")[0]
                self.assertTrue(refresh.json() == {"refreshToken": STORED_REFRESH})
                ticket = server.requests(lambda r: r.path == "/api/sso/ticket")[0]
                self.assertTrue(ticket.headers["authorization"] == "Bearer " + ACCESS)
                self.assertEqual(ticket.peer_port, refresh.peer_port, "one connection for both calls")
                self.assertTrue(stored_record(desktop)["refresh_token"] == SESSION_REFRESH)
                self.assertEqual(signin_lines(program)[:2], [
                    "[orvek-signin] start: shared session \u2192 ticket hand-off",
                    "[orvek-signin] adopt: shared record written"])
                output = program.stderr() + program.stdout()
                self.assertFalse([s for s in SECRETS if s in output], "a secret in the output")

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


ROUND_ONE = [
    ["orvek_signin_state", {}],
    ["orvek_signin_mint", {}],
    ["orvek_signin_mint", {"access": " \t "}],
    ["orvek_signin_mint", {"access": ACCESS}],
    ["orvek_signin_state", {}],
    ["orvek_signin_forget", {}],
    ["orvek_signin_state", {}],
    ["orvek_signin_share", {"ticket": TICKET}],
    ["orvek_signin_state", {}],
]


class Commands(unittest.TestCase):
    def test_the_panel_page_mints_shares_queries_and_forgets(self):
        with PanelServer() as server, DesktopSession(keyring=True) as desktop:
            serve_signin(server)
            loads = []

            def panel(request):
                loads.append(request)
                if len(loads) == 1:
                    # Round one, then forget here, which wipes this page's data and reloads it.
                    return calls_page("round one", ROUND_ONE, then="""
  document.cookie = 'probe=1; max-age=3600; Secure';
  localStorage.setItem('probe', '1');
  await report({label: 'stored', cookie: document.cookie, probe: localStorage.getItem('probe')});
  call('orvek_signin_forget_here', {});""")
                return page("report(Object.assign({label: 'after', cookie: document.cookie, "
                            "probe: localStorage.getItem('probe')}, globals()));")
            server.route(HOST, PANEL_PATH, handler=panel)
            with desktop.start([PROGRAM]) as program:
                one = server.wait_report(labelled("round one"), timeout=20)
                self.assertEqual([outcome for _, outcome in one["outcomes"]], [
                    {"ok": {"signed_in": False}},
                    {"error": "invalid args `access` for command `orvek_signin_mint`: "
                              "command orvek_signin_mint missing required key access"},
                    {"error": "bad-token"},
                    {"ok": True},
                    {"ok": {"signed_in": True}},
                    {"ok": True},
                    {"ok": {"signed_in": False}},
                    {"ok": True},
                    {"ok": {"signed_in": True}},
                ])
                self.assertEqual(server.wait_report(labelled("stored"), timeout=10)["probe"], "1")
                after = server.wait_report(labelled("after"), timeout=20)
                self.assertEqual((after["cookie"], after["probe"]), ("", None))
                self.assertEqual(after["href"], START)
                self.assertEqual(sign_in_paths(server), [
                    "/api/sso/ticket", "/api/sso/client-session", "/api/auth/logout",
                    "/api/sso/client-session", "/api/auth/logout"])
                self.assertIsNone(stored_record(desktop))
                wait_until(lambda: "[orvek-signin] forget: this app clears its cookies now" in signin_lines(program))
                self.assertEqual(signin_lines(program), [
                    "[orvek-signin] start: own sign-in (no-record)",
                    "[orvek-signin] mint: bad-token",
                    "[orvek-signin] mint: shared record written",
                    "[orvek-signin] forget: record removed",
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
            server.page(HOST, "/vantry", calls_page("vantry", guarded + [["orvek_signin_forget", {}]]))
            with desktop.start([PROGRAM]) as program:
                no = [[name, {"error": "no"}] for name, _ in guarded]
                self.assertEqual(server.wait_report(labelled("other host"), timeout=20)["outcomes"], no)
                self.assertEqual(server.wait_report(labelled("vantry"), timeout=20)["outcomes"],
                                 no + [["orvek_signin_forget", {"ok": False}]])
                # The forget stamped a sign-out, which this program's own watcher acts on.
                self.assertEqual(server.wait_report(labelled("back"), timeout=10)["href"], START)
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
                return page(f"""
var before = {{cookie: document.cookie, probe: localStorage.getItem('probe')}};
document.cookie = 'probe=1; max-age=3600; Secure';
localStorage.setItem('probe', '1');
report(Object.assign({{label: 'load {len(loads)}'}}, before, globals()));""")
            server.route(HOST, PANEL_PATH, handler=panel)
            acted = "[orvek-signin] signed out elsewhere: clearing this app's cookies and showing the sign-in wall"

            def write_stamp(value):
                with open(os.path.join(folder, "signed-out-at"), "w") as f:
                    f.write(f"{value}\n")

            # A sign-out before the start is taken over, not acted on.
            os.makedirs(folder, mode=0o700)
            write_stamp(int(time.time() * 1000) - 60_000)
            with desktop.start([PROGRAM], env={"ORVEK_SIGNIN_DIR": folder}) as program:
                self.assertEqual(server.wait_report(labelled("load 1"), timeout=20)["probe"], None)
                main = desktop.wait_for_window(pid=program.pid)
                time.sleep(2)
                self.assertNotIn(acted, signin_lines(program))

                written = time.monotonic()
                write_stamp(int(time.time() * 1000))
                seen = wait_until(lambda: acted in signin_lines(program) and time.monotonic(), interval=0.01)
                second = server.wait_report(labelled("load 2"), timeout=10)
                self.assertLess(seen - written, 1.8)
                self.assertEqual((second["cookie"], second["probe"]), ("", None))
                self.assertEqual(second["href"], START)

                # On focus: right after a watcher check, so the next one is 1.5 s away.
                other = desktop.start(["xmessage", "other"])
                other_window = desktop.wait_for_window(title="xmessage")
                other_window.activate()
                wait_until(lambda: desktop.active_window() == other_window)
                ticks = seen + 1.5 * (int((time.monotonic() - seen) / 1.5) + 1)
                time.sleep(max(0.0, ticks + 0.15 - time.monotonic()))
                write_stamp(int(time.time() * 1000) + 5)
                main.activate()
                wait_until(lambda: signin_lines(program).count(acted) == 2, timeout=5, interval=0.01)
                self.assertLess(time.monotonic(), ticks + 1.45, "acted on the watcher's tick, not on focus")
                third = server.wait_report(labelled("load 3"), timeout=10)
                self.assertEqual((third["cookie"], third["probe"]), ("", None))
                other.terminate()


if __name__ == "__main__":
    case = os.environ.get("OV_SIGNIN_CASE")
    unittest.main(argv=[sys.argv[0], case] if case else sys.argv, verbosity=2)
