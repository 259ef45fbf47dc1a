"""Pages of the test panel for the product's end-to-end tests, and small helpers."""
import collections
import itertools
import json
import os
import threading

from ovtest import Response

PROGRAM = os.environ.get("LUMASET", "")
START = "https://app.orvek.ir/app/lumaset?standalone=1&sv=1.0.0.15"
PANEL_PATH = "/app/lumaset"

# Reporting and command calls from a page. call() settles to {ok: value} or {error: text}
# and never throws, so a page can run a list of calls and report them all.
HELPERS = """
function report(value) {
  return fetch('https://app.orvek.ir/__report', {method: 'POST', body: JSON.stringify(value)});
}
function call(cmd, args) {
  try {
    return window.__ORVEK__.invoke(cmd, args === undefined ? {} : args).then(
      function (v) { return {ok: v === undefined ? null : v}; },
      function (e) { return {error: typeof e === 'string' ? e : String(e && e.message || e)}; });
  } catch (e) {
    return Promise.resolve({thrown: String(e)});
  }
}
function globals() {
  return {href: location.href, panelUrl: window.__OV_PANEL_URL, bootLang: window.__OV_BOOT_LANG,
          desktop: window.__ORVEK_DESKTOP__ === true, scopeTarget: typeof window.__ovScopeTarget,
          top: window.top === window, bounce: sessionStorageRecord()};
}
function sessionStorageRecord() {
  try { return JSON.parse(sessionStorage.getItem('orvek.scope.bounce')); } catch (e) { return 'unusable'; }
}
"""


def page(body_script, head=""):
    """A page that runs `body_script` with the helpers, once the document has loaded."""
    return ("<!doctype html><html><head><meta charset='utf-8'>" + head + "<script>" + HELPERS +
            "</script></head><body><script>\n" + body_script + "\n</script></body></html>")


def reporting_page(label, extra="{}"):
    """Reports {label, ...globals(), ...extra} as soon as it runs."""
    return page(f"report(Object.assign({{label: {json.dumps(label)}}}, globals(), {extra}));")


def calls_page(label, calls, then=""):
    """Runs the calls [[cmd, args], ...] one after another, reports their outcomes, then
    runs `then` (JavaScript)."""
    return page(f"""
(async function () {{
  var outcomes = [];
  var calls = {json.dumps(calls)};
  for (var i = 0; i < calls.length; i++) outcomes.push([calls[i][0], await call(calls[i][0], calls[i][1])]);
  await report(Object.assign({{label: {json.dumps(label)}, outcomes: outcomes}}, globals()));
  {then}
}})();
""")


def labelled(label):
    return lambda report: isinstance(report, dict) and report.get("label") == label


def driven_page(who, prelude=""):
    """Runs `prelude` (JavaScript, awaited), reports its globals, then runs each call the test
    queues for `who` and reports the outcome."""
    return page(f"""
(async function () {{
  var who = {json.dumps(who)};
  {prelude}
  await report(Object.assign({{label: who, ready: true}}, globals()));
  for (;;) {{
    var item = null;
    try {{ item = await (await fetch('/__next?who=' + who, {{cache: 'no-store'}})).json(); }} catch (e) {{}}
    if (!item) {{ await new Promise(function (done) {{ setTimeout(done, 50); }}); continue; }}
    report({{label: who, step: item.step, outcome: await call(item.cmd, item.args)}});
  }}
}})();
""")


class Driver:
    """Queues command calls for the driven pages and waits for their outcomes."""

    def __init__(self, server, host="app.orvek.ir"):
        self.server = server
        self.queues = collections.defaultdict(collections.deque)
        self.lock = threading.Lock()
        self.steps = itertools.count(1)
        server.route(host, "/__next", handler=self._next)

    def _next(self, request):
        with self.lock:
            queue = self.queues[request.args["who"][0]]
            item = queue.popleft() if queue else None
        return Response(200, json.dumps(item).encode(), "application/json", {"Cache-Control": "no-store"})

    def send(self, who, cmd, args=None):
        step = next(self.steps)
        with self.lock:
            self.queues[who].append({"step": step, "cmd": cmd, "args": {} if args is None else args})
        return step

    def call(self, who, cmd, args=None):
        step = self.send(who, cmd, args)
        return self.server.wait_report(lambda r: isinstance(r, dict) and r.get("step") == step,
                                       timeout=20)["outcome"]
