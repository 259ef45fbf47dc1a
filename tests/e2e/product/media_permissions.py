"""Geolocation and camera/microphone only for panel-host pages; every other request kind
is denied. A page tells a denial (code 1, NotAllowedError) from an allowed request that
fails for want of a location service. The session has a test camera and microphone, so
getUserMedia reaches the permission request (without a device WebKit refuses before it
asks)."""
import os
import time
import unittest

from ovtest import DesktopSession, PanelServer
from product_pages import PANEL_PATH, PROGRAM, START, labelled, page

ASKING = """
function geolocation() {
  return new Promise(function (resolve) {
    navigator.geolocation.getCurrentPosition(function () { resolve('position'); },
      function (e) { resolve('code ' + e.code); }, {timeout: 8000});
  });
}
function media(constraints) {
  if (!navigator.mediaDevices) return Promise.resolve('no mediaDevices');
  return navigator.mediaDevices.getUserMedia(constraints).then(
    function (stream) {
      stream.getTracks().forEach(function (track) { track.stop(); });  // frees the device for the next page
      return 'stream';
    }, function (e) { return e.name; });
}
function notification() {
  if (!window.Notification) return Promise.resolve('no Notification');
  return Promise.resolve(Notification.requestPermission()).then(String, String);
}
function asked() {
  return Promise.all([geolocation(), media({video: true})]).then(function (seen) {
    return {geolocation: seen[0], camera: seen[1]};
  });
}
"""

PROBE = ASKING + """
(async function () {
  var seen = {label: LABEL, geolocation: await geolocation(), camera: await media({video: true}),
              microphone: await media({audio: true}), notification: await notification()};
  await report(seen);
  if (NEXT) location.href = NEXT;
})();
"""


def probe_page(label, next_address=""):
    return page(PROBE.replace("LABEL", repr(label)).replace("NEXT", repr(next_address)))


class MediaPermissions(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with PanelServer() as server, DesktopSession(capture_devices=True) as desktop:
            server.page("app.orvek.ir", PANEL_PATH, probe_page("panel", "https://id.orvek.ir/probe"))
            server.page("id.orvek.ir", "/probe", probe_page("second host", "https://localhost/probe"))
            server.page("localhost", "/probe", probe_page("elsewhere"))
            with desktop.start([PROGRAM]):
                cls.panel = server.wait_report(labelled("panel"), timeout=40)
                cls.others = [server.wait_report(labelled(label), timeout=40) for label in ("second host", "elsewhere")]

    def test_geolocation_only_on_the_panel_host(self):
        self.assertEqual(self.panel["geolocation"], "code 2")  # allowed; no location service here
        for other in self.others:
            self.assertEqual(other["geolocation"], "code 1", other["label"])  # denied

    def test_other_request_kinds_are_denied(self):
        for seen in [self.panel, *self.others]:
            self.assertEqual(seen["notification"], "denied", seen["label"])

    def test_camera_and_microphone_only_on_the_panel_host(self):
        for kind in ("camera", "microphone"):
            self.assertEqual(self.panel[kind], "stream", kind)
            for other in self.others:
                self.assertEqual(other[kind], "NotAllowedError", (kind, other["label"]))


# The old page's first request comes while the load of the panel host is held back (a
# document remembers its first answer, so it must not ask before).
PENDING_PROBE = ASKING + """
(async function () {
  var how = new URLSearchParams(location.search).get('how');
  await report({label: 'old page ready'});
  if (how === 'redirect') location.href = '/bounce';
  await new Promise(function (done) { setTimeout(done, how === 'program' ? 4000 : 1500); });
  var asked_at = Date.now();
  var seen = await asked();
  // A keep-alive request still goes out while a load is pending.
  fetch('https://app.orvek.ir/__report', {method: 'POST', keepalive: true, body: JSON.stringify(
    Object.assign({label: 'old page', asked_at: asked_at, href: location.href}, seen))});
})();
"""

SETTLED = ASKING + "asked().then(function (seen) { report(Object.assign({label: 'settled'}, seen)); });"
HOLD_SECONDS = 12


class PendingLoad(unittest.TestCase):
    """Requests are judged by the document committed in the main frame, not by the address
    of a load still in progress: a page off the panel host gets nothing while a load of the
    panel host is held back, whether the program started that load (the sign-out
    watcher's reload) or the page did (its own address redirects to the panel host, and
    the web view's address follows the redirect at once)."""

    def test_a_page_off_the_panel_host_is_refused_while_the_panel_loads(self):
        for how in ("program", "redirect"):
            with self.subTest(how=how), PanelServer() as server, DesktopSession(capture_devices=True) as desktop:
                loads, held = [], {}

                def panel(request):
                    loads.append(request)
                    if len(loads) == 1:
                        return page(f"location.href = 'https://id.orvek.ir/pending?how={how}';")
                    held.setdefault("at", time.time())
                    time.sleep(HOLD_SECONDS)
                    held.setdefault("released", time.monotonic())
                    return page(SETTLED)

                server.route("app.orvek.ir", PANEL_PATH, handler=panel)
                server.route("id.orvek.ir", "/bounce", body="", status=302, headers={"Location": START})
                server.page("id.orvek.ir", "/pending", page(PENDING_PROBE))
                folder = desktop.path("signin")
                os.makedirs(folder, mode=0o700)
                with desktop.start([PROGRAM], env={"ORVEK_SIGNIN_DIR": folder}):
                    server.wait_report(labelled("old page ready"), timeout=40)
                    if how == "program":  # a sign-out elsewhere: the watcher reloads the start address
                        with open(os.path.join(folder, "signed-out-at"), "w") as f:
                            f.write(f"{int(time.time() * 1000)}\n")
                    settled = server.wait_report(labelled("settled"), timeout=HOLD_SECONDS + 30)
                    old = [r for r in server.reports() if labelled("old page")(r)]
                    old_arrived = [r.time for r in server.requests(lambda r: r.path == "/__report")
                                   if r.json().get("label") == "old page"]

                self.assertEqual((settled["geolocation"], settled["camera"]), ("code 2", "stream"))
                # After a sign-out the old page may be gone before the reload; if it asked, it got nothing.
                if how != "program" or old:
                    self.assertEqual(len(old), 1, "the old page's answers")
                    self.assertGreater(old[0]["asked_at"], held["at"] * 1000, "asked before the held load began")
                    self.assertLess(old_arrived[0], held["released"], "answered after the held load ended")
                    self.assertEqual(old[0]["geolocation"], "code 1")
                    # WebKit itself turns a camera request down with a TypeError while a main-frame load is pending.
                    self.assertIn(old[0]["camera"], ("NotAllowedError", "TypeError"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
