"""The access policy end to end: which windows and pages reach the handler, the init
script's place, the invoke key, frames, and events to listening windows only."""
import os
import re
import threading
import unittest

from ovtest import DesktopSession, PanelServer, Response
from webshell_pages import page

EXAMPLE = os.environ["EXAMPLE"]

# Every page of every window reports what its calls answered.
PROBE = page("""
  const label = new URLSearchParams(location.search).get('w');
  const out = {kind: 'probe', label, href: location.href, firstSeen};
  out.echo = await settle(api().invoke('ex_echo', {n: 1}));
  out.unknown = await settle(api().invoke('ex_unknown', {}));
  out.ungranted = await settle(api().invoke('ex_ungranted', {}));
  out.core_title = await settle(api().invoke('core:window|title'));
  out.listen = await settle(api().listen('ex://ping', () => {}).then((f) => typeof f));
  await report(out);
""")

# The primary window: admitted; opens the others, then frames and keys.
PRIMARY = page("""
  const out = {kind: 'primary', firstSeen};
  const windows = [
    ['admitted-http', 'http://app.shell.test/probe?w=admitted-http'],
    ['admitted-other', 'https://other.test/probe?w=admitted-other'],
    ['admitted-deep', 'https://deep.sub.shell.test/probe?w=admitted-deep'],
    ['admitted-bare', 'https://shell.test/probe?w=admitted-bare'],
    ['stranger', 'https://app.shell.test/probe?w=stranger'],
  ];
  out.opened = [];
  for (const [label, url] of windows) out.opened.push(await settle(api().invoke('ex_open_window', {label, url})));
  out.taken = await settle(api().invoke('ex_open_window', {label: 'stranger', url: 'https://app.shell.test/probe'}));
  out.global_writable = (() => { try { window.__EXAMPLE__ = 1; } catch (e) {} return window.__EXAMPLE__ !== 1; })();
  // Well-formed requests, but with a guessed key and with none.
  out.wrong_key = await settle(raw('0123456789abcdef0123456789abcdef' + 'j7:ex_mark' + JSON.stringify({mark: 'wrong-key'})), 1500);
  out.no_key = await settle(raw('j7:ex_mark' + JSON.stringify({mark: 'no-key'})), 1500);
  await report(out);
""", head="<iframe src='https://other.test/frame'></iframe><iframe src='/frame-same'></iframe>")

FRAME = """<!doctype html><script>
(async () => {
  const report = (d) => fetch('https://app.shell.test/__report', {method: 'POST', body: JSON.stringify(d)});
  const out = {kind: 'frame', href: location.href, order: typeof window.__EX_ORDER__, api: typeof window.__EXAMPLE__};
  try { out.parent_api = typeof window.parent.__EXAMPLE__; } catch (e) { out.parent_api = 'blocked'; }
  const post = (m) => Promise.race([window.webkit.messageHandlers.webshellIpc.postMessage(m).then(() => 'answered', () => 'answered'),
                                    new Promise((r) => setTimeout(() => r('pending'), 1500))]);
  out.raw = await post('j7:ex_mark' + JSON.stringify({mark: 'frame'}));
  out.guess = await post('00000000000000000000000000000000j7:ex_mark' + JSON.stringify({mark: 'frame'}));
  await report(out);
})();
</script>"""

EVENTS_PRIMARY = page("""
  const got = [];
  await api().listen('ex://ping', (e) => got.push(e.payload));
  for (const label of ['admitted-listener', 'admitted-quiet', 'stranger'])
    await api().invoke('ex_open_window', {label, url: 'https://app.shell.test/events-peer?w=' + label});
  await waitFor('/go');
  await api().invoke('ex_emit', {event: 'ex://ping', payload: {n: 7}});
  await api().invoke('ex_emit', {event: 'ex://other', payload: {n: 8}});
  await new Promise((r) => setTimeout(r, 1000));
  await report({kind: 'events', label: 'primary', got});
""")

EVENTS_PEER = page("""
  const label = new URLSearchParams(location.search).get('w');
  const got = [];
  let listened = 'no';
  if (label !== 'admitted-quiet') listened = await settle(api().listen('ex://ping', (e) => got.push(e.payload)).then((f) => typeof f));
  await report({kind: 'ready', label, listened});
  await waitFor('/go');
  await new Promise((r) => setTimeout(r, 1500));
  await report({kind: 'events', label, got});
""")


class Policy(unittest.TestCase):
    def test_windows_pages_names_keys_and_frames(self):
        with PanelServer(http_ports=(80,)) as server, DesktopSession() as desktop:
            for host in ("app.shell.test", "other.test", "deep.sub.shell.test", "shell.test"):
                server.page(host, "/probe", PROBE)
            server.page("app.shell.test", "/", PRIMARY)
            server.page("other.test", "/frame", FRAME)
            server.page("app.shell.test", "/frame-same", FRAME)
            with desktop.start([EXAMPLE, server.url("app.shell.test")]) as program:
                primary = server.wait_report(lambda r: r.get("kind") == "primary", timeout=30)
                probes = {}
                for label in ("admitted-http", "admitted-other", "admitted-deep", "admitted-bare", "stranger"):
                    probes[label] = server.wait_report(lambda r, l=label: r.get("label") == l, timeout=30)
                frames = [server.wait_report(lambda r, h=h: r.get("kind") == "frame" and h in r["href"], timeout=30)
                          for h in ("other.test", "app.shell.test/frame-same")]

                self.assertEqual(primary["firstSeen"], ["init"])  # before the page's first script
                self.assertEqual([o.get("ok") for o in primary["opened"]],
                                 ["admitted-http", "admitted-other", "admitted-deep", "admitted-bare", "stranger"])
                self.assertEqual(primary["taken"], {"err": 'a window with the label "stranger" already exists'})
                self.assertTrue(primary["global_writable"])
                self.assertEqual(primary["wrong_key"], {"pending": True})
                self.assertEqual(primary["no_key"], {"pending": True})

                admitted = probes["admitted-deep"]
                self.assertEqual(admitted["echo"], {"ok": {"n": 1}})
                self.assertEqual(admitted["unknown"], {"err": "Command ex_unknown not found"})
                self.assertEqual(admitted["ungranted"], {"err": "Command ex_ungranted not allowed by ACL"})
                self.assertEqual(admitted["core_title"], {"ok": "admitted-deep"})
                self.assertEqual(admitted["listen"], {"ok": "function"})
                for label in ("admitted-http", "admitted-other", "admitted-bare", "stranger"):
                    probe = probes[label]
                    self.assertEqual(probe["firstSeen"], ["init"], label)
                    for call, name in (("echo", "ex_echo"), ("unknown", "ex_unknown"), ("ungranted", "ex_ungranted"),
                                       ("core_title", "core:window|title"), ("listen", "core:event|listen")):
                        self.assertEqual(probe[call], {"err": f"Command {name} not allowed by ACL"}, (label, call))

                for frame in frames:
                    self.assertEqual(frame["order"], "undefined", frame)  # init script: top frame only
                    self.assertEqual(frame["api"], "undefined", frame)
                    self.assertEqual(frame["raw"], "pending", frame)
                    self.assertEqual(frame["guess"], "pending", frame)
                self.assertEqual(frames[0]["parent_api"], "blocked")

                stdout = program.stdout()
                self.assertNotIn("mark", stdout)  # no call without the key reached the handler
                stderr = program.stderr()
                self.assertEqual(stderr.count("lacks this run's invoke key"), 6, stderr)
                self.assertIsNone(re.search(r"[0-9a-f]{32}", stderr), stderr)  # neither key is named
                self.assertTrue(program.running())

    def test_events_reach_listening_windows_only(self):
        go = threading.Event()
        with PanelServer() as server, DesktopSession() as desktop:
            server.page("app.shell.test", "/", EVENTS_PRIMARY)
            server.page("app.shell.test", "/events-peer", EVENTS_PEER)
            server.route("app.shell.test", "/go", handler=lambda request: Response(200, "go" if go.is_set() else "wait", "text/plain"))
            with desktop.start([EXAMPLE, server.url("app.shell.test")]):
                ready = {label: server.wait_report(lambda r, l=label: r.get("kind") == "ready" and r["label"] == l, timeout=30)
                         for label in ("admitted-listener", "admitted-quiet", "stranger")}
                self.assertEqual(ready["admitted-listener"]["listened"], {"ok": "function"})
                self.assertEqual(ready["stranger"]["listened"], {"err": "Command core:event|listen not allowed by ACL"})
                go.set()
                got = {label: server.wait_report(lambda r, l=label: r.get("kind") == "events" and r["label"] == l, timeout=30)["got"]
                       for label in ("primary", "admitted-listener", "admitted-quiet", "stranger")}
                self.assertEqual(got["primary"], [{"n": 7}])
                self.assertEqual(got["admitted-listener"], [{"n": 7}])
                self.assertEqual(got["admitted-quiet"], [])
                self.assertEqual(got["stranger"], [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
