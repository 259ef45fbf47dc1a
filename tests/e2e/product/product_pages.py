"""Pages of the test panel for the product's end-to-end tests, and small helpers."""
import json
import os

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
