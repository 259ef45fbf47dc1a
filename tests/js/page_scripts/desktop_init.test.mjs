import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { brokenStorage, loadPage, memoryStorage, recordingApi, settle, source } from "./load_scripts.mjs";

const START = "https://app.orvek.ir/app/lumaset?standalone=1&sv=1.0.0.15";
const ORIGIN = "https://app.orvek.ir";

describe("scopeTarget", () => {
  const { win } = loadPage({ href: `${ORIGIN}/app/lumaset` });
  const scopeTarget = win.__ovScopeTarget;
  const cases = [
    // [start, here, referrer, expected]
    [START, `${ORIGIN}/`, "", START],
    [START, `${ORIGIN}`, "", START],
    [START, `${ORIGIN}/index.html`, "", START],
    [START, `${ORIGIN}/index.htm`, "", START],
    [START, `${ORIGIN}/home`, "", START],
    [START, `${ORIGIN}/home?tab=2#top`, "", START],
    [START, `${ORIGIN}/Home`, "", ""],
    [START, `${ORIGIN}/home/`, "", ""],
    [START, `${ORIGIN}/?auth=1&next=/x`, "", ""],
    [START, `${ORIGIN}/?ticket`, "", ""],
    [START, `${ORIGIN}/?orvek_sso=`, "", ""],
    [START, `${ORIGIN}/app/lumaset`, "", ""],
    [START, `${ORIGIN}/app/lumaset/deeper?x=1`, `${ORIGIN}/`, ""],
    [START, `${ORIGIN}/app/lumasetextra`, "", ""],
    [START, `${ORIGIN}/app/lumasetextra`, `${ORIGIN}/`, START],
    [START, `${ORIGIN}/app/other`, `${ORIGIN}/home`, START],
    [START, `${ORIGIN}/app/other`, `${ORIGIN}/app/lumaset/x`, ""],
    [START, `${ORIGIN}/app/other`, `https://id.orvek.ir/`, ""],
    [START, `${ORIGIN}/app/other`, "not a url", ""],
    [START, "https://id.orvek.ir/", "", ""],
    [START, "http://app.orvek.ir/", "", ""],
    [START, "https://app.orvek.ir:8443/", "", ""],
    [`${ORIGIN}/app/browser?x=1`, `${ORIGIN}/`, "", ""],
    [`${ORIGIN}/app/`, `${ORIGIN}/`, "", ""],
    [`${ORIGIN}/app//x`, `${ORIGIN}/`, "", ""],
    [`${ORIGIN}/lumaset`, `${ORIGIN}/`, "", ""],
    [`${ORIGIN}/app/x/y`, `${ORIGIN}/`, "", `${ORIGIN}/app/x/y`],
    ["not a url", `${ORIGIN}/`, "", ""],
    [START, "", "", ""],
    ["foo://a/app/x", "bar://b/", "", ""],
    ["HTTPS://APP.ORVEK.IR/app/lumaset", `${ORIGIN}/`, "", `${ORIGIN}/app/lumaset`],
  ];
  for (const [start, here, referrer, expected] of cases) {
    test(`${start} | ${here} | ${referrer}`, () => assert.equal(scopeTarget(start, here, referrer), expected));
  }
});

describe("launcher guard", () => {
  const bounceRecord = (page) => JSON.parse(page.win.sessionStorage.getItem("orvek.scope.bounce"));

  test("the panel root is replaced by the start address and counted", () => {
    const before = Date.now();
    const page = loadPage({ href: `${ORIGIN}/` });
    assert.deepEqual(page.replaced, [START]);
    const record = bounceRecord(page);
    assert.equal(record.n, 1);
    assert.ok(record.t >= before && record.t <= Date.now());
  });

  test("a fourth bounce within 15 s is not made; an old record starts again", () => {
    const storage = memoryStorage();
    for (let i = 0; i < 3; i++) assert.equal(loadPage({ href: `${ORIGIN}/`, storage }).replaced.length, 1);
    const fourth = loadPage({ href: `${ORIGIN}/`, storage });
    assert.deepEqual(fourth.replaced, []);
    assert.equal(bounceRecord(fourth).n, 3);

    storage.setItem("orvek.scope.bounce", JSON.stringify({ n: 3, t: Date.now() - 15000 }));
    const later = loadPage({ href: `${ORIGIN}/`, storage });
    assert.equal(later.replaced.length, 1);
    assert.equal(bounceRecord(later).n, 1);
  });

  test("records that are not a count restart at one", () => {
    for (const stored of ["[]", "null", '{"n":"2","t":1}', '{"t":' + Date.now() + "}", '{"n":2.9,"t":"x"}']) {
      const page = loadPage({ href: `${ORIGIN}/`, storage: memoryStorage({ "orvek.scope.bounce": stored }) });
      assert.equal(page.replaced.length, 1, stored);
      assert.equal(bounceRecord(page).n, 1, stored);
    }
    const fractional = memoryStorage({ "orvek.scope.bounce": JSON.stringify({ n: 2.9, t: Date.now() }) });
    loadPage({ href: `${ORIGIN}/`, storage: fractional });
    assert.equal(JSON.parse(fractional.getItem("orvek.scope.bounce")).n, 3);
  });

  test("without session storage the address carries the count, up to 2", () => {
    const first = loadPage({ href: `${ORIGIN}/`, storage: brokenStorage });
    assert.deepEqual(first.replaced, [`${START}&ovb=1`]);
    const second = loadPage({ href: `${ORIGIN}/?ovb=1`, storage: brokenStorage });
    assert.deepEqual(second.replaced, [`${START}&ovb=2`]);
    assert.deepEqual(loadPage({ href: `${ORIGIN}/?ovb=2`, storage: brokenStorage }).replaced, []);
    assert.deepEqual(loadPage({ href: `${ORIGIN}/?a=1&ovb=7`, storage: brokenStorage }).replaced, []);
    assert.deepEqual(loadPage({ href: `${ORIGIN}/#x&ovb=5`, storage: brokenStorage }).replaced, []);
    assert.deepEqual(loadPage({ href: `${ORIGIN}/?xovb=5`, storage: brokenStorage }).replaced, [`${START}&ovb=1`]);
  });

  test("a stored record that is not JSON uses the address count and is kept", () => {
    const storage = memoryStorage({ "orvek.scope.bounce": "{oops" });
    const page = loadPage({ href: `${ORIGIN}/`, storage });
    assert.deepEqual(page.replaced, [`${START}&ovb=1`]);
    assert.equal(storage.getItem("orvek.scope.bounce"), "{oops");
  });

  test("frames, a missing start address and own pages are left alone", () => {
    const frame = loadPage({ href: `${ORIGIN}/`, inFrame: true });
    assert.deepEqual(frame.replaced, []);
    assert.equal(typeof frame.win.__ovScopeTarget, "function");
    for (const panelUrl of [undefined, "", 42]) {
      const page = loadPage({ href: `${ORIGIN}/`, panelUrl });
      assert.deepEqual(page.replaced, [], String(panelUrl));
      assert.equal(typeof page.win.__ovScopeTarget, "function");
    }
    assert.deepEqual(loadPage({ href: `${ORIGIN}/app/lumaset/x` }).replaced, []);
    assert.deepEqual(loadPage({ href: `${ORIGIN}/?signin=1` }).replaced, []);
  });

  test("a second run in the same document installs nothing twice", () => {
    const page = loadPage({ href: `${ORIGIN}/` });
    page.rerun();
    assert.equal(page.replaced.length, 1);
    assert.equal(page.listeners.length, 1);
    assert.equal(page.win.__ORVEK_DESKTOP__, true);
    assert.equal(page.win.__OV_SCOPE_GUARD__, true);
  });

  test("the script ends with the guard's closing characters", () => assert.ok(source.endsWith("})();")));
});

describe("desktop bridge", () => {
  const ping = (origin, source = null) => ({ data: { type: "orvek.tts.ping" }, origin, source });

  test("a trusted ping is answered with a pong to its source and origin", async () => {
    const api = recordingApi(true);
    const page = loadPage({ api });
    const source = { posted: [], postMessage(message, target) { this.posted.push({ message, target }); } };
    page.dispatch(ping("https://deep.sub.orvek.ir", source));
    await settle();
    assert.equal(source.posted.length, 1);
    assert.equal(source.posted[0].message.type, "orvek.tts.pong");
    assert.equal(source.posted[0].target, "https://deep.sub.orvek.ir");

    page.dispatch(ping(ORIGIN));
    await settle();
    assert.deepEqual(page.posted.map((p) => p.target), [ORIGIN]);  // no source: the own window
    assert.equal(api.calls.filter((c) => c.cmd === "tts_available").length, 1);
  });

  test("origins: the maker's domain, localhost and the page's own origin only", async () => {
    const trusted = [ORIGIN, "https://orvek.ir", "http://x.orvek.ir:81", "http://localhost:9000", "http://127.0.0.1"];
    const untrusted = ["https://evil.example", "https://orvek.ir.evil.example", "https://notorvek.ir", "null", "", "x"];
    for (const origin of trusted) {
      const api = recordingApi(true);
      loadPage({ api }).dispatch(ping(origin));
      await settle();
      assert.equal(api.calls.length, 1, origin);
    }
    for (const origin of untrusted) {
      const api = recordingApi(true);
      loadPage({ api }).dispatch(ping(origin));
      await settle();
      assert.equal(api.calls.length, 0, origin);
    }
    const opaque = recordingApi(true);
    const page = loadPage({ api: opaque, href: "https://elsewhere.example/" });
    page.win.location.origin = "null";
    page.dispatch(ping("null"));
    await settle();
    assert.equal(opaque.calls.length, 1);
    assert.deepEqual(page.posted.map((p) => p.target), ["*"]);
  });

  test("speak cuts, trims and defaults its fields", async () => {
    const api = recordingApi(true);
    const page = loadPage({ api });
    const speak = (fields) => page.dispatch({ data: { type: "orvek.tts.speak", ...fields }, origin: ORIGIN });
    page.dispatch(ping(ORIGIN));
    await settle();
    speak({ text: " " + "a".repeat(499) + " ", rate: 2.5 });
    speak({ text: "  hi  ", lang: "", rate: 2 });
    speak({ text: "x", lang: 7, rate: NaN });
    speak({ text: "x", rate: 0 });
    speak({ text: "x", rate: -1 });
    speak({ text: "x", rate: "1.5" });
    speak({ text: "   \n " });
    speak({ text: 5 });
    await settle();
    const spoken = api.calls.filter((c) => c.cmd === "tts_speak").map((c) => JSON.parse(JSON.stringify(c.args)));
    assert.deepEqual(spoken, [
      { text: "a".repeat(399), lang: "fa-IR", rate: 1 },
      { text: "hi", lang: "", rate: 2 },
      { text: "x", lang: "fa-IR", rate: 1 },
      { text: "x", lang: "fa-IR", rate: 1 },
      { text: "x", lang: "fa-IR", rate: 1 },
      { text: "x", lang: "fa-IR", rate: 1 },
    ]);
  });

  test("speak never splits a surrogate pair at the cut", async () => {
    const api = recordingApi(true);
    const page = loadPage({ api });
    page.dispatch(ping(ORIGIN));
    await settle();
    const emoji = "\u{1F600}";  // two UTF-16 units
    const cases = [
      // [text, expected spoken text]
      ["a".repeat(399) + emoji, "a".repeat(399)],                 // the pair straddles the cut
      ["a".repeat(398) + emoji + "b", "a".repeat(398) + emoji],   // the pair ends on the 400th unit
      ["a".repeat(401), "a".repeat(400)],
    ];
    for (const [text] of cases) page.dispatch({ data: { type: "orvek.tts.speak", text }, origin: ORIGIN });
    await settle();
    const spoken = api.calls.filter((c) => c.cmd === "tts_speak").map((c) => c.args.text);
    // Lengths and well-formedness first, so a failure reads short.
    assert.deepEqual(spoken.map((t) => [t.length, t.isWellFormed()]), [[399, true], [400, true], [400, true]]);
    assert.deepEqual(spoken, cases.map(([, expected]) => expected));
  });

  test("no native speech: no pong, and later speech needs no new probe", async () => {
    const api = recordingApi(false);
    const page = loadPage({ api });
    page.dispatch(ping(ORIGIN));
    await settle();
    page.dispatch({ data: { type: "orvek.tts.speak", text: "x" }, origin: ORIGIN });
    page.dispatch({ data: { type: "orvek.tts.stop" }, origin: ORIGIN });
    await settle();
    assert.equal(page.posted.length, 0);
    assert.deepEqual(api.calls.map((c) => c.cmd), ["tts_available"]);
  });

  test("stop invokes only once speech is known to be available", async () => {
    const api = recordingApi(true);
    const page = loadPage({ api });
    page.dispatch({ data: { type: "orvek.tts.stop" }, origin: ORIGIN });
    assert.equal(api.calls.length, 0);
    page.dispatch(ping(ORIGIN));
    await settle();
    page.dispatch({ data: { type: "orvek.tts.stop" }, origin: ORIGIN });
    assert.deepEqual(api.calls.map((c) => c.cmd), ["tts_available", "tts_stop"]);
  });

  test("a speak during the outstanding probe is dropped", async () => {
    let answer;
    const api = recordingApi(() => new Promise((resolve) => (answer = resolve)));
    const page = loadPage({ api });
    page.dispatch(ping(ORIGIN));
    page.dispatch({ data: { type: "orvek.tts.speak", text: "early" }, origin: ORIGIN });
    answer(true);
    await settle();
    assert.deepEqual(api.calls.map((c) => c.cmd), ["tts_available"]);
    assert.equal(page.posted.length, 1);
  });

  test("a missing or throwing API and a rejected probe count as no speech", async () => {
    for (const api of [undefined, {}, { invoke() { throw new Error("x"); } }, { invoke: () => 5 },
                       { invoke: () => Promise.reject(new Error("no")) }]) {
      const page = loadPage({ api });
      page.dispatch(ping(ORIGIN));
      await settle();
      assert.equal(page.posted.length, 0);
    }
  });

  test("messages of other shapes are ignored", async () => {
    const api = recordingApi(true);
    const page = loadPage({ api });
    for (const data of [null, "orvek.tts.ping", { type: 5 }, { type: "other.ping" }, { type: "orvek.tts.unknown" }])
      page.dispatch({ data, origin: ORIGIN });
    await settle();
    assert.equal(api.calls.length, 0);
  });
});
