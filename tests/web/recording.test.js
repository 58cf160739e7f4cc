// A recording made in the page by mouse, saved with F4, kept across a
// reload, loaded with F3 and played with F5 as noterama-headless plays it.
"use strict";

const assert = require("assert");
const path = require("path");
const fs = require("fs");
const test = require("node:test");
const h = require("./harness.js");

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function key(page, name) {
  await page.focus("#screen");
  await page.keyboard.press(name);
}

async function toMainScreen(page) {
  await key(page, "Space");
  await h.waitFor("graphics", () => page.evaluate(() => noteramaTest.graphicsShown()));
  await h.waitForQuietScreen(page);
}

// The steps of a playback: each change's tone and how long it lasted.
function steps(log) {
  const out = [];
  for (let i = 0; i + 1 < log.length; ++i) out.push({hz: log[i][1], ms: log[i + 1][0] - log[i][0]});
  out.push({hz: log[log.length - 1][1], ms: 0});
  return out;
}

test("a recording by mouse is saved, kept across a reload and played as noterama-headless plays it", async () => {
  let file;
  await h.withPage(async (page) => {
    await toMainScreen(page);
    await key(page, "F8");
    await h.waitForQuietScreen(page, 100);
    // Keys held for a while each, slid from one to the next, a rest between.
    for (const [x, y, ms] of [[235, 400, 300], [72, 320, 200], [333, 320, 150]]) {
      const at = await h.canvasPoint(page, x, y);
      await page.mouse.move(at.x, at.y);
      await page.mouse.down();
      await sleep(ms);
      if (x === 72) {
        const next = await h.canvasPoint(page, 204, 400);
        await page.mouse.move(next.x, next.y, {steps: 3});
        await sleep(ms);
      }
      await page.mouse.up();
      await sleep(150);
    }
    await key(page, "F10");
    await h.waitFor("the recording to end", () => page.evaluate(() => noteramaTest.unsaved()));

    // Leaving now would lose it: the browser asks, and staying keeps it.
    const asked = new Promise((resolve) => page.once("dialog", async (dialog) => {
      resolve(dialog.type());
      await dialog.dismiss();
    }));
    await page.evaluate(() => {
      window.notReloaded = true;
      setTimeout(() => location.reload(), 0);
    });
    assert.strictEqual(await asked, "beforeunload");
    await sleep(300);
    assert.strictEqual(await page.evaluate(() => window.notReloaded), true);

    const flushes = await page.evaluate(() => noteramaTest.flushes());
    await key(page, "F4");
    await h.waitForQuietScreen(page, 200);
    await page.keyboard.type("tune1");
    await key(page, "Enter");
    await h.waitFor("the saved file in the browser's storage", () => page.evaluate((before) =>
      noteramaTest.files().includes("tune1") && noteramaTest.flushes() > before && !noteramaTest.unsaved(),
    flushes));
    await page.waitForFunction(() => document.getElementById("files").textContent.includes("tune1"));

    await page.reload({waitUntil: "load"});
    await h.waitForProgram(page);
    assert.deepStrictEqual(await page.evaluate(() => noteramaTest.files()), ["tune1"]);
    file = Buffer.from(await page.evaluate(() => noteramaTest.file("tune1")));
    assert.strictEqual(file.length, 30000);

    await toMainScreen(page);
    await key(page, "F3");
    await h.waitForQuietScreen(page, 200);
    await page.keyboard.type("tune1");
    await key(page, "Enter");
    await h.waitForQuietScreen(page, 300);
    const dir = h.makeRunFolder({tune1: file});
    const headless = h.runHeadless(dir, ["key Space", "wait 500", "key F3", "wait 200", "type tune1",
      "key Enter", "wait 500", "# play", "key F5", "wait 20000", "key F1", "wait 200"]);
    const playMs = 500 + 200 + 500;
    const want = steps(headless.filter(([ms]) => ms >= playMs));
    assert.ok(want.length >= 6, "the recording holds too little: " + JSON.stringify(want));

    // The tones must be the same on every playback, and every step within
    // 1 ms of its length there. A loaded machine's scheduler can hold the
    // browser up for a few milliseconds at any moment: the tune is played
    // up to three times, and one playback must keep every step.
    const misses = [];
    for (let attempt = 0; attempt < 3; ++attempt) {
      const before = (await page.evaluate(() => noteramaTest.speakerLog())).length;
      await key(page, "F5");
      await h.waitFor("the playback to start", async () =>
        (await page.evaluate(() => noteramaTest.speakerLog())).length > before);
      await h.waitForQuietScreen(page, 1000);
      const got = steps((await page.evaluate(() => noteramaTest.speakerLog())).slice(before));
      assert.deepStrictEqual(got.map((s) => s.hz), want.map((s) => s.hz), "the tones differ");
      const off = got.map((s, i) => s.ms - want[i].ms);
      if (off.every((ms) => Math.abs(ms) <= 1)) break;
      misses.push(off.map((ms) => ms.toFixed(2)).join(" "));
      assert.ok(misses.length < 3, "steps off noterama-headless's by more than 1 ms on every playback (ms): " +
        misses.join("; "));
    }
    fs.rmSync(dir, {recursive: true, force: true});
  });
});
