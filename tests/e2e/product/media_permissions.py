"""Geolocation and camera/microphone only for panel-host pages; every other request kind
is denied. A page tells a denial (code 1, NotAllowedError) from an allowed request that
fails for want of a location service. The session has a test camera and microphone, so
getUserMedia reaches the permission request (without a device WebKit refuses before it
asks)."""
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
    function (stream) {
      stream.getTracks().forEach(function (track) { track.stop(); });  // frees the device for the next page
      return 'stream';
    }, function (e) { return e.name; });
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


if __name__ == "__main__":
    unittest.main(verbosity=2)
