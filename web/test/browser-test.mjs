// The browser test: Debian's chromium (headless, WebGL 2 on SwiftShader) driven by puppeteer-core
// plays the built page as a phone would, at 915x412 landscape with touch.
//
//   node web/test/browser-test.mjs PAGE_DIR OUT_DIR
//
// It checks that the loading bar fills as the models are read, that the menu is drawn (its mean luminance), taps 开始游戏 with real touch events and
// sees level 0 start, plays win_level_0 in the page and sees it won, then loads the page again and
// finds the progress kept in the browser's store. Screenshots and the figures go to OUT_DIR.
import { createRequire } from "module";
import fs from "fs";
import http from "http";
import os from "os";
import path from "path";
import zlib from "zlib";

const require = createRequire(path.join(process.env.NB_WEB_NODE_MODULES || ".", "node_modules") + "/");
const puppeteer = require("puppeteer-core");

const [pageDir, outDir] = process.argv.slice(2);
const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
if (!pageDir || !outDir) throw new Error("usage: browser-test.mjs PAGE_DIR OUT_DIR");
fs.mkdirSync(outDir, { recursive: true });
const viewport = { width: 915, height: 412, isMobile: true, hasTouch: true, deviceScaleFactor: 1 };
// The menu over the bedroom at night: dark, but far from the loading screen's near black.
const menuLuminance = [0.2, 0.55];

let failures = 0;
function check(ok, what) {
  console.log((ok ? "ok     " : "FAILED ") + what);
  if (!ok) failures++;
}

function serve(root) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, "http://page").pathname.replace(/^\/$/, "/index.html");
    const file = path.join(root, path.normalize(name).replace(/^(\.\.[/\\])+/, ""));
    fs.readFile(file, (error, data) => {
      res.writeHead(error ? 404 : 200, { "content-type": types[path.extname(file)] || "application/octet-stream" });
      res.end(error ? undefined : data);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// Mean luminance (0..1) of an 8-bit RGB or RGBA PNG, as chromium writes them.
function meanLuminance(png) {
  let width = 0, height = 0, channels = 0;
  const idat = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at), type = png.toString("latin1", at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      if (data[8] !== 8 || ![2, 6].includes(data[9]) || data[12] !== 0) throw new Error("unexpected PNG layout");
      channels = data[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") idat.push(data);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  let previous = Buffer.alloc(stride), sum = 0;
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? row[x - channels] : 0, b = previous[x], c = x >= channels ? previous[x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      row[x] = (row[x] + predictor) & 255;
    }
    for (let x = 0; x < stride; x += channels) sum += 0.2126 * row[x] + 0.7152 * row[x + 1] + 0.0722 * row[x + 2];
    previous = row;
  }
  return sum / (width * height * 255);
}

// Over `seconds`: milliseconds from one shown frame to the next, and those of them the game's own
// code took (emscripten calls the page before and after each frame of the main loop).
async function frameTime(page, seconds) {
  const [shown, game] = await page.evaluate((s) => new Promise((done) => {
    let frames = 0, busy = 0, began = 0;
    Module.preMainLoop = () => { began = performance.now(); };
    Module.postMainLoop = () => { busy += performance.now() - began; frames++; };
    const start = performance.now();
    setTimeout(() => {
      Module.preMainLoop = Module.postMainLoop = undefined;
      done([(performance.now() - start) / frames, busy / frames]);
    }, s * 1000);
  }), seconds);
  return { shownMs: Number(shown.toFixed(1)), gameMs: Number(game.toFixed(1)) };
}

async function sceneShown(page, name, timeout) {
  await page.waitForFunction((n) => document.body.dataset.scene === n, { timeout, polling: 100 }, name);
}

// Loads a scenario page and gives back its JSON lines once it has ended.
async function playScenario(page, base, query) {
  const lines = [];
  const listener = (message) => {
    try { lines.push(JSON.parse(message.text())); } catch { /* not one of the runner's lines */ }
  };
  page.on("console", listener);
  await page.goto(base + query);
  await page.waitForFunction(() => window.Module && Module.scenarioEnded !== undefined, { timeout: 120000, polling: 200 });
  // Progress reaches IndexedDB after the last save's write has finished.
  await page.waitForFunction(() => Module.storeIdle(), { timeout: 30000, polling: 100 });
  page.off("console", listener);
  return lines;
}

// CPU seconds spent so far by a process and everything under it (Linux /proc, 100 ticks a second).
function treeCpuSeconds(rootPid) {
  const stats = new Map();
  for (const pid of fs.readdirSync("/proc").filter((n) => /^\d+$/.test(n))) {
    try {
      const text = fs.readFileSync(`/proc/${pid}/stat`, "latin1");
      const fields = text.slice(text.lastIndexOf(")") + 2).split(" ");
      stats.set(Number(pid), { ppid: Number(fields[1]), ticks: fields.slice(11, 15).reduce((a, b) => a + Number(b), 0) });
    } catch { /* gone meanwhile */ }
  }
  let ticks = 0;
  const queue = [rootPid];
  while (queue.length) {
    const pid = queue.pop();
    ticks += stats.get(pid) ? stats.get(pid).ticks : 0;
    for (const [child, s] of stats) if (s.ppid === pid) queue.push(child);
  }
  return ticks / 100;
}

const server = await serve(pageDir);
const base = `http://127.0.0.1:${server.address().port}/`;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "nightbite-chromium-"));
const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-sync",
  "--autoplay-policy=user-gesture-required"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox"); // chromium's sandbox refuses root
const browser = await puppeteer.launch({
  executablePath: process.env.NB_CHROMIUM || "/usr/bin/chromium", headless: false, ignoreDefaultArgs: ["--headless"],
  userDataDir: profile, args,
});
const figures = {};
try {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("console", (m) => { if (/WebGL|GL_INVALID|error/i.test(m.text()) && m.type() !== "log") errors.push(m.text()); });

  const loadStart = Date.now();
  await page.goto(base);
  await sceneShown(page, "MainMenu", 120000);
  figures.menuShownSeconds = (Date.now() - loadStart) / 1000;
  // Every model file, then the fonts, read one a frame behind the loading bar before the menu.
  const models = fs.readdirSync(path.join(repo, "content/models")).filter((f) => /\.(glb|gltf)$/.test(f)).sort();
  const expected = [...models.map((f) => "models/" + f), "fonts"];
  const loaded = await page.evaluate(() => ({
    steps: Module.loadingSeen, began: Module.loadingBegan, percent: document.getElementById("bar").dataset.percent,
    hidden: getComputedStyle(document.getElementById("loading")).display === "none",
  }));
  figures.loadingStepsMs = loaded.steps.map((s, i) => [s.what, Math.round(s.at - (i ? loaded.steps[i - 1].at : loaded.began))]);
  check(JSON.stringify(loaded.steps.map(({ at, ...s }) => s)) === JSON.stringify(expected.map((what, i) => ({ done: i + 1, total: expected.length, what }))),
    `the models and fonts are read in order before the menu (${loaded.steps.map((s) => s.what).join(", ")})`);
  check(loaded.percent === "100" && loaded.hidden, `the loading bar reached 100 % (${loaded.percent}) and gave way to the menu`);
  figures.webgl = await page.evaluate(() => {
    const gl = document.createElement("canvas").getContext("webgl2");
    return gl ? gl.getParameter(gl.VERSION) : "none";
  });
  await new Promise((r) => setTimeout(r, 2000));
  const menu = await page.screenshot({ path: path.join(outDir, "menu.png") });
  figures.menuLuminance = Number(meanLuminance(Buffer.from(menu)).toFixed(3));
  check(figures.menuLuminance >= menuLuminance[0] && figures.menuLuminance <= menuLuminance[1],
    `the menu is drawn (mean luminance ${figures.menuLuminance}, expected ${menuLuminance.join("..")})`);
  figures.menuFrame = await frameTime(page, 3);

  // 开始游戏, the first of the menu's buttons, tapped as a finger does.
  await page.touchscreen.tap(Math.round(0.142 * viewport.width), Math.round(0.323 * viewport.height));
  try {
    await sceneShown(page, "TaskMode", 60000);
    check(true, "a tap on 开始游戏 starts level 0");
  } catch {
    check(false, "a tap on 开始游戏 starts level 0 (the scene is " + (await page.evaluate(() => document.body.dataset.scene)) + ")");
  }
  await new Promise((r) => setTimeout(r, 3000));
  await page.screenshot({ path: path.join(outDir, "level0.png") });
  // 开始吸血 closes the task card; then the level itself plays.
  await page.touchscreen.tap(Math.round(0.5 * viewport.width), Math.round(0.803 * viewport.height));
  await new Promise((r) => setTimeout(r, 2000));
  await page.screenshot({ path: path.join(outDir, "level0-playing.png") });
  figures.levelFrame = await frameTime(page, 3);
  check(await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state === "running"),
    "sound plays once the page has been touched");
  check(errors.length === 0, "no page or WebGL errors" + (errors.length ? ": " + errors.slice(0, 3).join(" | ") : ""));

  const won = await playScenario(page, base, "?script=win_level_0&seed=7");
  const ended = won.find((l) => l.page === "scenario ended");
  check(ended && ended.status === 0, "win_level_0 plays to its end in the page (status " + (ended && ended.status) + ")");
  check(won.some((l) => l.log === "游戏胜利"), "level 0 is won in the page");
  check(won.some((l) => l.pref === "UnlockLevel1" && l.value === 1), "winning unlocks level 1");

  await page.close();
  const again = await browser.newPage();
  await again.setViewport(viewport);
  const kept = await playScenario(again, base, "?script=progress_kept");
  check(kept.some((l) => l.pref === "UnlockLevel1" && l.value === 1), "a new load of the page finds level 1 unlocked");
  figures.chromiumCpuSeconds = treeCpuSeconds(browser.process().pid);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
for (const [name, file] of [["wasmBytes", "nightbite.wasm"], ["dataBytes", "nightbite.data"], ["jsBytes", "nightbite.js"]])
  figures[name] = fs.statSync(path.join(pageDir, file)).size;
console.log(JSON.stringify({ browserTest: failures ? "failed" : "passed", ...figures }));
fs.writeFileSync(path.join(outDir, "figures.json"), JSON.stringify(figures, null, 2) + "\n");
process.exit(failures ? 1 : 0);
