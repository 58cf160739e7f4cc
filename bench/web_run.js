// The web page's figures beside their aims, from the page in headless
// Chromium (make bench runs it after noterama-bench):
//
//   node bench/web_run.js WEB_DIR
//
// Printed, never asserted: the size of the page's files, load to the notice
// drawn, a press on a key to its tone leaving the tone generator, the
// playback step at 23 ms over 200 steps in a visible tab, and what a hidden
// tab does to a playback.
"use strict";

const fs = require("fs");
const path = require("path");
const h = require("../tests/web/harness.js");

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function row(figure, measured, aim, met) {
  const verdict = met === undefined ? "" : met ? "met" : "MISSED";
  console.log("| " + figure.padEnd(62) + " | " + measured.padEnd(32) + " | " + aim.padEnd(24) + " | " +
    verdict.padEnd(6) + " |");
}

function sizeBytes(dir) {
  return fs.readdirSync(dir).reduce((sum, name) => {
    const file = path.join(dir, name);
    return sum + (fs.statSync(file).isDirectory() ? sizeBytes(file) : fs.statSync(file).size);
  }, 0);
}

// 201 cells of keys that change at every step, then the end mark.
function changingTune() {
  const bytes = Buffer.alloc(30000);
  for (let i = 0; i < 201; ++i) bytes[i] = i % 2 ? 13 : 1;
  bytes[201] = 50;
  return bytes;
}

// Short notes 60 rests apart (1.4 s): a tab mostly silent.
function sparseTune() {
  const bytes = Buffer.alloc(30000);
  for (let i = 0; i < 20; ++i) bytes[61 * i] = 1 + (i % 12);
  bytes[61 * 20] = 50;
  return bytes;
}

async function key(page, name) {
  await page.focus("#screen");
  await page.keyboard.press(name);
}

async function main() {
  const dir = path.resolve(process.argv[2]);
  process.env.NOTERAMA_WEB_DIR = dir;
  const server = await h.serve(dir);
  const browser = await h.launch({throttleHidden: true});
  try {
    const bytes = sizeBytes(dir);
    row("web page: files of build/web", (bytes / 1e6).toFixed(2) + " MB", "under 2 MB", bytes < 2e6);

    // Load to notice: from the start of the page's loading to the first
    // frame that shows the notice, the mean of five fresh loads.
    const loads = [];
    for (let i = 0; i < 5; ++i) {
      const page = await browser.newPage();
      await page.setViewport({width: 1280, height: 800});
      await page.goto(server.url, {waitUntil: "load"});
      await h.waitForProgram(page);
      await h.waitForQuietScreen(page);
      // The notice's last line drawn: the frame after its last change.
      loads.push(await page.evaluate(() => Module.web.frameMs));
      await page.close();
    }
    const loadMs = loads.reduce((a, b) => a + b) / loads.length;
    row("web page: load to notice drawn (mean of 5)", loadMs.toFixed(0) + " ms (" + Math.min(...loads).toFixed(0) +
      " to " + Math.max(...loads).toFixed(0) + ")", "under 1 s", loadMs < 1000);

    const page = await h.openPage(browser, server.url);
    await key(page, "Space");
    await h.waitFor("graphics", () => page.evaluate(() => noteramaTest.graphicsShown()));
    await h.waitForQuietScreen(page);

    // Press to tone: the press's event time to the audio block that carries
    // the change out of the tone generator, 20 presses.
    const at = await h.canvasPoint(page, 333, 320);
    const delays = [];
    for (let i = 0; i < 20; ++i) {
      const toneCount = await page.evaluate(() => noteramaTest.toneOut().length);
      await page.mouse.move(at.x, at.y);
      await page.mouse.down();
      const out = await h.waitFor("the tone", async () => {
        const tones = await page.evaluate(() => noteramaTest.toneOut());
        return tones.slice(toneCount).find(([, hz]) => hz === 394);
      });
      const press = await page.evaluate(() => noteramaTest.pressMs().at(-1));
      delays.push(out[0] - press);
      await sleep(60 + 13 * i % 40);
      await page.mouse.up();
      await sleep(100);
    }
    const worst = Math.max(...delays);
    row("web page: press to tone leaving the tone generator (20)", worst.toFixed(1) + " ms worst (mean " +
      (delays.reduce((a, b) => a + b) / delays.length).toFixed(1) + ")", "under 30 ms", worst < 30);

    // Playback steps at 23 ms, in a visible tab and then in a hidden one.
    const folder = fs.mkdtempSync(path.join(require("os").tmpdir(), "noterama-bench-"));
    fs.writeFileSync(path.join(folder, "steps"), changingTune());
    fs.writeFileSync(path.join(folder, "sparse"), sparseTune());
    await (await page.$("#add")).uploadFile(path.join(folder, "steps"), path.join(folder, "sparse"));
    await h.waitFor("the files", () => page.evaluate(() => noteramaTest.files().includes("sparse")));
    const play = async (name) => {
      await key(page, "F3");
      await h.waitForQuietScreen(page, 200);
      await page.keyboard.type(name);
      await key(page, "Enter");
      await h.waitForQuietScreen(page, 300);
      const before = (await page.evaluate(() => noteramaTest.speakerLog())).length;
      await key(page, "F5");
      return before;
    };
    const stepsOf = (log) => log.slice(1).map(([ms], i) => ms - log[i][0]).slice(0, 200);
    let before = await play("steps");
    const log = await h.waitFor("200 steps", async () => {
      const l = (await page.evaluate(() => noteramaTest.speakerLog())).slice(before);
      return l.length > 201 ? l : null;
    });
    const steps = stepsOf(log);
    const mean = steps.reduce((a, b) => a + b) / steps.length;
    const sorted = steps.slice().sort((a, b) => a - b);
    row("web page: playback step at 23 ms, 200 steps, visible tab", mean.toFixed(3) + " ms (" +
      sorted[0].toFixed(1) + " to " + sorted[sorted.length - 1].toFixed(1) + ")", "23 ms within 1%",
    Math.abs(mean - 23) <= 0.23);
    await h.waitForQuietScreen(page, 500);

    // Another tab in front: this one is hidden, and the browser may slow its
    // timers. Notes one after the other, and notes far apart.
    for (const [name, cellsPerNote, figure] of [["steps", 1, "notes at every step"],
      ["sparse", 61, "a note every 61 steps"]]) {
      before = await play(name);
      await sleep(300);
      const other = await browser.newPage();
      await other.bringToFront();
      const hiddenFrom = await page.evaluate(() => noteramaTest.nowMs());
      await sleep(8000);
      const hidden = await page.evaluate(() => document.hidden);
      const hiddenLog = (await page.evaluate(() => noteramaTest.speakerLog())).slice(before)
        .filter(([ms, hz]) => ms > hiddenFrom + 2000 && hz !== 0);
      await page.bringToFront();
      await other.close();
      const gaps = hiddenLog.slice(1).map(([ms], i) => (ms - hiddenLog[i][0]) / cellsPerNote);
      const mean = gaps.length ? gaps.reduce((a, b) => a + b) / gaps.length : NaN;
      row("web page: playback step in a hidden tab, " + figure + (hidden ? "" : " (not hidden)"),
        gaps.length ? mean.toFixed(1) + " ms (" + gaps.length + " gaps, 6 s)" : "no note in 6 s", "-");
      await key(page, "F6");
      await h.waitForQuietScreen(page, 500);
    }
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error("web_run: " + error.message);
  process.exit(1);
});
