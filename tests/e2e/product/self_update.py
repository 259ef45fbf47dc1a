"""Self-update seen from the panel page of the real program: the three update commands
through the page bridge, progress events in every listening window, the private update
folder, signed stand-in installers and the exit after a start."""
import base64
import json
import os
import stat
import subprocess
import time
import unittest

from ovtest import DesktopSession, PanelServer, wait_until
from product_pages import PANEL_PATH, PROGRAM, Driver, driven_page, labelled

SIGNED_PROGRAM = os.environ["LUMASET_SIGNED"]  # trusts the key in UPDATE_KEY
UPDATE_KEY = os.environ["UPDATE_KEY"]
OWN_FOLDER = f"orvek-update-{os.geteuid()}"
OTHER_USER = 65534

# Each progress event that the page's window receives, in order, as JSON.stringify writes it.
LISTEN = """
  var seen = 0;
  await window.__ORVEK__.listen('orvek://update-progress', function (e) {
    report({label: 'event', who: who, n: ++seen, text: JSON.stringify(e.payload)});
  });
"""

# A stand-in installer (and xdg-open): records the file that ran, its arguments and where
# its streams go. An installer is started from the descriptor it was checked through, so
# the interpreter names the script by "/proc/self/fd/<n>"; that names the file itself.
RECORDER = r"""#!/usr/bin/python3
import json, os, sys
with open(os.environ["INSTALLER_LOG"], "a") as log:
    log.write(json.dumps({"file": os.path.realpath(sys.argv[0]), "args": sys.argv[1:],
                          "streams": [os.readlink(f"/proc/self/fd/{n}") for n in (0, 1, 2)]}) + "\n")
"""


def ok(value=None):
    return {"ok": value}


def error(text):
    return {"error": text}


def invalid(key, message):
    return error(f"invalid args `{key}` for command `orvek_update_begin`: {message}")


def progress(received, total, percent):
    return json.dumps({"received": received, "total": total, "percent": percent}, separators=(",", ":"))


class SelfUpdate(unittest.TestCase):
    def setUp(self):
        self.server = self.enterContext(PanelServer())
        self.driver = Driver(self.server)
        self.server.page("app.orvek.ir", PANEL_PATH, driven_page("main", LISTEN))
        self.server.page("app.orvek.ir", "/listener", driven_page("vantry", LISTEN))
        self.desktop = self.enterContext(DesktopSession())
        self.tmp = self.desktop.path("tmp")
        self.folder = os.path.join(self.tmp, OWN_FOLDER)
        self.bin = self.desktop.path("bin")
        self.log = self.desktop.path("installer.log")
        os.makedirs(self.tmp)
        os.makedirs(self.bin)
        self.write_recorder(os.path.join(self.bin, "xdg-open"))

    def start(self, program, listener=False):
        env = {"TMPDIR": self.tmp, "PATH": self.bin + ":/usr/bin:/bin", "INSTALLER_LOG": self.log}
        self.program = self.desktop.start([program], env=env)
        self.addCleanup(self.program.__exit__, None, None, None)
        self.server.wait_report(labelled("main"), timeout=20)
        if listener:
            self.assertEqual(self.call("orvek_open_window", {"url": "https://app.orvek.ir/listener",
                                                             "label": "orvek-vantry-listener"}), ok())
            self.server.wait_report(labelled("vantry"), timeout=20)
        self.events_seen = 0

    def call(self, cmd, args=None):
        return self.driver.call("main", cmd, args)

    def write_recorder(self, path):
        with open(path, "w") as f:
            f.write(RECORDER)
        os.chmod(path, stat.S_IRWXU)

    def sign(self, content, key=UPDATE_KEY):
        unsigned = self.desktop.path("to-sign")
        with open(unsigned, "wb") as f:
            f.write(content)
        signed = subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", key, "-in", unsigned],
                                check=True, capture_output=True).stdout
        return base64.b64encode(signed).decode()

    def upload(self, name, content, signature=None):
        """begin and one chunk; returns the answered path."""
        args = {"filename": name, "total": len(content)}
        if signature is not None:
            args["signature"] = signature
        begun = self.call("orvek_update_begin", args)
        self.assertIn("ok", begun)
        self.assertEqual(self.call("orvek_update_chunk", {"data": base64.b64encode(content).decode()}),
                         ok(len(content)))
        return begun["ok"]

    def events(self, who):
        seen = [r for r in self.server.reports() if isinstance(r, dict) and r.get("label") == "event"
                and r.get("who") == who]
        return [r["text"] for r in sorted(seen, key=lambda r: r["n"])]

    def new_events(self, count, windows=("main", "vantry")):
        """The next `count` events, the same in every listening window, and no more."""
        start = self.events_seen
        wait_until(lambda: all(len(self.events(w)) >= start + count for w in windows), timeout=10,
                   message=f"{count} more progress events")
        time.sleep(0.2)
        got = [self.events(w)[start:] for w in windows]
        for other in got[1:]:
            self.assertEqual(other, got[0])
        self.events_seen += count
        return got[0]

    def installer_runs(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return [json.loads(line) for line in f]

    def path(self, name):
        return os.path.join(self.folder, name)

    def test_begin_chunk_install_and_progress(self):
        self.start(SIGNED_PROGRAM, listener=True)
        self.assertEqual(self.call("orvek_update_chunk", {"data": "QUJD"}), error("no download in progress"))
        self.assertEqual(self.call("orvek_update_install"), error("no download in progress"))

        longest = "a" * 124 + ".deb"
        for args, outcome in [
            ({"filename": "C:\\Users\\me\\Downloads\\Setup.msi"}, ok(self.path("Setup.msi"))),
            ({"filename": "Setup 2.exe"}, ok(self.path("Setup2.exe"))),
            ({"filename": "..deb"}, error("unsupported installer kind")),
            ({"filename": longest}, ok(self.path(longest))),
            ({"filename": "a" + longest}, error("bad installer name")),
            ({"filename": "A.DEB", "total": None}, ok(self.path("A.DEB"))),
            ({}, invalid("filename", "command orvek_update_begin missing required key filename")),
            ({"filename": 7}, invalid("filename", "invalid type: a number, expected a string")),
            ({"filename": "x.deb", "total": -1},
             invalid("total", "invalid value: a negative number, expected a non-negative integer")),
            ({"filename": "x.deb", "total": 1.5},
             invalid("total", "invalid type: a fraction, expected a non-negative integer")),
            ({"filename": "x.deb", "total": "3"},
             invalid("total", "invalid type: a string, expected a non-negative integer")),
            ({"filename": "x.deb", "signature": 5},
             invalid("signature", "invalid type: a number, expected a string")),
        ]:
            with self.subTest(args=args):
                self.assertEqual(self.call("orvek_update_begin", args), outcome)
        self.assertEqual(sorted(os.listdir(self.folder)), sorted(["A.DEB", "Setup.msi", "Setup2.exe", longest]))
        self.assertEqual(stat.S_IMODE(os.stat(self.folder).st_mode), 0o700)
        self.assertEqual(stat.S_IMODE(os.stat(self.path("A.DEB")).st_mode), 0o600)
        # No total: every event says -1.
        self.assertEqual(self.call("orvek_update_chunk", {"data": "QQ=="}), ok(1))
        self.assertEqual(self.new_events(1), [progress(1, 0, -1)])

        # The percent of each chunk, one event per chunk in every listening window.
        for total, chunks in [(3, [("QQ", 1, 33), ("QQ==", 2, 67), ("QQ", 3, 100)]),
                              (8, [("QQ", 1, 13)]),
                              (4, [("QUJD", 3, 75), ("QUI=", 5, 100)])]:
            self.assertEqual(self.call("orvek_update_begin", {"filename": "p.deb", "total": total}),
                             ok(self.path("p.deb")))
            for data, received, percent in chunks:
                self.assertEqual(self.call("orvek_update_chunk", {"data": data}), ok(received))
            self.assertEqual(self.new_events(len(chunks)), [progress(r, total, p) for _, r, p in chunks])
        self.assertEqual(self.call("orvek_update_install"), error("size mismatch"))  # 5 of 4

        # The decoder's table, appended in order; a bad chunk changes nothing.
        self.assertEqual(self.call("orvek_update_begin", {"filename": "d.deb"}), ok(self.path("d.deb")))
        for data, received in [("QUJD", 3), ("QUI=", 5), ("QUI", 7), ("Q", 7), ("", 7), (" QU\r\nJD\t", 10),
                               ("QUI=QUJD", 12)]:
            self.assertEqual(self.call("orvek_update_chunk", {"data": data}), ok(received), data)
        self.assertEqual(self.call("orvek_update_chunk", {"data": "QUJ-"}), error("bad base64"))
        self.assertEqual(self.new_events(7), [progress(r, 0, -1) for r in (3, 5, 7, 7, 7, 10, 12)])
        with open(self.path("d.deb"), "rb") as f:
            self.assertEqual(f.read(), b"ABCABABABCAB")
        self.assertEqual(self.call("orvek_update_install"), error("installer signature missing"))

        # A begin while one is pending starts over and truncates the same name.
        self.assertEqual(self.call("orvek_update_begin", {"filename": "d.deb", "total": 2}), ok(self.path("d.deb")))
        self.assertEqual(os.path.getsize(self.path("d.deb")), 0)
        self.assertEqual(self.call("orvek_update_install"), error("incomplete download"))
        self.assertEqual(self.call("orvek_update_chunk", {"data": "QUI="}), ok(2))
        self.assertEqual(self.new_events(1), [progress(2, 2, 100)])

        # Complete to the byte, or nothing: a short download, and a file changed outside.
        self.assertEqual(self.call("orvek_update_begin", {"filename": "s.deb", "total": 5}), ok(self.path("s.deb")))
        self.assertEqual(self.call("orvek_update_chunk", {"data": "QUJD"}), ok(3))
        self.assertEqual(self.call("orvek_update_install"), error("size mismatch"))
        with open(self.path("s.deb"), "ab") as f:
            f.write(b"!")
        self.assertEqual(self.call("orvek_update_install"), error("incomplete download"))

        # Only the trusted key's signature over exactly this file lets anything start.
        content = b"#!/bin/sh\necho installed\n"
        other_key = self.desktop.path("other-key.pem")
        subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", other_key], check=True)
        changed = content[:-2] + b"!\n"
        genuine = self.sign(content)
        for name, body, signature in [("other.deb", content, self.sign(content, other_key)),
                                      ("changed.deb", changed, genuine),
                                      ("malformed.deb", content, "abc"),
                                      ("short.deb", content, genuine[:-4])]:
            with self.subTest(name=name):
                self.upload(name, body, signature)
                self.assertEqual(self.call("orvek_update_install"), error("installer signature invalid"))
        self.events_seen += 4

        # A signed ".exe" is run with its switches; here it cannot be executed at all.
        self.upload("setup.exe", content, genuine)
        self.assertEqual(self.call("orvek_update_install"), error("Failed to start installer: Permission denied"))
        time.sleep(1.5)
        self.assertTrue(self.program.running())
        self.assertEqual(self.call("orvek_update_chunk", {"data": ""}), ok(len(content)))
        self.assertEqual(self.installer_runs(), [])

    def test_the_update_folder_is_private(self):
        self.start(PROGRAM)  # the default build: it trusts no installer
        elsewhere = os.path.join(self.tmp, "elsewhere")
        os.makedirs(elsewhere)
        victim = os.path.join(self.tmp, "victim")
        with open(victim, "w") as f:
            f.write("precious")

        # Another user's folder in its place, then a link to a folder of ours.
        os.mkdir(self.folder)
        os.chown(self.folder, OTHER_USER, OTHER_USER)
        os.chmod(self.folder, 0o777)
        self.assertEqual(self.call("orvek_update_begin", {"filename": "x.deb"}), error("update folder is not private"))
        self.assertEqual(os.listdir(self.folder), [])
        self.assertEqual(stat.S_IMODE(os.stat(self.folder).st_mode), 0o777)
        os.rmdir(self.folder)
        os.symlink(elsewhere, self.folder)
        self.assertEqual(self.call("orvek_update_begin", {"filename": "x.deb"}), error("update folder is not private"))
        self.assertEqual(os.listdir(elsewhere), [])
        self.assertEqual(self.call("orvek_update_chunk", {"data": "QUJD"}), error("no download in progress"))

        # Made anew, or made private again when it is our own.
        os.remove(self.folder)
        self.assertEqual(self.call("orvek_update_begin", {"filename": "x.deb"}), ok(self.path("x.deb")))
        self.assertEqual(stat.S_IMODE(os.stat(self.folder).st_mode), 0o700)
        os.chmod(self.folder, 0o777)
        self.assertEqual(self.call("orvek_update_begin", {"filename": "x.deb"}), ok(self.path("x.deb")))
        self.assertEqual(stat.S_IMODE(os.stat(self.folder).st_mode), 0o700)

        # A link planted as the download file is never followed.
        os.symlink(victim, self.path("link.deb"))
        loop = error("Too many levels of symbolic links")
        self.assertEqual(self.call("orvek_update_begin", {"filename": "link.deb"}), loop)
        self.assertEqual(self.call("orvek_update_chunk", {"data": "QUJD"}), ok(3))  # still x.deb
        os.remove(self.path("x.deb"))
        os.symlink(victim, self.path("x.deb"))
        self.assertEqual(self.call("orvek_update_chunk", {"data": "QUJD"}), loop)
        self.assertEqual(self.call("orvek_update_install"), error("incomplete download"))
        with open(victim) as f:
            self.assertEqual(f.read(), "precious")

        # The folder handed to another user after begin: nothing more goes through it.
        self.upload("n.deb", b"package", self.sign(b"package"))
        os.chown(self.folder, OTHER_USER, OTHER_USER)
        self.assertEqual(self.call("orvek_update_chunk", {"data": "QUJD"}), error("update folder is not private"))
        self.assertEqual(self.call("orvek_update_install"), error("update folder is not private"))
        os.chown(self.folder, os.geteuid(), os.getegid())

        # TMPDIR's folder handed to another user, sticky: they could move ours aside.
        os.chown(self.tmp, OTHER_USER, OTHER_USER)
        os.chmod(self.tmp, 0o1777)
        for cmd, args in [("orvek_update_begin", {"filename": "y.deb"}), ("orvek_update_chunk", {"data": "QUJD"}),
                          ("orvek_update_install", None)]:
            self.assertEqual(self.call(cmd, args), error("update folder is not private"), cmd)
        self.assertNotIn("y.deb", os.listdir(self.folder))
        self.assertEqual(os.path.getsize(self.path("n.deb")), len(b"package"))
        os.chown(self.tmp, os.geteuid(), os.getegid())
        os.chmod(self.tmp, 0o755)
        # A default build starts no installer, however it is signed.
        self.assertEqual(self.call("orvek_update_install"), error("no trusted update key"))
        time.sleep(1.2)
        self.assertTrue(self.program.running())
        self.assertEqual(self.installer_runs(), [])

    def test_a_signed_appimage_runs_and_the_program_exits(self):
        self.start(SIGNED_PROGRAM)
        content = RECORDER.encode()
        path = self.upload("Orvek.AppImage", content, self.sign(content))
        self.assertEqual(path, self.path("Orvek.AppImage"))
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)
        self.assertEqual(self.call("orvek_update_install"), ok(path))
        answered = time.monotonic()
        # A second install inside the 0.9 s starts it a second time.
        self.assertEqual(self.call("orvek_update_install"), ok(path))
        self.assertEqual(self.program.wait(10), 0)
        self.assertGreater(time.monotonic() - answered, 0.6)
        self.assertLess(time.monotonic() - answered, 3)
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o755)
        wait_until(lambda: len(self.installer_runs()) == 2, timeout=5, message="two installer runs")
        for run in self.installer_runs():
            self.assertEqual(run, {"file": path, "args": [], "streams": ["/dev/null"] * 3})
        self.assertTrue(os.path.exists(path))  # no download is ever deleted

    def test_a_signed_exe_gets_its_switches(self):
        self.start(SIGNED_PROGRAM)
        content = RECORDER.encode()
        path = self.upload("Setup.EXE", content, self.sign(content))
        os.chmod(path, 0o755)  # as on a system that can run it; the program leaves it 0600
        self.assertEqual(self.call("orvek_update_install"), ok(path))
        self.assertEqual(self.program.wait(10), 0)
        wait_until(lambda: self.installer_runs(), timeout=5, message="installer run")
        self.assertEqual(self.installer_runs(), [{"file": path, "args": ["/S", "/UPDATE", "/R"],
                                                  "streams": ["/dev/null"] * 3}])

    def test_a_signed_package_goes_to_xdg_open(self):
        self.start(SIGNED_PROGRAM)
        path = self.upload("orvek_1.0.1_amd64.deb", b"!<arch>\n", self.sign(b"!<arch>\n"))
        self.assertEqual(self.call("orvek_update_install"), ok(path))
        self.assertEqual(self.program.wait(10), 0)
        wait_until(lambda: self.installer_runs(), timeout=5, message="xdg-open run")
        self.assertEqual(self.installer_runs(), [{"file": os.path.join(self.bin, "xdg-open"), "args": [path],
                                                  "streams": ["/dev/null"] * 3}])


if __name__ == "__main__":
    unittest.main(verbosity=2)
