"""Calls are judged by the document committed in the main frame: while a new load is
pending, the old page keeps running and calling, and the address being loaded must not
lend it the new page's grants (nor take the old page's away)."""
import os
import time
import unittest

from ovtest import DesktopSession, PanelServer, Response
from webshell_pages import page

EXAMPLE = os.environ["EXAMPLE"]

# The response head of the pages being loaded is held back this long, so that the old
# page's calls all happen while the load is pending.
HOLD_SECONDS = 8

# The old page starts a load of `to`, then calls from a promise callback and from timers.
LEAVING = page("""
  // While a load is pending WebKit holds back the old page's ordinary fetches; a
  // keep-alive request still goes out.
  const send = (data) => fetch('https://app.shell.test/__report', {method: 'POST', keepalive: true, body: JSON.stringify(data)});
  const to = new URLSearchParams(location.search).get('to');
  const out = {kind: 'leaving', href: location.href};
  out.before = await settle(api().invoke('ex_echo', {n: 'before'}));
  history.pushState({}, '', location.pathname + '/pushed' + location.search + '#same-document');
  out.pushed_url = await settle(api().invoke('ex_worker_url'));
  const during = [];
  const soon = Promise.resolve().then(() => settle(api().invoke('ex_echo', {n: 'microtask'})));
  if (new URLSearchParams(location.search).get('via') === 'shell') await api().invoke('ex_navigate', {url: to});
  else location.href = to;
  during.push(await soon);
  for (let i = 0; i < 4; i++) {
    await new Promise((r) => setTimeout(r, 500));
    during.push(await settle(api().invoke('ex_echo', {n: i})));
  }
  out.during = during;
  out.during_url = await settle(api().invoke('ex_worker_url'));
  out.still_here = location.href;
  await send(out);
""")

ARRIVED = page("""
  await report({kind: 'arrived', href: location.href, echo: await settle(api().invoke('ex_echo', {n: 'arrived'})),
                url: await settle(api().invoke('ex_worker_url'))});
""")


def held_page(request):
    time.sleep(HOLD_SECONDS)
    return Response(200, ARRIVED)


class CommittedAddress(unittest.TestCase):
    # (start page, page it loads, old page admitted, new page admitted); shell.test is
    # the same site as app.shell.test (the load stays in the web process), other.test is
    # another site (WebKit loads it in a new process).
    CASES = [
        ("https://shell.test/leaving", "https://app.shell.test/held", False, True),
        ("https://app.shell.test/leaving", "https://shell.test/held", True, False),
        ("https://other.test/leaving", "https://app.shell.test/held", False, True),
        ("https://app.shell.test/leaving", "https://other.test/held", True, False),
        # A load that the shell starts puts its address on the web view at once.
        ("https://app.shell.test/leaving", "https://other.test/held", True, False, "shell"),
    ]

    def test_old_page_judged_by_its_own_address_while_a_load_is_pending(self):
        for start, target, old_admitted, new_admitted, *via in self.CASES:
            query = f"?to={target}" + (f"&via={via[0]}" if via else "")
            with self.subTest(start=start, target=target, via=via), PanelServer() as server, DesktopSession() as desktop:
                for host in ("app.shell.test", "shell.test", "other.test"):
                    server.page(host, "/leaving", LEAVING)
                    server.page(host, "/leaving/pushed", LEAVING)
                    server.route(host, "/held", handler=held_page)
                with desktop.start([EXAMPLE, start + query]):
                    leaving = server.wait_report(lambda r: r.get("kind") == "leaving", timeout=30)
                    arrived = server.wait_report(lambda r: r.get("kind") == "arrived", timeout=30)

                self.assertEqual(leaving["still_here"], f"{start}/pushed{query}#same-document")
                refused = lambda name: {"err": f"Command {name} not allowed by ACL"}
                if old_admitted:
                    pushed = f"{start}/pushed{query}#same-document"
                    self.assertEqual(leaving["before"], {"ok": {"n": "before"}})
                    self.assertEqual(leaving["pushed_url"], {"ok": pushed})
                    self.assertEqual(leaving["during"], [{"ok": {"n": n}} for n in ("microtask", 0, 1, 2, 3)])
                    self.assertEqual(leaving["during_url"], {"ok": pushed})
                else:
                    self.assertEqual(leaving["before"], refused("ex_echo"))
                    self.assertEqual(leaving["pushed_url"], refused("ex_worker_url"))
                    self.assertEqual(leaving["during"], [refused("ex_echo")] * 5)
                    self.assertEqual(leaving["during_url"], refused("ex_worker_url"))

                self.assertEqual(arrived["href"], target)
                if new_admitted:
                    self.assertEqual(arrived["echo"], {"ok": {"n": "arrived"}})
                    self.assertEqual(arrived["url"], {"ok": target})
                else:
                    self.assertEqual(arrived["echo"], refused("ex_echo"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
