"""The dispatcher and the access policy, seen from pages of the real program."""
import os
import time
import unittest

from ovtest import DesktopSession, PanelServer
from ovtest.program import processes
from product_pages import PANEL_PATH, PROGRAM, START, calls_page, labelled, reporting_page

PANEL_CALLS = [
    ["orvek_gate_open", {}], ["orvek_gate_show", {}], ["orvek_app_ready", {}],
    ["mivo_devtools", {}], ["mivo_private_window", {}], ["mivo_set_options", {}],
    ["tts_sto", {}], ["TTS_STOP", {}], ["tts_stop ", {}],
    ["tts_speak", {}], ["tts_speak", {"text": 5}],
    ["tts_stop", {"whatever": [1, 2]}],
    ["orvek_open_app_window", {}],
    ["orvek_open_app_window", {"url": "app/other"}],
    ["orvek_open_app_window", {"url": "http://app.orvek.ir/app/other"}],
    ["orvek_open_app_window", {"url": "https://id.orvek.ir/app/other"}],
]
OTHER_HOST_CALLS = [["orvek_gate_open", {}], ["orvek_gate_show", {}], ["orvek_app_ready", {}], ["tts_stop", {}]]


def outcome_map(report):
    return [(name, outcome) for name, outcome in report["outcomes"]]


class Commands(unittest.TestCase):
    def test_panel_page_calls(self):
        with PanelServer(http_ports=(80,)) as server, DesktopSession() as desktop:
            server.page("app.orvek.ir", PANEL_PATH, calls_page(
                "panel", PANEL_CALLS, then="location.href = 'https://id.orvek.ir/second';"))
            server.page("id.orvek.ir", "/second", calls_page(
                "second host", OTHER_HOST_CALLS, then="location.href = 'https://a.b.c.orvek.ir/deep';"))
            server.page("a.b.c.orvek.ir", "/deep", calls_page(
                "deep", [["tts_stop", {}]], then="location.href = 'https://orvek.ir/bare';"))
            server.page("orvek.ir", "/bare", calls_page(
                "bare", [["tts_stop", {}]], then="location.href = 'http://app.orvek.ir/plain';"))
            server.page("app.orvek.ir", "/plain", calls_page("plain http", [["tts_stop", {}]]), scheme="http")
            with desktop.start([PROGRAM]) as program:
                panel = server.wait_report(labelled("panel"), timeout=20)
                self.assertEqual(panel["href"], START)
                self.assertEqual(outcome_map(panel), [
                    ("orvek_gate_open", {"ok": None}),
                    ("orvek_gate_show", {"ok": None}),
                    ("orvek_app_ready", {"ok": None}),
                    ("mivo_devtools", {"error": "Command mivo_devtools not found"}),
                    ("mivo_private_window", {"error": "Command mivo_private_window not found"}),
                    ("mivo_set_options", {"error": "Command mivo_set_options not found"}),
                    ("tts_sto", {"error": "Command tts_sto not allowed by ACL"}),
                    ("TTS_STOP", {"error": "Command TTS_STOP not allowed by ACL"}),
                    ("tts_stop ", {"error": "Command tts_stop  not allowed by ACL"}),
                    ("tts_speak", {"error": "invalid args `text` for command `tts_speak`: "
                                            "command tts_speak missing required key text"}),
                    ("tts_speak", {"error": "invalid args `text` for command `tts_speak`: "
                                            "invalid type: a number, expected a string"}),
                    ("tts_stop", {"ok": None}),
                    ("orvek_open_app_window", {"error": "invalid args `url` for command `orvek_open_app_window`: "
                                                        "command orvek_open_app_window missing required key url"}),
                    ("orvek_open_app_window", {"error": "bad address"}),
                    ("orvek_open_app_window", {"error": "foreign host refused"}),
                    ("orvek_open_app_window", {"error": "foreign host refused"}),
                ])
                second = server.wait_report(labelled("second host"), timeout=20)
                self.assertEqual(outcome_map(second), [
                    ("orvek_gate_open", {"error": "gate: not the application's own page"}),
                    ("orvek_gate_show", {"error": "gate: not the application's own page"}),
                    ("orvek_app_ready", {"error": "ready: not the application's own page"}),
                    ("tts_stop", {"ok": None}),
                ])
                self.assertEqual(outcome_map(server.wait_report(labelled("deep"), timeout=20)),
                                 [("tts_stop", {"ok": None})])
                self.assertEqual(outcome_map(server.wait_report(labelled("bare"), timeout=20)),
                                 [("tts_stop", {"error": "Command tts_stop not allowed by ACL"})])
                self.assertEqual(outcome_map(server.wait_report(labelled("plain http"), timeout=20)),
                                 [("tts_stop", {"error": "Command tts_stop not allowed by ACL"})])
                self.assertTrue(program.running())

    def test_open_app_window_starts_an_independent_copy(self):
        with PanelServer() as server, DesktopSession() as desktop:
            server.page("app.orvek.ir", PANEL_PATH, calls_page(
                "first", [["orvek_open_app_window", {"url": "https://APP.ORVEK.IR/app/other"}]]))
            server.page("app.orvek.ir", "/app/other", reporting_page("copy"))
            with desktop.start([PROGRAM]) as program:
                first = server.wait_report(labelled("first"), timeout=20)
                self.assertEqual(outcome_map(first), [("orvek_open_app_window", {"ok": None})])
                copy = server.wait_report(labelled("copy"), timeout=20)
                self.assertEqual(copy["href"], "https://app.orvek.ir/app/other")
                self.assertEqual(copy["panelUrl"], "https://app.orvek.ir/app/other")

                copies = [p for p in processes() if p.ppid == program.pid and p.cmdline[1:] ==
                          ["https://app.orvek.ir/app/other"]]
                self.assertEqual(len(copies), 1)
                copy_pid = copies[0].pid
                desktop.wait_for_windows(count=2, timeout=20)
                desktop.wait_for_window(pid=program.pid).close()
                self.assertEqual(program.wait(10), 0)
                time.sleep(1)
                self.assertTrue(os.path.exists(f"/proc/{copy_pid}"))
                self.assertTrue(desktop.wait_for_window(pid=copy_pid).exists())


if __name__ == "__main__":
    unittest.main(verbosity=2)
