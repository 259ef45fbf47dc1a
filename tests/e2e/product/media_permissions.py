"""Geolocation and camera/microphone only for panel-host pages; every other request kind
is denied. A page tells a denial (code 1, NotAllowedError) from an allowed request that
fails for want of a device or a location service."""
import unittest

from ovtest import DesktopSession, PanelServer
from product_pages import PANEL_PATH, PROGRAM, labelled, page

PROBE = """
function geolocation() {
  return new Promise(function (resolve) {
    navigator.geolocation.getCurrentPosition(function () { resolve('position'); },
      function (e) { resolve('code ' + e.code); }, {timeout: 8000});
  });
}
function media(constraints) {
  if (!navigator.mediaDevices) return Promise.resolve('no mediaDevices');
  return navigator.mediaDevices.getUserMedia(constraints).then(
    function () { return 'stream'; }, function (e) { return e.name; });
}
function notification() {
  if (!window.Notification) return Promise.resolve('no Notification');
  return Promise.resolve(Notification.requestPermission()).then(String, String);
}
(async function () {
  var seen = {label: LABEL, geolocation: await geolocation(), camera: await media({video: true}),
              microphone: await media({audio: true}), notification: await notification()};
  await report(seen);
  if (NEXT) location.href = NEXT;
})();
"""


def probe_page(label, next_address=""):
    return page(PROBE.replace("LABEL", repr(label)).replace("NEXT", repr(next_address)))


NO_DEVICE = ("OverconstrainedError", "NotFoundError")


class MediaPermissions(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with PanelServer() as server, DesktopSession() as desktop:
            server.page("app.orvek.ir", PANEL_PATH, probe_page("panel", "https://id.orvek.ir/probe"))
            server.page("id.orvek.ir", "/probe", probe_page("second host"))
            with desktop.start([PROGRAM]):
                cls.panel = server.wait_report(labelled("panel"), timeout=40)
                cls.other = server.wait_report(labelled("second host"), timeout=40)

    def test_geolocation_only_on_the_panel_host(self):
        self.assertEqual(self.panel["geolocation"], "code 2")  # allowed; no location service here
        self.assertEqual(self.other["geolocation"], "code 1")  # denied

    def test_other_request_kinds_are_denied(self):
        self.assertEqual(self.panel["notification"], "denied")
        self.assertEqual(self.other["notification"], "denied")

    def test_camera_and_microphone_only_on_the_panel_host(self):
        for kind in ("camera", "microphone"):
            if self.panel[kind] in NO_DEVICE and self.other[kind] in NO_DEVICE:
                self.skipTest("no capture device: WebKit refuses before it asks for permission")
            self.assertNotEqual(self.panel[kind], "NotAllowedError", kind)
            self.assertEqual(self.other[kind], "NotAllowedError", kind)


if __name__ == "__main__":
    unittest.main(verbosity=2)
