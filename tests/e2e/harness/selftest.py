"""The harness end to end: names and TLS trust in the namespace, the panel server and its
reports, WebKit under Xvfb with a window manager, window probes, the Secret Service, and a
teardown that leaves no process behind."""
import os
import time
import unittest
import urllib.error
import urllib.request

from ovtest import DesktopSession, PanelServer, Response, processes

BARE_WEBVIEW = os.environ["BARE_WEBVIEW"]

PAGE = """<!doctype html><meta charset="utf-8"><title>panel</title>
<script>
(async () => {
  const report = {ua: navigator.userAgent, href: location.href};
  try {
    report.other = await (await fetch("https://id.orvek.ir/hello")).text();
  } catch (e) { report.other = "failed: " + e; }
  try {
    report.echo = await window.webkit.messageHandlers.echo.postMessage({n: 7, s: "\u0644"});
  } catch (e) { report.echo = "failed: " + e; }
  await fetch("/__report", {method: "POST", body: JSON.stringify(report)});
})();
</script>"""


class HarnessSelfTest(unittest.TestCase):
    def test_page_window_and_keyring(self):
        with PanelServer(http_ports=(80,)) as server, DesktopSession(keyring=True) as desktop:
            server.page("app.orvek.ir", "/", PAGE)
            server.route("id.orvek.ir", "/hello", body="from id", content_type="text/plain",
                         headers={"Access-Control-Allow-Origin": "https://app.orvek.ir"})
            with desktop.start([BARE_WEBVIEW, "--echo", server.url("app.orvek.ir")]) as webview:
                report = server.wait_report(timeout=20)
                self.assertEqual(report["href"], "https://app.orvek.ir/")
                self.assertIn("AppleWebKit", report["ua"])
                self.assertEqual(report["other"], "from id")
                self.assertEqual(report["echo"], {"n": 7, "s": "\u0644"})
                self.assertTrue(server.requests(lambda r: r.host == "id.orvek.ir" and r.path == "/hello"))

                window = desktop.wait_for_window(pid=webview.pid)
                self.assertEqual(window.title(), "bare_webview")
                self.assertEqual(window.size(), (1280, 800))
                self.assertTrue(window.is_decorated(), window.frame_extents())
                self.assertFalse(window.is_maximized())
                window.maximize()
                window.wait_for(lambda w: w.is_maximized() and w.size()[0] > 1280)
                window.unmaximize()
                window.wait_for_size(1280, 800)

                web_process = webview.wait_for_descendant("WebKitWebProcess")
                self.assertEqual(web_process.environ().get("DISPLAY"), desktop.display)

                window.close()
                self.assertEqual(webview.wait(10), 0)

            desktop.run(["secret-tool", "store", "--label=selftest", "harness", "selftest"], input="s3cret")
            lookup = desktop.run(["secret-tool", "lookup", "harness", "selftest"])
            self.assertEqual(lookup.stdout, "s3cret")

    def test_panel_server_routes(self):
        def failing(request):
            raise RuntimeError("broken handler")
        with PanelServer(http_ports=(80,)) as server:
            server.page("app.orvek.ir", "/", "<p>panel</p>")
            server.route("app.orvek.ir", "/plain", body="plain only", scheme="http", content_type="text/plain")
            server.route(None, "/query", handler=lambda r: Response(body=r.query, content_type="text/plain"))
            server.route("app.orvek.ir", "/trickle", handler=lambda r: Response(body=iter([b"a", b"b", b"c"])))
            server.route("app.orvek.ir", "/broken", handler=failing)
            cases = [  # url, method, body, expected status, expected body
                ("https://app.orvek.ir/", "GET", None, 200, b"<p>panel</p>"),
                ("https://id.orvek.ir/", "GET", None, 404, None),
                ("http://app.orvek.ir/plain", "GET", None, 200, b"plain only"),
                ("https://app.orvek.ir/plain", "GET", None, 404, None),
                ("https://id.orvek.ir/query?a=1&b=", "GET", None, 200, b"a=1&b="),
                ("https://app.orvek.ir/trickle", "GET", None, 200, b"abc"),
                ("https://app.orvek.ir/broken", "GET", None, 500, None),
                ("https://id.orvek.ir/__report", "POST", b'{"k": [1, "two"]}', 204, b""),
                ("http://app.orvek.ir/__report", "POST", b"not json", 400, None),
            ]
            for url, method, body, status, expected in cases:
                with self.subTest(url=url, method=method):
                    got_status, got_body = _fetch(url, method, body)
                    self.assertEqual(got_status, status)
                    if expected is not None:
                        self.assertEqual(got_body, expected)
            self.assertEqual(server.reports(), [{"k": [1, "two"]}])
            self.assertEqual(len(server.errors), 2, server.errors)  # the broken handler, the bad report
            query = server.wait_request(lambda r: r.path == "/query")
            self.assertEqual((query.host, query.args, query.header("User-Agent")[:6]),
                             ("id.orvek.ir", {"a": ["1"], "b": [""]}, "Python"))

    def test_session_without_secret_service(self):
        with DesktopSession() as desktop:
            self.assertFalse(desktop.has_secret_service())
            started = time.monotonic()
            lookup = desktop.run(["secret-tool", "lookup", "harness", "selftest"], check=False)
            self.assertNotEqual(lookup.returncode, 0)
            self.assertLess(time.monotonic() - started, 5, "a missing Secret Service must fail fast")

    def test_nothing_left_running(self):
        with DesktopSession(keyring=True) as desktop:
            desktop.start(["sleep", "300"])  # never ended by the test itself
            desktop.run(["secret-tool", "lookup", "x", "y"], check=False)
        mine = {os.getpid(), 1}
        left = [p for p in processes() if p.pid not in mine]
        self.assertEqual(left, [], [p.cmdline for p in left])


def _fetch(url, method, body):
    request = urllib.request.Request(url, data=body, method=method)
    try:
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.status, answer.read()
    except urllib.error.HTTPError as error:
        return error.code, error.read()


if __name__ == "__main__":
    unittest.main(verbosity=2)
