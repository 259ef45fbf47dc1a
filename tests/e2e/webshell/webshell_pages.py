"""Page snippets shared by the webshell end-to-end tests: pages report to the test server,
and calls are settled with a time limit so that an unanswered call shows as pending."""

REPORT_ORIGIN = "https://app.shell.test"

HELPERS = """
const report = (data) => fetch('%(origin)s/__report', {method: 'POST', body: JSON.stringify(data)});
const settle = (promise, ms = 4000) => Promise.race([
  Promise.resolve(promise).then((v) => ({ok: v}), (e) => ({err: String(e)})),
  new Promise((r) => setTimeout(() => r({pending: true}), ms)),
]);
const api = () => window.__EXAMPLE__;
const raw = (message) => window.webkit.messageHandlers.webshellIpc.postMessage(message);
const waitFor = async (path) => { while ((await (await fetch(path)).text()) !== 'go') await new Promise((r) => setTimeout(r, 50)); };
""" % {"origin": REPORT_ORIGIN}


def page(body_script, head=""):
    """An HTML page whose first script records the order in which scripts ran."""
    return ("<!doctype html><html><head><meta charset='utf-8'>%s<script>\n"
            "const firstSeen = Array.isArray(window.__EX_ORDER__) ? window.__EX_ORDER__.slice() : null;\n"
            "%s\n(async () => {\n%s\n})();\n</script></head><body></body></html>") % (head, HELPERS, body_script)
