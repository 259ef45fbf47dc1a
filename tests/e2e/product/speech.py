"""Speech through spd-say, with a stand-in spd-say on PATH that records its arguments."""
import json
import os
import stat
import time
import unittest

from ovtest import DesktopSession, PanelServer, wait_until
from ovtest.program import processes
from product_pages import PANEL_PATH, PROGRAM, labelled, page

# Records each run as one JSON line of its arguments; a text of "slow" speaks for 3 s.
STAND_IN = r"""#!/usr/bin/python3
import json, os, sys, time
with open(os.environ["SPD_LOG"], "a") as log:
    log.write(json.dumps({"args": sys.argv[1:], "start": time.time()}) + "\n")
if sys.argv[-1] == "slow":
    time.sleep(3)
    with open(os.environ["SPD_LOG"], "a") as log:
        log.write(json.dumps({"done": True}) + "\n")
"""

# Talks the speech protocol to the bridge the way the panel does, and calls the commands
# directly where the test needs their answers.
PANEL = """
function message(data) { window.postMessage(data, '*'); }
function pong(timeout) {
  return new Promise(function (resolve) {
    var timer = setTimeout(function () { resolve(false); }, timeout);
    window.addEventListener('message', function (e) {
      if (e.data && e.data.type === 'orvek.tts.pong') { clearTimeout(timer); resolve(true); }
    });
  });
}
var commands = {
  async ping() { var got = pong(3000); message({type: 'orvek.tts.ping'}); return {pong: await got}; },
  async speak(fields) { message(Object.assign({type: 'orvek.tts.speak'}, fields)); return {}; },
  async stop() { message({type: 'orvek.tts.stop'}); return {}; },
  async invoke(cmd, args) {
    var t0 = performance.now(); var outcome = await call(cmd, args);
    return {outcome: outcome, ms: performance.now() - t0};
  },
  async many(count) {
    var failed = 0;
    for (var i = 0; i < count; i++) if ((await call('tts_speak', {text: 'quick ' + i})).error) failed++;
    return {failed: failed};
  },
  async frames() {
    ['https://id.orvek.ir/speaker', 'https://evil.example/speaker'].forEach(function (src) {
      var f = document.createElement('iframe'); f.src = src; document.body.appendChild(f);
    });
    return {};
  },
};
(async function () {
  for (var i = 0; i < STEPS.length; i++) {
    var step = STEPS[i];
    var result = await commands[step[0]].apply(null, step.slice(1));
    await report(Object.assign({label: 'step ' + i, step: step[0]}, result));
  }
  await report({label: 'done'});
})();
"""

FRAME_SPEAKER = page("parent.postMessage({type: 'orvek.tts.speak', text: 'from ' + location.host}, '*');"
                     "report({label: 'frame ' + location.host});")


class Speech(unittest.TestCase):
    def setUp(self):
        self.server = self.enterContext(PanelServer())
        self.desktop = self.enterContext(DesktopSession())
        self.log = self.desktop.path("spd-say.log")
        self.bin = self.desktop.path("speech-bin")
        os.makedirs(self.bin, exist_ok=True)
        for host in ("id.orvek.ir", "evil.example"):
            self.server.page(host, "/speaker", FRAME_SPEAKER)

    def run_panel(self, steps, with_speech=True):
        if with_speech:
            stand_in = os.path.join(self.bin, "spd-say")
            with open(stand_in, "w") as f:
                f.write(STAND_IN)
            os.chmod(stand_in, stat.S_IRWXU)
        self.server.page("app.orvek.ir", PANEL_PATH, page(PANEL.replace("STEPS", json.dumps(steps))))
        env = {"PATH": self.bin + ":/usr/bin:/bin", "SPD_LOG": self.log, "MARKER_DIR": self.desktop.path()}
        program = self.desktop.start([PROGRAM], env=env)
        self.addCleanup(program.__exit__, None, None, None)
        self.server.wait_report(labelled("done"), timeout=60)
        return program

    def runs(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return [json.loads(line) for line in f]

    def step(self, index):
        return self.server.wait_report(labelled(f"step {index}"), timeout=5)

    def test_ping_and_speak_reach_spd_say_as_arguments(self):
        text = '-r 100 "quoted" ; $(touch $MARKER_DIR/pwned) `id`'
        self.run_panel([["ping"], ["speak", {"text": "  " + text + "  ", "lang": "en-US", "rate": 1.5}],
                        ["invoke", "tts_available", {}]])
        self.assertEqual(self.step(0)["pong"], True)
        wait_until(lambda: len(self.runs()) >= 2, timeout=5)
        args = [run["args"] for run in self.runs()]
        self.assertEqual(args, [["-C"], ["-r", "50", "-l", "en", "--", text]])
        self.assertFalse(os.path.exists(self.desktop.path("pwned")))
        self.assertEqual(self.step(2)["outcome"], {"ok": True})

    def test_direct_calls_and_their_argument_rules(self):
        persian = "\u0633" * 401
        self.run_panel([
            ["invoke", "tts_speak", {"text": persian, "lang": "pt_BR", "rate": 0.25}],
            ["invoke", "tts_speak", {"text": " \n\t ", "lang": "fa"}],
            ["invoke", "tts_speak", {"text": "-x", "lang": None, "rate": None}],
            ["invoke", "tts_speak", {"text": "y", "lang": ""}],
            ["invoke", "tts_speak", {"text": "z", "rate": "fast"}],
            ["invoke", "tts_stop", {}],
        ])
        outcomes = [self.step(i)["outcome"] for i in range(6)]
        self.assertEqual(outcomes[:4], [{"ok": None}] * 4)
        self.assertEqual(outcomes[4], {"error": "invalid args `rate` for command `tts_speak`: "
                                                "invalid type: a string, expected a number"})
        self.assertEqual(outcomes[5], {"ok": None})
        args = [run["args"] for run in self.runs()]
        self.assertEqual(args, [
            ["-C"], ["-r", "-75", "-l", "pt", "--", "\u0633" * 400],
            ["-C"], ["-r", "0", "--", "-x"],
            ["-C"], ["-r", "0", "-l", "", "--", "y"],
            ["-C"],
        ])

    def test_speaking_does_not_block_and_leaves_no_zombies(self):
        program = self.run_panel([["invoke", "tts_speak", {"text": "slow"}], ["many", 100]])
        first = self.step(0)
        self.assertEqual(first["outcome"], {"ok": None})
        self.assertLess(first["ms"], 2000)
        self.assertEqual(self.step(1)["failed"], 0)
        self.assertNotIn({"done": True}, self.runs()[:3])  # the slow speech was still running

        def zombies():
            return [p for p in processes() if p.ppid == program.pid and _state(p.pid) == "Z"]
        wait_until(lambda: {"done": True} in self.runs(), timeout=10)
        wait_until(lambda: not zombies(), timeout=5, message="finished speech processes reaped")
        self.assertEqual(sum(1 for run in self.runs() if run.get("args", [None])[0] == "-r"), 101)

    def test_without_spd_say_there_is_no_speech(self):
        self.run_panel([["ping"], ["invoke", "tts_speak", {"text": ""}], ["invoke", "tts_stop", {}],
                        ["invoke", "tts_available", {}]], with_speech=False)
        self.assertEqual(self.step(0)["pong"], False)
        self.assertEqual(self.step(1)["outcome"], {"error": "no tts backend"})
        self.assertEqual(self.step(2)["outcome"], {"ok": None})
        self.assertEqual(self.step(3)["outcome"], {"ok": False})

    def test_messages_from_untrusted_origins_are_ignored(self):
        self.run_panel([["ping"], ["frames"]])
        self.server.wait_report(labelled("frame evil.example"), timeout=20)
        self.server.wait_report(labelled("frame id.orvek.ir"), timeout=20)
        wait_until(lambda: any(run.get("args", [""])[-1] == "from id.orvek.ir" for run in self.runs()), timeout=5)
        time.sleep(1)
        spoken = [run["args"][-1] for run in self.runs() if run["args"][0] == "-r"]
        self.assertEqual(spoken, ["from id.orvek.ir"])


def _state(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


if __name__ == "__main__":
    unittest.main(verbosity=2)
