// Runs scripts/desktop_init.js in a fresh VM context whose global object plays `window`.
import fs from "node:fs";
import vm from "node:vm";

// The build's own copy, with its settings filled in (the test is run through CTest).
const scriptPath = process.env.DESKTOP_INIT_JS;
if (!scriptPath) throw new Error("DESKTOP_INIT_JS names the embedded page script");
export const source = fs.readFileSync(scriptPath, "utf8");

export function memoryStorage(initial = {}) {
  const items = new Map(Object.entries(initial));
  return {
    items,
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => items.set(k, String(v)),
  };
}

export const brokenStorage = {
  getItem() {
    throw new Error("SecurityError");
  },
  setItem() {
    throw new Error("SecurityError");
  },
};

// options: href, referrer, panelUrl, storage, inFrame, api (the shell's global API).
export function loadPage(options = {}) {
  const href = options.href ?? "https://app.orvek.ir/app/lumaset?standalone=1&sv=1.0.0.15";
  const listeners = [];
  const replaced = [];
  const posted = [];
  const win = {
    URL,
    location: { href, origin: new URL(href).origin, replace: (u) => replaced.push(u) },
    document: { referrer: options.referrer ?? "" },
    addEventListener: (type, fn) => listeners.push({ type, fn }),
    postMessage: (message, target) => posted.push({ message, target, to: "self" }),
  };
  win.window = win;
  win.top = options.inFrame ? {} : win;
  if ("storage" in options) win.sessionStorage = options.storage;
  else win.sessionStorage = memoryStorage();
  if ("panelUrl" in options) win.__OV_PANEL_URL = options.panelUrl;
  else win.__OV_PANEL_URL = "https://app.orvek.ir/app/lumaset?standalone=1&sv=1.0.0.15";
  if (options.api) win.__ORVEK__ = options.api;
  vm.createContext(win);
  vm.runInContext(source, win);
  const dispatch = (event) => {
    for (const l of listeners) if (l.type === "message") l.fn(event);
  };
  return { win, listeners, replaced, posted, dispatch, rerun: () => vm.runInContext(source, win) };
}

// A fake global API that records invokes; `available` is tts_available's answer
// (a function for a custom promise).
export function recordingApi(available = true) {
  const calls = [];
  return {
    calls,
    invoke(cmd, args) {
      calls.push({ cmd, args });
      if (cmd === "tts_available") return typeof available === "function" ? available() : Promise.resolve(available);
      return Promise.resolve(null);
    },
  };
}

export const settle = () => new Promise((resolve) => setImmediate(resolve));
