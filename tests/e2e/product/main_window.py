"""The product binary opens its main window on the panel: title, size, start address,
boot language and the web process's environment."""
import time
import unittest

from ovtest import DesktopSession, PanelServer
from product_pages import PANEL_PATH, PROGRAM, START, labelled, reporting_page

PERSIAN_TITLE = "\u0644\u0648\u0645\u0627\u0633\u062a"
LOCALE_VARS = {"LANGUAGE": None, "LC_ALL": None, "LC_MESSAGES": None, "LANG": None}


class MainWindow(unittest.TestCase):
    def setUp(self):
        self.server = self.enterContext(PanelServer(http_ports=(80,)))
        for path in (PANEL_PATH, "/app/x", "/app/other"):
            self.server.page("app.orvek.ir", path, reporting_page("panel"))
        self.desktop = self.enterContext(DesktopSession())

    def start(self, args=(), env=None):
        program = self.desktop.start([PROGRAM, *args], env=dict(LOCALE_VARS, **(env or {})))
        self.addCleanup(program.__exit__, None, None, None)
        return program

    def test_opens_maximized_on_the_panel_and_keeps_its_sizes(self):
        program = self.start(env={"LANG": "de_DE.UTF-8"})
        seen = self.server.wait_report(labelled("panel"), timeout=20)
        self.assertEqual(seen["href"], START)
        self.assertEqual(seen["panelUrl"], START)
        self.assertEqual(seen["bootLang"], "de")
        window = self.desktop.wait_for_window(pid=program.pid)
        self.assertEqual(window.title(), "Lumaset")
        window.wait_for(lambda w: w.is_maximized())
        self.assertGreater(window.size()[0], 1280)
        window.unmaximize()
        window.wait_for_size(1280, 800)
        window.resize(100, 100)
        window.wait_for_size(480, 360)
        window.close()
        self.assertEqual(program.wait(10), 0)

    def test_persian_title_and_boot_language(self):
        program = self.start(env={"LANG": "fa_IR.UTF-8"})
        self.assertEqual(self.server.wait_report(labelled("panel"), timeout=20)["bootLang"], "fa")
        self.assertEqual(self.desktop.wait_for_window(pid=program.pid).title(), PERSIAN_TITLE)

    def test_empty_boot_language_when_no_two_letter_locale(self):
        self.start(env={"LC_ALL": "", "LANG": "ckb_IQ"})
        self.assertEqual(self.server.wait_report(labelled("panel"), timeout=20)["bootLang"], "")

    def test_first_argument_on_the_panel_host_is_the_start_address(self):
        address = "https://app.orvek.ir/app/x?y=1"
        self.start([address])
        seen = self.server.wait_report(labelled("panel"), timeout=20)
        self.assertEqual((seen["href"], seen["panelUrl"]), (address, address))

    def test_other_first_arguments_are_ignored(self):
        for argument in ("http://app.orvek.ir/app/x", "https://id.orvek.ir/app/x", "https://sub.app.orvek.ir/app/x"):
            with self.subTest(argument=argument):
                before = len(self.server.reports())
                program = self.start([argument])
                seen = self.server.wait_report(lambda r: len(self.server.reports()) > before, timeout=20)
                seen = self.server.reports()[before]
                self.assertEqual((seen["href"], seen["panelUrl"]), (START, START))
                program.terminate()

    def test_capital_scheme_opens_the_stub_page(self):
        program = self.start(["HTTPS://APP.ORVEK.IR/app/x"])
        window = self.desktop.wait_for_window(pid=program.pid, timeout=20)
        window.wait_for(lambda w: w.is_maximized())
        time.sleep(2)
        self.assertEqual(self.server.requests(), [])  # nothing remote was loaded
        self.assertTrue(program.running())

    def test_web_process_gets_the_webkit_switches(self):
        program = self.start()
        self.server.wait_report(labelled("panel"), timeout=20)
        environ = program.wait_for_descendant("WebKitWebProcess").environ()
        self.assertEqual(environ.get("WEBKIT_DISABLE_DMABUF_RENDERER"), "1")
        self.assertEqual(environ.get("WEBKIT_DISABLE_COMPOSITING_MODE"), "1")

    def test_webkit_switches_set_before_are_kept(self):
        program = self.start(env={"WEBKIT_DISABLE_DMABUF_RENDERER": "", "WEBKIT_DISABLE_COMPOSITING_MODE": "0"})
        self.server.wait_report(labelled("panel"), timeout=20)
        environ = program.wait_for_descendant("WebKitWebProcess").environ()
        self.assertEqual(environ.get("WEBKIT_DISABLE_DMABUF_RENDERER"), "")
        self.assertEqual(environ.get("WEBKIT_DISABLE_COMPOSITING_MODE"), "0")


class FatalPaths(unittest.TestCase):
    def test_without_a_display_it_stops_with_a_message(self):
        with DesktopSession(window_manager=False) as desktop:
            program = desktop.start([PROGRAM], env={"DISPLAY": None, "WAYLAND_DISPLAY": None})
            with program:
                status = program.wait(20)
                self.assertNotEqual(status, 0)
                self.assertIn("display", program.stderr())


if __name__ == "__main__":
    unittest.main(verbosity=2)
