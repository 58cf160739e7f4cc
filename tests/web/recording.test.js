// A recording made in the page by mouse, saved with F4, kept across a
// reload, loaded with F3 and played with F5 as noterama-headless plays it.
import assert from "node:assert/strict";
import fs from "node:fs";
import test from "node:test";
import {
  canvasPoint,
  fileBytes,
  listed,
  makeRunFolder,
  pressKey,
  recordKey,
  runHeadless,
  sleep,
  speakerLog,
  statusLine,
  toMainScreen,
  waitFor,
  waitForProgram,
  waitForQuietScreen,
  withPage,
} from "./harness.js";

// The steps of a playback: each change's tone and how long it lasted.
function steps(log) {
  const out = [];
  for (let i = 0; i + 1 < log.length; ++i) out.push({ hz: log[i][1], ms: log[i + 1][0] - log[i][0] });
  out.push({ hz: log.at(-1)[1], ms: 0 });
  return out;
}

const unsaved = (page) => page.evaluate(() => window.noteramaTest.unsaved());

test("a recording by mouse is saved, kept across a reload and played as noterama-headless plays it", async () => {
  let file;
  await withPage(async (page) => {
    await toMainScreen(page);
    await pressKey(page, "F8");
    await waitForQuietScreen(page, 100);
    // Keys held for a while each, slid from one to the next, a rest between.
    for (const [x, y, ms] of [
      [235, 400, 300],
      [72, 320, 200],
      [333, 320, 150],
    ]) {
      const at = await canvasPoint(page, x, y);
      await page.mouse.move(at.x, at.y);
      await page.mouse.down();
      await sleep(ms);
      if (x === 72) {
        const next = await canvasPoint(page, 204, 400);
        await page.mouse.move(next.x, next.y, { steps: 3 });
        await sleep(ms);
      }
      await page.mouse.up();
      await sleep(150);
    }
    await pressKey(page, "F10");
    await waitFor("the recording to end", () => unsaved(page));

    // Leaving now would lose it: the browser asks, and staying keeps it.
    const asked = new Promise((resolve) =>
      page.once("dialog", async (dialog) => {
        resolve(dialog.type());
        await dialog.dismiss();
      }),
    );
    await page.evaluate(() => {
      window.notReloaded = true;
      setTimeout(() => location.reload(), 0);
    });
    assert.equal(await asked, "beforeunload");
    await sleep(300);
    assert.equal(await page.evaluate(() => window.notReloaded), true);

    const stored = await page.evaluate(() => window.noteramaTest.stored());
    await pressKey(page, "F4");
    await waitForQuietScreen(page, 200);
    await page.keyboard.type("tune1");
    await pressKey(page, "Enter");
    await waitFor("the saved file in the browser's storage", () =>
      page.evaluate(
        (before) =>
          window.noteramaTest.files().includes("tune1") &&
          window.noteramaTest.stored() > before &&
          !window.noteramaTest.unsaved(),
        stored,
      ),
    );
    await page.waitForFunction(() => document.getElementById("files").textContent.includes("tune1"));

    await page.reload({ waitUntil: "load" });
    await waitForProgram(page);
    assert.deepEqual(await page.evaluate(() => window.noteramaTest.files()), ["tune1"]);
    file = Buffer.from(await page.evaluate(() => window.noteramaTest.file("tune1")));
    assert.equal(file.length, 30000);

    await toMainScreen(page);
    await pressKey(page, "F3");
    await waitForQuietScreen(page, 200);
    await page.keyboard.type("tune1");
    await pressKey(page, "Enter");
    await waitForQuietScreen(page, 300);
    const dir = makeRunFolder({ tune1: file });
    const headless = runHeadless(dir, [
      "key Space",
      "wait 500",
      "key F3",
      "wait 200",
      "type tune1",
      "key Enter",
      "wait 500",
      "# play",
      "key F5",
      "wait 20000",
      "key F1",
      "wait 200",
    ]);
    const playMs = 500 + 200 + 500;
    const want = steps(headless.filter(([ms]) => ms >= playMs));
    assert.ok(want.length >= 6, `the recording holds too little: ${JSON.stringify(want)}`);

    // The tones must be the same on every playback, and every step within
    // 1 ms of its length there. A loaded machine's scheduler can hold the
    // browser up for a few milliseconds at any moment: the tune is played
    // up to three times, and one playback must keep every step.
    const misses = [];
    for (let attempt = 0; attempt < 3; ++attempt) {
      const before = (await speakerLog(page)).length;
      await pressKey(page, "F5");
      await waitFor("the playback to start", async () => (await speakerLog(page)).length > before);
      await waitForQuietScreen(page, 1000);
      const got = steps((await speakerLog(page)).slice(before));
      assert.deepEqual(
        got.map((s) => s.hz),
        want.map((s) => s.hz),
        "the tones differ",
      );
      const off = got.map((s, i) => s.ms - want[i].ms);
      if (off.every((ms) => Math.abs(ms) <= 1)) break;
      misses.push(off.map((ms) => ms.toFixed(2)).join(" "));
      assert.ok(
        misses.length < 3,
        `steps off noterama-headless's by more than 1 ms on every playback (ms): ${misses.join("; ")}`,
      );
    }
    fs.rmSync(dir, { recursive: true, force: true });
  });
});

test("a recording left unsaved when the program ends is kept in the folder when the user asks", async () => {
  await withPage(async (page) => {
    await toMainScreen(page);
    await recordKey(page, 235, 400);
    // F1 quits at once, without a question.
    await pressKey(page, "F1");
    await waitFor("the end", () => page.evaluate(() => !document.getElementById("ended").hidden));
    assert.match(await page.$eval("#ended-text", (p) => p.textContent), /not saved/);
    await page.click("#keep");
    await waitFor("the kept file in the folder", async () => (await listed(page)).includes("rescue1.rec"));
    assert.equal(await statusLine(page), "The recording is kept as rescue1.rec: F3 loads it.");
    assert.equal(await page.$eval("#keep", (button) => button.hidden), true);
    const cells = await fileBytes(page, "rescue1.rec");
    assert.equal(cells.length, 30000);
    assert.ok(
      cells.slice(0, 100).some((cell) => cell >= 1 && cell <= 36),
      "no key in the kept recording",
    );

    // Started again and ended with nothing unsaved: nothing to keep.
    await page.click("#again");
    await waitFor("the notice again", () =>
      page.evaluate(() => document.getElementById("ended").hidden && window.noteramaTest.screenVersion() > 0),
    );
    await pressKey(page, "Escape");
    await waitFor("the end again", () => page.evaluate(() => !document.getElementById("ended").hidden));
    assert.equal(await page.$eval("#keep", (button) => button.hidden), true);
  });
});
