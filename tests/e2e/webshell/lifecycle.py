"""How the loop ends: with 0 when the last window closes (not before), with a requested
code, and posting after the end reports failure."""
import os
import unittest

from ovtest import DesktopSession, PanelServer
from webshell_pages import page

EXAMPLE = os.environ["EXAMPLE"]

READY = page("""
  const label = new URLSearchParams(location.search).get('w') || 'primary';
  if (label === 'primary' && location.search.includes('second'))
    await api().invoke('ex_open_window', {label: 'admitted-second', url: 'https://app.shell.test/?w=admitted-second'});
  await report({kind: 'ready', label});
  if (location.search.includes('exit3')) await api().invoke('ex_exit', {code: 3});
""")

LOOP_GONE = "the event loop is gone"


class Lifecycle(unittest.TestCase):
    def run_until_ready(self, query, labels):
        server = self.enterContext(PanelServer())
        desktop = self.enterContext(DesktopSession())
        server.page("app.shell.test", "/", READY)
        program = self.enterContext(desktop.start([EXAMPLE, server.url("app.shell.test") + query]))
        for label in labels:
            server.wait_report(lambda r, l=label: r.get("label") == l, timeout=30)
        return desktop, program

    def assert_posting_failed_after_the_loop(self, program):
        stderr = program.stderr()
        self.assertIn(f"post after the loop: {LOOP_GONE}", stderr)
        self.assertIn(f"post_and_wait after the loop: {LOOP_GONE}", stderr)

    def test_closing_the_last_window_ends_with_zero(self):
        desktop, program = self.run_until_ready("?second", ["primary", "admitted-second"])
        windows = desktop.wait_for_windows(pid=program.pid, count=2)
        windows[0].close()
        windows[0].wait_for(lambda w: not w.exists())
        self.assertTrue(program.running())  # one window left
        windows[1].close()
        self.assertEqual(program.wait(15), 0)
        self.assert_posting_failed_after_the_loop(program)

    def test_requested_exit_code(self):
        _, program = self.run_until_ready("?exit3", ["primary"])
        self.assertEqual(program.wait(15), 3)
        self.assert_posting_failed_after_the_loop(program)


if __name__ == "__main__":
    unittest.main(verbosity=2)
