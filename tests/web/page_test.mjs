// The page in a real browser: headless Chromium loads build/web/index.html from a plain static
// server (python3 -m http.server, no special headers), a tap starts the game, the packing level
// is played with mouse and touch events over the remote-debugging protocol (a pipe, so nothing
// beyond node and chromium is needed), the page is reloaded and level 2 is still open.
//
//   node tests/web/page_test.mjs PAGE_DIR [--screenshot FILE]
//
// Prints the figures as JSON on its last line: the gzipped size of a page load, the times to
// the first drawn frame, the frames per second on the menu and in packing.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

const args = process.argv.slice(2);
const pageDir = args[0];
const shotAt = args.indexOf("--screenshot") >= 0 ? args[args.indexOf("--screenshot") + 1] : null;
if (!pageDir || !fs.existsSync(path.join(pageDir, "index.html"))) {
  console.error("usage: page_test.mjs PAGE_DIR [--screenshot FILE] (PAGE_DIR holds index.html)");
  process.exit(2);
}
const chromiumBin = process.env.CHROMIUM || "/usr/bin/chromium";
const children = [];
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "airport-trip-page-"));
let failed = false;

function finish(code) {
  failed = true;  // from here on a child's end is ours
  for (const c of children) c.kill("SIGKILL");
  // The browser's profile goes once the browser has gone.
  setTimeout(() => {
    try {
      fs.rmSync(scratch, { recursive: true, force: true });
    } catch {}
    process.exit(code);
  }, 300);
}
function fail(why) {
  if (failed) return;
  console.error("page test: " + why);
  failed = true;
  finish(1);
}
setTimeout(() => fail("not done within 5 minutes"), 300_000).unref();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- the static server
function serve() {
  return new Promise((resolve, reject) => {
    const p = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", pageDir],
                    { stdio: ["ignore", "pipe", "pipe"] });
    children.push(p);
    let out = "";
    p.stdout.on("data", (d) => {
      out += d;
      const m = /port (\d+)/.exec(out);
      if (m) resolve(Number(m[1]));
    });
    p.on("exit", (code) => reject(new Error("the static server ended (" + code + ")")));
  });
}

// ---- chromium over --remote-debugging-pipe: JSON messages ended by a NUL byte
class Browser {
  constructor() {
    this.next = 1;
    this.waiting = new Map();
    this.listeners = [];
    const p = spawn(chromiumBin, [
      "--headless=new", "--no-sandbox", "--remote-debugging-pipe", "--user-data-dir=" + scratch,
      "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--mute-audio", "--no-first-run",
      "--window-size=1280,720", "about:blank",
    ], { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    children.push(p);
    this.proc = p;
    this.stderr = "";
    p.stderr.on("data", (d) => { this.stderr = (this.stderr + d).slice(-4000); });
    p.on("exit", (code) => { if (!failed) fail("chromium ended (" + code + "): " + this.stderr); });
    this.toBrowser = p.stdio[3];
    for (const pipe of [p.stdio[3], p.stdio[4]]) pipe.on("error", () => {});  // the browser killed at the end
    let buffer = "";
    p.stdio[4].setEncoding("utf8");  // a character split between two reads stays whole
    p.stdio[4].on("data", (d) => {
      buffer += d;
      let end;
      while ((end = buffer.indexOf("\0")) >= 0) {
        let msg;
        try {
          msg = JSON.parse(buffer.slice(0, end));
        } catch (e) {
          fail("the browser sent what is not JSON (" + e.message + "): " + buffer.slice(0, Math.min(end, 200)));
          return;
        }
        buffer = buffer.slice(end + 1);
        if (msg.id && this.waiting.has(msg.id)) {
          const { resolve, reject, method } = this.waiting.get(msg.id);
          this.waiting.delete(msg.id);
          if (msg.error) reject(new Error(method + ": " + msg.error.message));
          else resolve(msg.result);
        } else if (msg.method) {
          for (const l of this.listeners) {
            try {
              l(msg);
            } catch (e) {
              fail("reading the browser's " + msg.method + ": " + e.message);
            }
          }
        }
      }
    });
  }
  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    this.toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + "\0");
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject, method }));
  }
}

class Page {
  constructor(browser, sessionId) {
    this.b = browser;
    this.s = sessionId;
    this.console = [];
    browser.listeners.push((msg) => {
      if (msg.sessionId !== sessionId) return;
      if (msg.method === "Runtime.consoleAPICalled")
        this.console.push(msg.params.args.map((a) => a.value ?? a.description ?? "").join(" "));
      if (msg.method === "Runtime.exceptionThrown") this.console.push("exception: " + JSON.stringify(msg.params.exceptionDetails.exception?.description ?? msg.params.exceptionDetails.text));
    });
  }
  send(method, params) { return this.b.send(method, params, this.s); }
  async eval(expression) {
    const r = await this.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error("in the page: " + (r.exceptionDetails.exception?.description ?? r.exceptionDetails.text));
    return r.result.value;
  }
  // Waits for `expression` to hold; on failure says what `shows` evaluates to then.
  async until(expression, what, seconds = 60, shows = null) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const v = await this.eval(expression);
      if (v) return v;
      if (Date.now() > end)
        fail(what + " did not happen within " + seconds + " s" + (shows ? " (" + JSON.stringify(await this.eval(shows)) + ")" : "") +
             "; the page said:\n  " + this.console.slice(-20).join("\n  "));
      await sleep(50);
    }
  }
  state() { return this.eval(`JSON.parse(Module.ccall("airport_trip_state", "string", [], []))`); }
  offers() { return this.eval(`JSON.parse(Module.ccall("airport_trip_offers", "string", [], []))`); }
  // Canvas pixels to the page's CSS pixels.
  async toPage() {
    return this.eval(`(() => { const c = Module.canvas, r = c.getBoundingClientRect();
      return { x: r.left, y: r.top, sx: r.width / c.width, sy: r.height / c.height }; })()`);
  }
  async mouse(type, x, y) {
    await this.send("Input.dispatchMouseEvent", { type, x, y, button: "left", buttons: type === "mouseReleased" ? 0 : 1, clickCount: 1 });
  }
  async touch(type, x, y) {
    await this.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y, id: 1 }] });
  }
  // Browser frames shown in `ms` (the game draws in each).
  fps(ms) {
    return this.eval(`new Promise((done) => { let n = 0; const t0 = performance.now();
      const tick = () => { n++; if (performance.now() - t0 < ${ms}) requestAnimationFrame(tick);
        else done(n * 1000 / (performance.now() - t0)); }; requestAnimationFrame(tick); })`);
  }
}

// Plays one offer of the scene: taps with the mouse, drags and rubs with a finger.
async function play(page, offer) {
  const t = await page.toPage();
  const at = (p) => [t.x + p[0] * t.sx, t.y + p[1] * t.sy];
  const [fx, fy] = at(offer.from);
  if (offer.kind === "tap") {
    await page.mouse("mouseMoved", fx, fy);
    await page.mouse("mousePressed", fx, fy);
    await sleep(60);
    await page.mouse("mouseReleased", fx, fy);
    return;
  }
  const points = offer.kind === "drag" ? [offer.to] : offer.path.length ? offer.path : [offer.to];
  await page.touch("touchStart", fx, fy);
  const steps = Math.max(8, Math.round(offer.seconds * 30));
  let [px, py] = [fx, fy];
  for (const p of points) {
    const [tx, ty] = at(p);
    for (let i = 1; i <= steps; i++) {
      await page.touch("touchMove", px + (tx - px) * i / steps, py + (ty - py) * i / steps);
      await sleep(offer.seconds * 1000 / steps / points.length);
    }
    [px, py] = [tx, ty];
  }
  await page.touch("touchEnd", px, py);
}

async function tapToStart(page) {
  await page.until("window.airportTrip && window.airportTrip.ready", "the page's loading");
  const { w, h } = await page.eval("({ w: innerWidth, h: innerHeight })");
  await page.mouse("mouseMoved", w / 2, h / 2);
  await page.mouse("mousePressed", w / 2, h / 2);
  await page.mouse("mouseReleased", w / 2, h / 2);
  await page.until("window.airportTrip.firstFrame", "the first frame after the tap");
}

function pageLoadBytes() {
  let raw = 0, gz = 0;
  for (const f of ["index.html", "index.js", "index.wasm", "index.data"]) {
    const b = fs.readFileSync(path.join(pageDir, f));
    raw += b.length;
    gz += zlib.gzipSync(b, { level: 9 }).length;
  }
  return { raw, gz };
}

const port = await serve();
const browser = new Browser();
const { targetId } = await browser.send("Target.createTarget", { url: "about:blank" });
const { sessionId } = await browser.send("Target.attachToTarget", { targetId, flatten: true });
const page = new Page(browser, sessionId);
await page.send("Runtime.enable");
await page.send("Page.enable");
await page.send("Emulation.setDeviceMetricsOverride", { width: 1280, height: 720, deviceScaleFactor: 1, mobile: false });
await page.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 1 });
const url = `http://127.0.0.1:${port}/index.html`;
await page.send("Page.navigate", { url });
await tapToStart(page);
const times = await page.eval("window.airportTrip");
const figures = {
  pageLoad: pageLoadBytes(),
  loadToReadyMs: Math.round(times.ready - times.load),
  tapToFirstFrameMs: Math.round(times.firstFrame - times.tap),
  navigationToFirstFrameMs: Math.round(times.firstFrame),
};

// The menu: let it settle, count its frames, keep a picture.
await sleep(1500);
let state = await page.state();
if (state.sceneName !== "MainMenu") fail("the first scene is " + state.sceneName + ", not the menu");
figures.menuFps = Math.round(await page.fps(3000));
if (shotAt) {
  const shot = await page.send("Page.captureScreenshot", { format: "png" });
  fs.writeFileSync(shotAt, Buffer.from(shot.data, "base64"));
}

// The window follows a resize and the device's pixel ratio.
const canvasNow = "[Module.canvas.width, Module.canvas.height, innerWidth, innerHeight, devicePixelRatio]";
await page.send("Emulation.setDeviceMetricsOverride", { width: 800, height: 450, deviceScaleFactor: 2, mobile: false });
await page.until("Module.canvas.width === 1600 && Module.canvas.height === 900", "the canvas following a resize to 800x450 at 2x", 10, canvasNow);
await page.send("Emulation.setDeviceMetricsOverride", { width: 1280, height: 720, deviceScaleFactor: 1, mobile: false });
await page.until("Module.canvas.width === 1280 && Module.canvas.height === 720", "the canvas following a resize back to 1280x720", 10, canvasNow);

// Into packing and through it, one offered move at a time, until level 2 is stored and the
// child is back on level selection.
const end = Date.now() + 120_000;
let packingFps = null;
const seen = new Set();
for (;;) {
  state = await page.state();
  seen.add(state.sceneName);
  if (state.prefs.L2 === 1 && state.sceneName === "SelectionS") break;
  if (Date.now() > end)
    fail("packing was not played through within 2 minutes (in " + state.sceneName + ", offered: " +
         JSON.stringify(await page.offers()) + "); the log ends: " + state.log.slice(-8).join(" | "));
  if (state.sceneName === "Packing" && packingFps === null) packingFps = Math.round(await page.fps(2000));
  const offers = await page.offers();
  if (offers.length) await play(page, offers[0]);
  await sleep(250);
}
figures.packingFps = packingFps;
if (!seen.has("Packing")) fail("the trip never reached the packing level: " + [...seen].join(", "));
await page.until("window.airportTrip.kept > 0", "keeping the progress in IndexedDB", 10);

// A reload: the kept progress comes back from IndexedDB.
await page.send("Page.reload", {});
await page.until("!window.airportTrip || !window.airportTrip.firstFrame", "the reload", 10);
await tapToStart(page);
state = await page.state();
if (state.prefs.L2 !== 1) fail("after a reload level 2 is closed again: " + JSON.stringify(state.prefs));
// On level selection its card is offered.
const toSelection = Date.now() + 30_000;
for (;;) {
  state = await page.state();
  if (state.sceneName === "SelectionS") break;
  if (Date.now() > toSelection) fail("level selection not reached after the reload");
  const offers = await page.offers();
  const playButton = offers.find((o) => /play/i.test(o.what)) ?? offers[0];
  if (playButton) await play(page, playButton);
  await sleep(300);
}
await sleep(500);
const cards = (await page.offers()).map((o) => o.what);
if (!cards.some((w) => /\bL2\b/.test(w))) fail("level 2's card is not open after the reload; offered: " + cards.join(", "));

console.log(JSON.stringify(figures));
finish(0);
