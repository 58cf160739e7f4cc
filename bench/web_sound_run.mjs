// The page's press to sound from outside the browser (make bench runs it
// after web_run.mjs):
//
//   node bench/web_sound_run.mjs TEST_PAGE_DIR
//
// Headless Chromium plays into a PulseAudio null sink of the bench's own;
// its monitor, read by parec, is time-stamped on arrival on the clock the
// presses are sent on. From the moment a press is sent to the first sound
// above the threshold, the median of 20, for the page (a piano key pressed
// by the mouse) and for a bare Web Audio page (an oscillator started on the
// same pointerdown). Printed, never asserted: both see the same capture, so
// their difference is the page's own.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { performance } from "node:perf_hooks";
import { canvasPoint, launch, openPage, serve, sleep, toMainScreen, waitFor } from "../tests/web/harness.js";
import { RATE, listen, startPulse } from "./pulse_session.mjs";

const PRESSES = 20;
// Of full scale: the page's tone is at 0.21, the bare oscillator at 1.
const THRESHOLD = 0.02;

// The bare page: an oscillator started on each pointerdown, stopped on the
// pointerup; its context made on the first press, with the page's latency
// hint or the browser's default.
const BARE_PAGE = `<!doctype html>
<title>bare oscillator</title>
<style>html, body { margin: 0; width: 100%; height: 100%; }</style>
<script>
  const hint = new URLSearchParams(location.search).get("hint");
  let oscillator = null;
  document.addEventListener("pointerdown", () => {
    if (!window.audio) window.audio = hint === null ? new AudioContext() : new AudioContext({ latencyHint: Number(hint) });
    oscillator = new OscillatorNode(window.audio, { frequency: 394 });
    oscillator.connect(window.audio.destination);
    oscillator.start();
  });
  document.addEventListener("pointerup", () => oscillator && oscillator.stop());
  window.noteramaTest = {
    started: () => true,
    audioTimes: () => {
      const audio = window.audio;
      return { base: audio.baseLatency, output: audio.outputLatency, rate: audio.sampleRate };
    },
  };
</script>
`;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

function row(figure, measured, aim, met) {
  const verdict = met === undefined ? "" : met ? "met" : "MISSED";
  console.log(`| ${figure.padEnd(62)} | ${measured.padEnd(32)} | ${aim.padEnd(24)} | ${verdict.padEnd(6)} |`);
}

// PRESSES presses of the mouse at its place on the page, each once the
// output has been quiet a while: from just before the press is sent to the
// first sound's arrival, with the page's context's latencies.
async function pressesToSound(page, capture) {
  const delays = [];
  for (let i = 0; i < PRESSES; ++i) {
    await waitFor("the output to fall quiet", () => capture.quietSince(performance.now() - 150));
    const sent = performance.now();
    await page.mouse.down();
    delays.push((await capture.soundAfter(sent)) - sent);
    await sleep(60 + ((13 * i) % 40));
    await page.mouse.up();
    await sleep(100);
  }
  return delays;
}

const latencies = async (page) => {
  const times = await page.evaluate(() => window.noteramaTest.audioTimes());
  return `base ${(times.base * 1000).toFixed(1)} ms, output ${(times.output * 1000).toFixed(1)} ms, ${times.rate} Hz`;
};

async function main() {
  const testPageDir = path.resolve(process.argv[2]);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "noterama-bare-"));
  fs.writeFileSync(path.join(folder, "index.html"), BARE_PAGE);
  const pulse = await startPulse();
  // Chromium's sound goes to the daemon above, and is not muted.
  Object.assign(process.env, { PULSE_SERVER: pulse.env.PULSE_SERVER });
  const capture = await listen(pulse, THRESHOLD);
  const pageServer = await serve(testPageDir);
  const bareServer = await serve(folder);
  const browser = await launch({ audible: true });
  try {
    const page = await openPage(browser, pageServer.url);
    await toMainScreen(page);
    const at = await canvasPoint(page, 333, 320);
    await page.mouse.move(at.x, at.y);
    // The first pointer move over the page takes some 6 ms of its thread,
    // once (a later one well under 1 ms); a hand presses later than that.
    await sleep(200);
    const pageDelays = await pressesToSound(page, capture);
    const pageLatency = await latencies(page);
    await page.close();

    const bare = {};
    for (const [name, query] of [
      ["page's hint", "?hint=0"],
      ["default hint", ""],
    ]) {
      const tab = await openPage(browser, bareServer.url + query);
      await tab.mouse.move(100, 100);
      // The first press makes the context: heard, not counted.
      await tab.mouse.down();
      await capture.soundAfter(performance.now() - 1);
      await tab.mouse.up();
      bare[name] = { delays: await pressesToSound(tab, capture), latency: await latencies(tab) };
      await tab.close();
    }

    const floor = median(bare["page's hint"].delays);
    const pageMs = median(pageDelays);
    const spread = (delays) => `${Math.min(...delays).toFixed(1)} to ${Math.max(...delays).toFixed(1)}`;
    row(
      "web page: press to sound at the output, from outside (20)",
      `${pageMs.toFixed(1)} ms median (${spread(pageDelays)})`,
      "within 3 ms of the bare",
      pageMs - floor <= 3,
    );
    // The page starts its sound at the notice's key: the first press after
    // it is heard as soon as the others.
    row("web page: the first press after the notice, from outside", `${pageDelays[0].toFixed(1)} ms`, "-");
    for (const [name, { delays }] of Object.entries(bare)) {
      row(
        `bare Web Audio oscillator, ${name} (20)`,
        `${median(delays).toFixed(1)} ms median (${spread(delays)})`,
        "-",
      );
    }
    row(
      "web page: its excess over the bare oscillator, page's hint",
      `${(pageMs - floor).toFixed(1)} ms`,
      "-",
    );
    const chunkMs = median(capture.chunks.map(([, frames]) => (frames * 1000) / RATE));
    const gaps = capture.chunks.slice(1).map(([ms], i) => ms - capture.chunks[i][0]);
    console.log(
      `contexts: page ${pageLatency}; bare, page's hint ${bare["page's hint"].latency};` +
        ` bare, default ${bare["default hint"].latency}`,
    );
    console.log(
      `capture: chunks of ${chunkMs.toFixed(2)} ms of sound (median), arriving ${median(gaps).toFixed(2)} ms apart`,
    );
  } finally {
    await browser.close();
    await pageServer.close();
    await bareServer.close();
    await capture.close();
    await pulse.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`web_sound_run: ${error.message}`);
  process.exit(1);
});
