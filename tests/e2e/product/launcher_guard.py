"""The launcher guard in WebKit: a window that lands on the launcher is sent back to its
start address, at most three times within 15 s (twice, counted in the address, when session
storage cannot be used)."""
import json
import time
import unittest

from ovtest import DesktopSession, PanelServer
from ovtest.server import Response
from product_pages import PANEL_PATH, PROGRAM, START, labelled, page, reporting_page

# The start page walks through one scenario: `steps` is a list of addresses to visit, one
# per load of the start page; the step counter lives in the window's session storage.
SCENARIO = """
(async function () {
  var steps = STEPS;
  var step = Number(sessionStorage.getItem('test.step') || '0');
  sessionStorage.setItem('test.step', String(step + 1));
  await report(Object.assign({label: 'start', step: step}, globals()));
  if (step < steps.length) location.href = steps[step];
})();
"""


def scenario_page(steps):
    return page(SCENARIO.replace("STEPS", json.dumps(steps)))


# A page that stays reports itself a little later, so a bounce (made at document start)
# leaves no report behind.
STAYED = page("setTimeout(function () { report(Object.assign({label: 'stayed'}, globals())); }, 700);")
ROOT = "https://app.orvek.ir/"


class LauncherGuard(unittest.TestCase):
    def setUp(self):
        self.server = self.enterContext(PanelServer())
        self.desktop = self.enterContext(DesktopSession())
        for path in ("/", "/home", "/app/lumaset/inner", "/app/other"):
            self.server.page("app.orvek.ir", path, STAYED)
        self.server.page("app.orvek.ir", "/frame", reporting_page("frame"))

    def run_scenario(self, steps, start_page=None):
        self.server.page("app.orvek.ir", PANEL_PATH, start_page or scenario_page(steps))
        program = self.desktop.start([PROGRAM])
        self.addCleanup(program.__exit__, None, None, None)
        return program

    def starts(self):
        return [r for r in self.server.reports() if r.get("label") == "start"]

    def test_bounces_three_times_then_stays(self):
        began_ms = time.time() * 1000
        self.run_scenario([ROOT, ROOT + "index.html", "https://app.orvek.ir/home", ROOT])
        stayed = self.server.wait_report(labelled("stayed"), timeout=30)
        starts = self.starts()
        self.assertEqual([s["step"] for s in starts], [0, 1, 2, 3])
        self.assertEqual([s["href"] for s in starts], [START] * 4)
        self.assertEqual([(s["bounce"] or {}).get("n") for s in starts], [None, 1, 2, 3])
        first = starts[1]["bounce"]
        self.assertEqual(set(first), {"n", "t"})
        self.assertTrue(began_ms <= first["t"] <= time.time() * 1000)
        self.assertEqual(stayed["href"], ROOT)
        self.assertEqual(stayed["bounce"]["n"], 3)
        self.assertTrue(stayed["desktop"])
        self.assertEqual(stayed["scopeTarget"], "function")

    def test_sign_in_parameters_are_left_alone(self):
        self.run_scenario([ROOT + "?auth=1&next=%2Fx"])
        self.assertEqual(self.server.wait_report(labelled("stayed"), timeout=30)["href"], ROOT + "?auth=1&next=%2Fx")

    def test_own_panel_page_is_left_alone(self):
        self.run_scenario(["https://app.orvek.ir/app/lumaset/inner"])
        stayed = self.server.wait_report(labelled("stayed"), timeout=30)
        self.assertEqual(stayed["href"], "https://app.orvek.ir/app/lumaset/inner")
        self.assertIsNone(stayed["bounce"])

    def test_a_panel_opened_from_the_root_is_sent_back(self):
        # The root with a sign-in parameter stays, then opens another panel: its referrer is
        # the launcher's entry page, so the guard sends it back.
        self.server.page("app.orvek.ir", "/", page("location.href = '/app/other';"))
        self.run_scenario([ROOT + "?next=1"])
        self.server.wait_report(lambda r: r.get("label") == "start" and r["step"] == 1, timeout=30)
        self.assertEqual(self.starts()[1]["bounce"]["n"], 1)
        self.assertEqual([r for r in self.server.reports() if r.get("label") == "stayed"], [])

    def test_without_session_storage_the_address_counts_to_two(self):
        # An opaque-origin (sandboxed) launcher page cannot use session storage.
        sandboxed = Response(body=STAYED.encode(), headers={"Content-Security-Policy": "sandbox allow-scripts"})
        self.server.route("app.orvek.ir", "/", handler=lambda request: sandboxed)
        self.run_scenario([ROOT, ROOT + "?ovb=1", ROOT + "?ovb=2"])
        stayed = self.server.wait_report(labelled("stayed"), timeout=30)
        self.assertEqual(stayed["href"], ROOT + "?ovb=2")
        self.assertEqual(stayed["bounce"], "unusable")
        self.assertEqual([s["href"] for s in self.starts()], [START, START + "&ovb=1", START + "&ovb=2"])

    def test_inner_frames_get_no_script(self):
        self.run_scenario([], start_page=page(
            "report(Object.assign({label: 'start'}, globals()));",
            head="") + "<iframe src='/frame'></iframe>")
        top = self.server.wait_report(labelled("start"), timeout=30)
        frame = self.server.wait_report(labelled("frame"), timeout=30)
        self.assertTrue(top["desktop"])
        self.assertEqual(top["panelUrl"], START)
        self.assertFalse(frame["top"])
        self.assertFalse(frame["desktop"])
        self.assertIsNone(frame.get("panelUrl"))
        self.assertEqual(frame["scopeTarget"], "undefined")


if __name__ == "__main__":
    unittest.main(verbosity=2)
