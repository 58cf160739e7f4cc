// The web page's figures beside their aims, from the page in headless
// Chromium (make bench runs it after noterama-bench):
//
//   node bench/web_run.mjs WEB_DIR TEST_PAGE_DIR
//
// Printed, never asserted: the size of the page users get (WEB_DIR), and
// from the tests' page, whose hooks tell what the page heard: load to the
// notice drawn, a press on a key (the mouse's, then a computer key's with
// keys play on) to its tone leaving the tone generator, the playback step at
// 23 ms over 200 steps in a visible tab and in a hidden one, and a hidden
// tab's sparse notes.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {
  canvasPoint,
  launch,
  loadAndPlay,
  openPage,
  pressKey,
  serve,
  sleep,
  speakerLog,
  toMainScreen,
  waitFor,
  waitForQuietScreen,
} from "../tests/web/harness.js";

const RECORDING_BYTES = 30000;
const END_MARK = 50;

function row(figure, measured, aim, met) {
  const verdict = met === undefined ? "" : met ? "met" : "MISSED";
  console.log(`| ${figure.padEnd(62)} | ${measured.padEnd(32)} | ${aim.padEnd(24)} | ${verdict.padEnd(6)} |`);
}

function sizeBytes(dir) {
  return fs.readdirSync(dir).reduce((sum, name) => {
    const file = path.join(dir, name);
    return sum + (fs.statSync(file).isDirectory() ? sizeBytes(file) : fs.statSync(file).size);
  }, 0);
}

const mean = (values) => values.reduce((a, b) => a + b) / values.length;

// cells of keys that change at every step, then the end mark.
function changingTune(cells) {
  const bytes = Buffer.alloc(RECORDING_BYTES);
  for (let i = 0; i < cells; ++i) bytes[i] = i % 2 ? 13 : 1;
  bytes[cells] = END_MARK;
  return bytes;
}

// Short notes 60 rests apart (1.4 s): a tab mostly silent.
function sparseTune() {
  const bytes = Buffer.alloc(RECORDING_BYTES);
  for (let i = 0; i < 20; ++i) bytes[61 * i] = 1 + (i % 12);
  bytes[61 * 20] = END_MARK;
  return bytes;
}

const hooks = (page, name, ...args) =>
  page.evaluate((name, ...args) => window.noteramaTest[name](...args), name, ...args);

async function main() {
  const [webDir, testPageDir] = process.argv.slice(2).map((dir) => path.resolve(dir));
  const bytes = sizeBytes(webDir);
  row("web page: files of build/web", `${(bytes / 1e6).toFixed(2)} MB`, "under 2 MB", bytes < 2e6);

  const server = await serve(testPageDir);
  const browser = await launch({ throttleHidden: true, muted: true });
  try {
    // Load to notice: from the start of the page's loading to the first
    // frame that shows the notice, the mean of five fresh loads.
    const loads = [];
    for (let i = 0; i < 5; ++i) {
      const page = await openPage(browser, server.url);
      await waitForQuietScreen(page);
      // The notice's last line drawn: the frame after its last change.
      loads.push(await hooks(page, "frameMs"));
      await page.close();
    }
    const loadMs = mean(loads);
    const loadRange = `${Math.min(...loads).toFixed(0)} to ${Math.max(...loads).toFixed(0)}`;
    row(
      "web page: load to notice drawn (mean of 5)",
      `${loadMs.toFixed(0)} ms (${loadRange})`,
      "under 1 s",
      loadMs < 1000,
    );

    const page = await openPage(browser, server.url);
    await toMainScreen(page);

    // Press to tone, 20 presses: from the press's event time (the page's
    // performance clock) to the moment the audio worklet has rendered the
    // block that carries the change, on the worklet's wall clock taken after
    // rendering, less the page's performance.timeOrigin. That clock is taken
    // as the end of its step (a tenth of a millisecond with Temporal, a whole
    // one with Date.now()), so a delay may read that much long, never short.
    // Twenty presses by press() and releases by release(), each to the tone
    // of hz: the delays.
    const pressesToTone = async (press, release, hz) => {
      const delays = [];
      for (let i = 0; i < 20; ++i) {
        const toneCount = (await hooks(page, "toneOut")).length;
        await press();
        const out = await waitFor("the tone", async () =>
          (await hooks(page, "toneOut")).slice(toneCount).find(([, toneHz]) => toneHz === hz),
        );
        delays.push(out[0] - (await hooks(page, "pressMs")).at(-1));
        await sleep(60 + ((13 * i) % 40));
        await release();
        await sleep(100);
      }
      return delays;
    };
    const pressRow = (figure, delays) => {
      const worst = Math.max(...delays);
      row(figure, `${worst.toFixed(1)} ms worst (mean ${mean(delays).toFixed(1)})`, "under 5 ms", worst < 5);
    };
    const at = await canvasPoint(page, 333, 320);
    await page.mouse.move(at.x, at.y);
    // The first pointer move over the page takes some 6 ms of its thread,
    // once (a later one well under 1 ms); a hand presses later than that.
    await sleep(200);
    pressRow(
      "web page: press to tone leaving the tone generator (20)",
      await pressesToTone(
        () => page.mouse.down(),
        () => page.mouse.up(),
        394,
      ),
    );
    // The same for a computer key with keys play on (Tab): Z by its place,
    // the piano's lowest key, measured the same way from the key's event.
    await pressKey(page, "Tab");
    pressRow(
      "web page: computer key to tone, keys play (20)",
      await pressesToTone(
        () => page.keyboard.down("KeyZ"),
        () => page.keyboard.up("KeyZ"),
        139,
      ),
    );
    await pressKey(page, "Tab");

    // Playback steps at 23 ms, in a visible tab and then in a hidden one.
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "noterama-bench-"));
    fs.writeFileSync(path.join(folder, "steps"), changingTune(201));
    // Long enough for 200 steps after the tab is hidden.
    fs.writeFileSync(path.join(folder, "longsteps"), changingTune(301));
    fs.writeFileSync(path.join(folder, "sparse"), sparseTune());
    await (
      await page.$("#add")
    ).uploadFile(path.join(folder, "steps"), path.join(folder, "longsteps"), path.join(folder, "sparse"));
    await waitFor("the files", async () => (await hooks(page, "files")).includes("sparse"));
    const play = (name) => loadAndPlay(page, name);
    const stepsOf = (log) =>
      log
        .slice(1)
        .map(([ms], i) => ms - log[i][0])
        .slice(0, 200);
    let before = await play("steps");
    const log = await waitFor("200 steps", async () => {
      const played = (await speakerLog(page)).slice(before);
      return played.length > 201 ? played : null;
    });
    const steps = stepsOf(log);
    const stepMs = mean(steps);
    row(
      "web page: playback step at 23 ms, 200 steps, visible tab",
      `${stepMs.toFixed(3)} ms (${Math.min(...steps).toFixed(1)} to ${Math.max(...steps).toFixed(1)})`,
      "23 ms within 1%",
      Math.abs(stepMs - 23) <= 0.23,
    );
    await waitForQuietScreen(page, 500);

    // Another tab in front: this one is hidden, and the browser slows its
    // timers (the bench's Chromium mutes the sound, so that no tab is spared
    // for sounding). 200 steps at 23 ms, from half a second after the tab
    // is hidden; then notes far apart, the tab silent between them.
    const hide = async () => {
      await sleep(300);
      const other = await browser.newPage();
      await other.bringToFront();
      return other;
    };
    before = await play("longsteps");
    let other = await hide();
    let hiddenFrom = (await hooks(page, "nowMs")) + 500;
    const hiddenSteps = stepsOf(
      await waitFor(
        "200 steps in a hidden tab",
        async () => {
          const played = (await speakerLog(page)).slice(before).filter(([ms]) => ms > hiddenFrom);
          const late = (await hooks(page, "nowMs")) > hiddenFrom + 8000;
          return played.length > 200 || late ? played : null;
        },
        20000,
      ),
    );
    let hidden = await page.evaluate(() => document.hidden);
    await page.bringToFront();
    await other.close();
    const hiddenMs = mean(hiddenSteps);
    const hiddenRange = `${Math.min(...hiddenSteps).toFixed(1)} to ${Math.max(...hiddenSteps).toFixed(1)}`;
    row(
      `web page: playback step at 23 ms, 200 steps, hidden tab${hidden ? "" : " (not hidden)"}`,
      hiddenSteps.length === 200
        ? `${hiddenMs.toFixed(3)} ms (${hiddenRange})`
        : `${hiddenSteps.length} steps in 8 s, ${hiddenMs.toFixed(1)} ms`,
      "23 ms within 1%",
      hidden && hiddenSteps.length === 200 && Math.abs(hiddenMs - 23) <= 0.23,
    );
    await pressKey(page, "F6");
    await waitForQuietScreen(page, 500);

    before = await play("sparse");
    other = await hide();
    hiddenFrom = (await hooks(page, "nowMs")) + 2000;
    await sleep(8000);
    hidden = await page.evaluate(() => document.hidden);
    const notes = (await speakerLog(page)).slice(before).filter(([ms, hz]) => ms > hiddenFrom && hz !== 0);
    await page.bringToFront();
    await other.close();
    const gaps = notes.slice(1).map(([ms], i) => (ms - notes[i][0]) / 61);
    row(
      `web page: playback step in a hidden tab, a note every 61 steps${hidden ? "" : " (not hidden)"}`,
      gaps.length ? `${mean(gaps).toFixed(1)} ms (${gaps.length} gaps, 6 s)` : "no note in 6 s",
      "-",
    );
    await pressKey(page, "F6");
    await waitForQuietScreen(page, 500);
    fs.rmSync(folder, { recursive: true, force: true });
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error(`web_run: ${error.message}`);
  process.exit(1);
});
