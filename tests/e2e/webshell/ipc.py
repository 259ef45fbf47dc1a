"""The script bridge end to end: every call answered exactly once under load, by
synchronous and asynchronous handlers, failing tasks included; bad and huge requests;
a worker reading the page's address; the local asset page."""
import os
import re
import unittest

from ovtest import DesktopSession, PanelServer
from webshell_pages import page

EXAMPLE = os.environ["EXAMPLE"]

LOAD = page("""
  const total = 10000, batch = 500;
  let answers = 0, resolved = 0;
  const seen = new Set(), failures = {};
  for (let start = 0; start < total; start += batch) {
    const calls = [];
    for (let i = start; i < start + batch; i++) {
      const kind = i % 5;
      const call = kind === 0 ? api().invoke('ex_echo', {i})
                 : kind === 1 ? api().invoke('ex_async', {i})
                 : kind === 2 ? api().invoke('ex_blocking', {i}).then((v) => v.echo)
                 : kind === 3 ? api().invoke('ex_async', {i, fail: 'throw'})
                 : api().invoke('ex_twice', {i}).then(() => ({i}));
      calls.push(call.then((v) => { answers++; resolved++; seen.add(v.i); },
                           (e) => { answers++; failures[e] = (failures[e] || 0) + 1; }));
    }
    await Promise.all(calls);
  }
  await report({kind: 'load', answers, resolved, distinct: seen.size, failures,
                drop: await settle(api().invoke('ex_drop'))});
""")

BAD = page("""
  const out = {};
  const big = 64 * 1024 * 1024;
  const rawCalls = ['not json', 42, {}, [], [null, 'ex_echo', '{}', false], 'x'.repeat(big)];
  out.raw = [];
  for (const m of rawCalls) out.raw.push(await settle(raw(m), 1000));
  out.bytes = await settle(api().invoke('ex_echo', new Uint8Array(big)), 60000);
  out.view = await settle(api().invoke('ex_echo', new Uint8Array(new ArrayBuffer(16), 4, 8)));
  out.big_json = await settle(api().invoke('ex_empty', {s: 'x'.repeat(big)}), 60000);
  const cyclic = {}; cyclic.self = cyclic;
  out.cyclic = await settle(api().invoke('ex_echo', cyclic));
  out.odd_args = await settle(api().invoke('ex_echo', 'just a string'));
  out.unicode = await settle(api().invoke('ex_echo', {s: '\\u0644\\ud83d\\ude00'}));
  out.after = await settle(api().invoke('ex_echo', {still: 'alive'}));
  out.worker_url = await settle(api().invoke('ex_worker_url'));
  out.href = location.href;
  await report(out);
""")


class Bridge(unittest.TestCase):
    def test_ten_thousand_mixed_calls_answered_once_each(self):
        with PanelServer() as server, DesktopSession() as desktop:
            server.page("app.shell.test", "/", LOAD)
            with desktop.start([EXAMPLE, server.url("app.shell.test")]) as program:
                result = server.wait_report(lambda r: r.get("kind") == "load", timeout=90)
                self.assertEqual(result["answers"], 10000)
                self.assertEqual(result["resolved"], 8000)
                self.assertEqual(result["distinct"], 8000)  # no answer arrived twice or crossed calls
                self.assertEqual(result["failures"], {"Command ex_async ended without an answer": 2000})
                self.assertEqual(result["drop"], {"err": "Command ex_drop ended without an answer"})
                twice = re.findall(r"^twice (\d) (\d)$", program.stdout(), re.M)
                self.assertEqual(len(twice), 2000)
                self.assertEqual(set(twice), {("1", "0")})  # the second answer was refused
                self.assertTrue(program.running())

    def test_bad_and_huge_requests(self):
        with PanelServer() as server, DesktopSession() as desktop:
            server.page("app.shell.test", "/", BAD)
            with desktop.start([EXAMPLE, server.url("app.shell.test")]) as program:
                out = server.wait_report(timeout=110)
                self.assertEqual(out["raw"], [{"pending": True}] * 6)
                self.assertEqual(out["bytes"], {"ok": {"bytes": 64 * 1024 * 1024}})
                self.assertEqual(out["view"], {"ok": {"bytes": 8}})
                self.assertEqual(out["big_json"], {"ok": None})
                self.assertIn("err", out["cyclic"])
                self.assertEqual(out["odd_args"], {"ok": "just a string"})
                self.assertEqual(out["unicode"], {"ok": {"s": "\u0644\U0001F600"}})
                self.assertEqual(out["after"], {"ok": {"still": "alive"}})
                self.assertEqual(out["worker_url"], {"ok": out["href"]})
                self.assertEqual(program.stderr().count("lacks this run's invoke key"), 6)
                self.assertTrue(program.running())

    def test_local_asset_page_is_served_and_counts_as_local(self):
        with PanelServer() as server, DesktopSession() as desktop:
            with desktop.start([EXAMPLE, "index.html"]):
                out = server.wait_report(lambda r: r.get("kind") == "local", timeout=30)
                self.assertEqual(out["href"], "example://localhost/index.html")
                self.assertEqual(out["marker"], "the local asset page of the webshell example")  # decompressed
                self.assertEqual(out["echo"], {"from": "local"})


if __name__ == "__main__":
    unittest.main(verbosity=2)
