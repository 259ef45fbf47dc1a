// Page scripts of the Orvek desktop shell, injected at document start into the top frame
// of every panel window, behind the prefix that sets window.__OV_PANEL_URL.

// Desktop bridge: answers the panel's speech protocol (the one the mobile shell speaks)
// with the native speech commands, and marks the page as running in the desktop shell.
(function () {
  if (window.__ORVEK_DESKTOP_BRIDGE_INSTALLED__) return;
  window.__ORVEK_DESKTOP_BRIDGE_INSTALLED__ = true;
  window.__ORVEK_DESKTOP__ = true;

  // The maker-domain build setting, filled in when the script is embedded.
  var MAKER_DOMAIN = "@ORVEK_MAKER_DOMAIN@";
  var MAX_TEXT = 400;
  var DEFAULT_LANG = "fa-IR";
  var DEFAULT_RATE = 1.0;
  var PREFIX = "orvek.tts.";

  var nativeTtsProbed = false;
  var nativeTtsAvailable = false;

  function invoke(cmd, args) {
    try {
      var api = window.__ORVEK__;
      if (!api || typeof api.invoke !== "function") return null;
      return api.invoke(cmd, args);
    } catch (e) {
      return null;
    }
  }

  function isTrustedOrigin(origin) {
    if (origin === window.location.origin) return true;
    var host;
    try {
      host = new URL(origin).hostname;
    } catch (e) {
      return false;
    }
    return (
      host === MAKER_DOMAIN ||
      host.endsWith("." + MAKER_DOMAIN) ||
      host === "localhost" ||
      host === "127.0.0.1"
    );
  }

  function probeNativeTts() {
    if (nativeTtsProbed) return Promise.resolve(nativeTtsAvailable);
    nativeTtsProbed = true;
    var pending = invoke("tts_available", {});
    if (!pending || typeof pending.then !== "function") {
      nativeTtsAvailable = false;
      return Promise.resolve(false);
    }
    return new Promise(function (resolve) {
      pending.then(
        function (answer) {
          nativeTtsAvailable = !!answer;
          resolve(nativeTtsAvailable);
        },
        function () {
          nativeTtsAvailable = false;
          resolve(false);
        }
      );
    });
  }

  // The first MAX_TEXT UTF-16 units, one fewer when the cut would split a surrogate
  // pair: a lone half makes the call invalid JSON for the native side.
  function cutText(text) {
    if (text.length <= MAX_TEXT) return text;
    var end = MAX_TEXT;
    var last = text.charCodeAt(end - 1);
    if (last >= 0xd800 && last <= 0xdbff) end -= 1;
    return text.slice(0, end);
  }

  function speak(data) {
    var text = typeof data.text === "string" ? cutText(data.text).trim() : "";
    if (!text) return;
    var lang = typeof data.lang === "string" ? data.lang : DEFAULT_LANG;
    var rate = data.rate;
    if (!(typeof rate === "number" && rate > 0 && rate <= 2)) rate = DEFAULT_RATE;
    probeNativeTts().then(function (available) {
      if (available) invoke("tts_speak", { text: text, lang: lang, rate: rate });
    });
  }

  function pong(event) {
    probeNativeTts().then(function (available) {
      if (!available) return;
      try {
        var target = event.source || window;
        target.postMessage({ type: PREFIX + "pong" }, event.origin === "null" ? "*" : event.origin);
      } catch (e) {
        // The sender may be gone or cross-origin; it then keeps its own fallback.
      }
    });
  }

  window.addEventListener("message", function (event) {
    var data = event.data;
    if (!data || typeof data.type !== "string" || data.type.indexOf(PREFIX) !== 0) return;
    if (!isTrustedOrigin(event.origin)) return;
    switch (data.type) {
      case PREFIX + "speak":
        speak(data);
        break;
      case PREFIX + "stop":
        if (nativeTtsAvailable) invoke("tts_stop", {});
        break;
      case PREFIX + "ping":
        pong(event);
        break;
    }
  });
})();

// Launcher guard: sends the window back to its start address when the platform's
// launcher takes it over; at most three bounces in a row within 15 s.
(function () {
  if (window.__OV_SCOPE_GUARD__) return;
  window.__OV_SCOPE_GUARD__ = true;

  var KEEP_PARAMS = ["auth", "next", "redirect", "share", "orvek_sso", "signin", "login", "ticket"];
  var LAUNCHER_PATHS = ["", "/", "/index.html", "/index.htm", "/home"];
  var BROWSER_PANEL = "/app/browser";
  var BOUNCE_KEY = "orvek.scope.bounce";
  var BOUNCE_LIMIT = 3;
  var BOUNCE_WINDOW_MS = 15000;
  var FALLBACK_LIMIT = 2;

  function isLauncherEntry(path) {
    return LAUNCHER_PATHS.indexOf(path) !== -1;
  }

  // Origins compared as (scheme, host, port): opaque origins must not count as equal.
  function sameOrigin(a, b) {
    return a.protocol === b.protocol && a.host === b.host;
  }

  function scopeTarget(start, here, referrer) {
    var startUrl, hereUrl;
    try {
      startUrl = new URL(start);
      hereUrl = new URL(here);
    } catch (e) {
      return "";
    }
    if (!sameOrigin(startUrl, hereUrl)) return "";
    var panel = /^\/app\/([^\/]+)/.exec(startUrl.pathname);
    if (!panel) return "";
    var ownPath = "/app/" + panel[1];
    if (ownPath === BROWSER_PANEL) return "";
    var path = hereUrl.pathname;
    if (path === ownPath || path.indexOf(ownPath + "/") === 0) return "";
    for (var i = 0; i < KEEP_PARAMS.length; i++) {
      if (hereUrl.searchParams.has(KEEP_PARAMS[i])) return "";
    }
    if (isLauncherEntry(path)) return startUrl.href;
    if (referrer) {
      var refUrl = null;
      try {
        refUrl = new URL(referrer);
      } catch (e) {
        refUrl = null;
      }
      if (refUrl && sameOrigin(refUrl, startUrl) && isLauncherEntry(refUrl.pathname)) return startUrl.href;
    }
    return "";
  }

  window.__ovScopeTarget = scopeTarget;

  function readReferrer() {
    try {
      return String(document.referrer || "");
    } catch (e) {
      return "";
    }
  }

  // Returns true when the bounce was counted in session storage (and made, if allowed);
  // throws when session storage cannot be used.
  function bounceWithSessionStorage(target) {
    var store = window.sessionStorage;
    var n = 0;
    var raw = store.getItem(BOUNCE_KEY);
    if (raw !== null) {
      var record = JSON.parse(raw);
      if (
        record !== null &&
        typeof record === "object" &&
        typeof record.t === "number" &&
        Date.now() - record.t < BOUNCE_WINDOW_MS &&
        typeof record.n === "number"
      ) {
        n = record.n | 0;
      }
    }
    if (n >= BOUNCE_LIMIT) return false;
    store.setItem(BOUNCE_KEY, JSON.stringify({ n: n + 1, t: Date.now() }));
    return true;
  }

  function bounceWithAddressCount(here, target) {
    var found = /[?&]ovb=(\d*)/.exec(here);
    var seen = found && found[1] ? parseInt(found[1], 10) | 0 : 0;
    if (seen >= FALLBACK_LIMIT) return;
    var next = new URL(target);
    next.searchParams.set("ovb", String(seen + 1));
    window.location.replace(next.href);
  }

  try {
    if (window.top !== window) return;
    var start = window.__OV_PANEL_URL;
    if (typeof start !== "string" || !start) return;
    var here = window.location.href;
    var target = scopeTarget(start, here, readReferrer());
    if (!target) return;
    var counted;
    try {
      counted = bounceWithSessionStorage(target);
    } catch (e) {
      bounceWithAddressCount(here, target);
      return;
    }
    if (counted) window.location.replace(target);
  } catch (e) {
    // The guard never breaks a page.
  }
})();