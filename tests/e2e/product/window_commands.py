"""orvek_window_ctl and orvek_open_window, seen from pages of the real program and from
the window manager."""
import time
import unittest

from ovtest import DesktopSession, PanelServer, wait_until
from product_pages import PANEL_PATH, PROGRAM, START, Driver, calls_page, driven_page, labelled, page

HOST = "app.orvek.ir"
MAKER_TITLE = "\u0627\u0648\u0631\u06a9"
SCREEN = (1920, 1080)


def centred(window):
    """The window's middle lies in the middle of the screen (give or take the title bar)."""
    g = window.geometry()
    return abs(g.x + g.width / 2 - SCREEN[0] / 2) <= 2 and abs(g.y + g.height / 2 - SCREEN[1] / 2) <= 20


def ok():
    return {"ok": None}


def error(text):
    return {"error": text}


class WindowCommands(unittest.TestCase):
    def setUp(self):
        self.server = self.enterContext(PanelServer(http_ports=(80,)))
        self.driver = Driver(self.server)
        self.server.page(HOST, PANEL_PATH, driven_page("main"))
        self.desktop = self.enterContext(DesktopSession(screen=SCREEN))
        self.program = self.desktop.start([PROGRAM])
        self.addCleanup(self.program.__exit__, None, None, None)
        self.server.wait_report(labelled("main"), timeout=20)
        self.main = self.desktop.wait_for_window(pid=self.program.pid)
        self.main.wait_for(lambda w: w.is_maximized())

    def call(self, who, cmd, args=None):
        return self.driver.call(who, cmd, args)

    def window_ctl(self, who, op, **size):
        return self.call(who, "orvek_window_ctl", dict(op=op, **size))

    def open_further(self, who, args, title):
        """Opens a further window; returns it once the window manager has it."""
        self.assertEqual(self.call("main", "orvek_open_window", args), ok())
        return self.desktop.wait_for_window(pid=self.program.pid, title=title, timeout=20)

    def test_window_ctl_on_the_main_window(self):
        main = self.main
        self.assertEqual(self.window_ctl("main", "size"), ok())
        main.wait_for(lambda w: not w.is_maximized())
        main.wait_for_size(1280, 800)
        main.wait_for(centred)

        self.assertEqual(self.window_ctl("main", "fullscreen"), ok())
        main.wait_for(lambda w: w.is_fullscreen())
        main.wait_for_size(*SCREEN)
        self.assertEqual(self.window_ctl("main", "size", width=1000, height=700.4), ok())
        main.wait_for(lambda w: not w.is_fullscreen() and not w.is_maximized())
        main.wait_for_size(1000, 700)
        main.wait_for(centred)

        self.assertEqual(self.window_ctl("main", "maximize"), ok())
        main.wait_for(lambda w: w.is_maximized())
        self.assertEqual(self.window_ctl("main", "fullscreen"), ok())
        main.wait_for(lambda w: w.is_fullscreen())
        self.assertEqual(self.window_ctl("main", "size", width=None, height=None), ok())
        main.wait_for(lambda w: not w.is_fullscreen() and not w.is_maximized())
        main.wait_for_size(1280, 800)
        main.wait_for(centred)

        self.assertEqual(self.window_ctl("main", "frameless"), ok())
        main.wait_for(lambda w: not w.is_decorated())
        self.assertEqual(self.window_ctl("main", "framed"), ok())
        main.wait_for(lambda w: w.is_decorated())

        other = self.desktop.start(["xmessage", "other"])
        self.addCleanup(other.__exit__, None, None, None)
        xmessage = self.desktop.wait_for_window(title="xmessage")
        xmessage.activate()
        xmessage.wait_for(lambda w: w.is_active())
        self.assertEqual(self.window_ctl("main", "front"), ok())
        main.wait_for(lambda w: w.is_active())

        invalid = "invalid args `{}` for command `orvek_window_ctl`: {}"
        for args, outcome in [
            ({"op": "Close"}, error("orvek_window_ctl: unknown op")),
            ({"op": "Size", "width": 500}, error("orvek_window_ctl: unknown op")),
            ({"op": ""}, error("orvek_window_ctl: unknown op")),
            ({"op": "minimize"}, error("orvek_window_ctl: unknown op")),
            ({}, error(invalid.format("op", "command orvek_window_ctl missing required key op"))),
            ({"op": None}, error(invalid.format("op", "invalid type: null, expected a string"))),
            ({"op": "size", "width": "500"}, error(invalid.format("width", "invalid type: a string, expected a number"))),
            ({"op": "unknown", "height": True},
             error(invalid.format("height", "invalid type: a boolean, expected a number"))),
        ]:
            with self.subTest(args=args):
                self.assertEqual(self.call("main", "orvek_window_ctl", args), outcome)
        time.sleep(0.5)  # nothing that failed has touched the window
        self.assertFalse(main.is_maximized() or main.is_fullscreen())
        self.assertEqual(main.size(), (1280, 800))

        self.driver.send("main", "orvek_window_ctl", {"op": "close"})
        self.assertEqual(self.program.wait(10), 0)

    def test_open_window_and_what_further_windows_may_do(self):
        self.server.page(HOST, "/vantry", driven_page("vantry"))
        self.server.page(HOST, "/elsewhere", driven_page("elsewhere"))
        vantry = self.open_further("main", {"url": "https://APP.ORVEK.IR/vantry", "label": "orvek-vantry-x",
                                            "title": "Vantry", "width": 300, "height": 200}, "Vantry")
        seen = self.server.wait_report(labelled("vantry"), timeout=20)
        self.assertEqual(seen["href"], "https://app.orvek.ir/vantry")
        self.assertEqual(seen["panelUrl"], START)
        self.assertNotIn("bootLang", seen)  # undefined in the page
        self.assertTrue(seen["desktop"])
        vantry.wait_for_size(480, 360)
        vantry.wait_for(lambda w: w.is_active())

        # A further window whose label the capability admits calls commands; it has no
        # minimum size, so its own "size" clamps to the command's smaller limits.
        self.assertEqual(self.window_ctl("vantry", "size", width=100, height=10), ok())
        vantry.wait_for_size(320, 240)
        vantry.wait_for(centred)
        self.assertEqual(self.call("vantry", "tts_stop"), ok())

        # The same label again: the open window comes to the front, nothing new opens,
        # and its page stays where it is.
        self.assertEqual(self.window_ctl("main", "front"), ok())
        self.main.wait_for(lambda w: w.is_active())
        self.assertEqual(self.call("main", "orvek_open_window", {
            "url": "https://app.orvek.ir/elsewhere", "label": "orvek-vantry-x", "title": "Other",
            "width": 900, "height": 900}), ok())
        vantry.wait_for(lambda w: w.is_active())
        # Label "main" brings the main window to the front, without navigation.
        self.assertEqual(self.call("main", "orvek_open_window", {"url": "https://app.orvek.ir/elsewhere",
                                                                 "label": "main"}), ok())
        self.main.wait_for(lambda w: w.is_active())
        time.sleep(1)
        self.assertEqual(len(self.desktop.windows(pid=self.program.pid)), 2)
        self.assertEqual(self.server.requests(lambda r: r.path == "/elsewhere"), [])
        self.assertEqual(vantry.size(), (320, 240))

        invalid = "invalid args `{}` for command `orvek_open_window`: {}"
        for args, outcome in [
            ({"url": "http://app.orvek.ir/vantry"}, error("orvek_open_window: foreign host refused")),
            ({"url": "https://id.orvek.ir/vantry"}, error("orvek_open_window: foreign host refused")),
            ({"url": "https://sub.app.orvek.ir/vantry"}, error("orvek_open_window: foreign host refused")),
            ({"url": "/vantry"}, error("orvek_open_window: bad address")),
            ({"url": "app.orvek.ir/vantry"}, error("orvek_open_window: bad address")),
            ({"url": "https://"}, error("orvek_open_window: bad address")),
            ({}, error(invalid.format("url", "command orvek_open_window missing required key url"))),
            ({"url": "https://app.orvek.ir/vantry", "label": 5},
             error(invalid.format("label", "invalid type: a number, expected a string"))),
            ({"url": "/vantry", "title": []}, error(invalid.format("title", "invalid type: an array, expected a string"))),
        ]:
            with self.subTest(args=args):
                self.assertEqual(self.call("main", "orvek_open_window", args), outcome)
        time.sleep(0.5)
        self.assertEqual(len(self.desktop.windows(pid=self.program.pid)), 2)

        # The default label "orvek-game" opens a window that can call nothing at all.
        game_calls = [["tts_stop", {}], ["orvek_window_ctl", {"op": "size"}],
                      ["orvek_open_window", {"url": "https://app.orvek.ir/vantry"}], ["orvek_gate_show", {}]]
        listen = ("window.__ORVEK__.listen('orvek://update-progress', function () {})"
                  ".then(function () { return {ok: null}; }, function (e) { return {error: String(e)}; })")
        self.server.page(HOST, "/game", calls_page("game", game_calls, then=f"report({{label: 'game listen', "
                                                                               f"outcome: await {listen}}});"))
        game = self.open_further("main", {"url": "https://app.orvek.ir/game", "width": 640, "height": 480},
                                 MAKER_TITLE)
        game.wait_for_size(640, 480)
        reported = self.server.wait_report(labelled("game"), timeout=20)
        self.assertEqual(reported["outcomes"],
                         [[name, error(f"Command {name} not allowed by ACL")] for name, _ in game_calls])
        self.assertEqual(reported["panelUrl"], START)
        self.assertNotIn("bootLang", reported)
        self.assertEqual(self.server.wait_report(labelled("game listen"), timeout=20)["outcome"],
                         error("Command core:event|listen not allowed by ACL"))
        # An empty title is kept as given.
        self.server.page(HOST, "/untitled", page("report({label: 'untitled'});"))
        self.assertEqual(self.call("main", "orvek_open_window", {"url": "https://app.orvek.ir/untitled",
                                                                 "label": "private-", "title": ""}), ok())
        self.server.wait_report(labelled("untitled"), timeout=20)
        # GTK sets no name property at all for an empty title.
        untitled = wait_until(lambda: [w for w in self.desktop.windows(pid=self.program.pid) if w.title() is None],
                              20, message="a window with an empty title")[0]
        untitled.close()

        # "close" from a further window closes it alone; closing the main window while a
        # further window is open does not end the program.
        self.driver.send("vantry", "orvek_window_ctl", {"op": "close"})
        wait_until(lambda: not vantry.exists(), 10, message="the vantry window to close")
        self.driver.send("main", "orvek_window_ctl", {"op": "close"})
        wait_until(lambda: not self.main.exists(), 10, message="the main window to close")
        time.sleep(1)
        self.assertTrue(self.program.running())
        self.assertTrue(game.exists())
        game.close()
        self.assertEqual(self.program.wait(10), 0)

    def test_no_page_makes_a_second_main_window(self):
        # A page that reports whether it passes the main window's caller checks.
        checks = [["orvek_app_ready", {}], ["orvek_gate_show", {}], ["orvek_signin_state", {}]]
        self.server.page(HOST, "/claimed", calls_page("claimed", checks))
        self.server.page(HOST, "/vantry", driven_page("vantry"))
        self.open_further("main", {"url": "https://app.orvek.ir/vantry", "label": "orvek-vantry-m",
                                   "title": "Vantry"}, "Vantry")
        self.server.wait_report(labelled("vantry"), timeout=20)
        self.driver.send("main", "orvek_window_ctl", {"op": "close"})
        wait_until(lambda: not self.main.exists(), 10, message="the main window to close")

        for label in ("main", "m.a.i.n"):
            with self.subTest(label=label):
                self.assertEqual(self.call("vantry", "orvek_open_window", {"url": "https://app.orvek.ir/claimed",
                                                                           "label": label}),
                                 error("orvek_open_window: reserved label"))
        time.sleep(1.5)
        self.assertEqual(len(self.desktop.windows(pid=self.program.pid)), 1)
        self.assertEqual(self.server.requests(lambda r: r.path == "/claimed"), [])
        self.assertEqual(self.call("vantry", "orvek_app_ready"), error("ready: not the application's own page"))
        # Other labels still open windows, and those fail the main checks.
        self.assertEqual(self.call("vantry", "orvek_open_window", {"url": "https://app.orvek.ir/claimed",
                                                                   "label": "private-main"}), ok())
        claimed = self.server.wait_report(labelled("claimed"), timeout=20)
        self.assertEqual([outcome for _, outcome in claimed["outcomes"]],
                         [error("ready: not the application's own page"),
                          error("gate: not the application's own page"), error("no")])


if __name__ == "__main__":
    unittest.main(verbosity=2)
