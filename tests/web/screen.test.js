// The page's screen: the notice and the main screen as noterama-headless
// shows them, the whole scale in wide and narrow tabs, keys by the character
// typed, keys kept from the browser, and the ended program.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import test from "node:test";
import {
  canvasRgb,
  countDifferent,
  makeRunFolder,
  pressKey,
  readPng,
  runHeadless,
  waitFor,
  waitForQuietScreen,
  withPage,
} from "./harness.js";

// A palette of sixteen different colours, so that a screenshot's colours
// tell its colour indices.
function distinctPalette() {
  const lines = [];
  for (let k = 0; k < 16; ++k) lines.push(4 * k, 63 - 4 * k, (17 * k) % 64);
  return `${lines.join("\n")}\n`;
}

function indicesFromRgb(shot, palette) {
  const levels = palette.trim().split("\n").map(Number);
  const byColor = new Map();
  for (let k = 0; k < 16; ++k) {
    const [r, g, b] = [0, 1, 2].map((c) => Math.floor((levels[3 * k + c] * 255) / 63));
    byColor.set((r << 16) | (g << 8) | b, k);
  }
  const indices = [];
  for (let i = 0; i < shot.rgb.length; i += 3) {
    const k = byColor.get((shot.rgb[i] << 16) | (shot.rgb[i + 1] << 8) | shot.rgb[i + 2]);
    indices.push(k === undefined ? -1 : k);
  }
  return indices;
}

// Sends a key event to the canvas as a layout would: key is the character
// typed, code the key's place. Whether the page kept it from the browser.
function dispatchKey(page, key, code) {
  return page.evaluate(
    (key, code) => {
      const event = new KeyboardEvent("keydown", { key, code, bubbles: true, cancelable: true });
      document.getElementById("screen").dispatchEvent(event);
      return event.defaultPrevented;
    },
    key,
    code,
  );
}

const pixels = (page) => page.evaluate(() => window.noteramaTest.pixels());
const graphicsShown = (page) => page.evaluate(() => window.noteramaTest.graphicsShown());

test("the notice and then the main screen equal noterama-headless's, pixel for pixel", async () => {
  const palette = distinctPalette();
  const dir = makeRunFolder({ "noterama.pal": palette });
  runHeadless(dir, [
    "shot notice.png",
    "wait 100",
    "key Space",
    "wait 500",
    "shot main.png",
    "key ,",
    "key ,",
    "key d",
    "wait 300",
    "shot keys.png",
    "key F1",
    "wait 100",
  ]);
  await withPage(async (page) => {
    await waitForQuietScreen(page);
    const notice = readPng(path.join(dir, "notice.png"));
    assert.equal(notice.height, 400);
    assert.equal(countDifferent(await canvasRgb(page), notice.rgb), 0, "the notice differs");

    // The palette goes into the page's folder from the user's disk, where the
    // program finds it first.
    const upload = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "noterama-upload-")), "noterama.pal");
    fs.writeFileSync(upload, palette);
    const input = await page.$("#add");
    await input.uploadFile(upload);
    await waitFor("the palette in the folder", () =>
      page.evaluate(() => window.noteramaTest.files().includes("noterama.pal")),
    );

    await pressKey(page, "Space");
    await waitFor("graphics", () => graphicsShown(page));
    await waitForQuietScreen(page);
    const main = readPng(path.join(dir, "main.png"));
    assert.equal(
      countDifferent(await pixels(page), indicesFromRgb(main, palette)),
      0,
      "the colour indices differ",
    );
    assert.equal(countDifferent(await canvasRgb(page), main.rgb), 0, "the canvas differs");

    // Characters by the key typed, whatever its place: ',' where a French
    // keyboard has it, 'd' where Dvorak has it; an 'm' at the place of ','
    // is no ','.
    assert.equal(await dispatchKey(page, ",", "KeyM"), true);
    assert.equal(await dispatchKey(page, "m", "Comma"), true);
    assert.equal(await dispatchKey(page, ",", "KeyM"), true);
    assert.equal(await dispatchKey(page, "d", "KeyH"), true);
    await waitForQuietScreen(page);
    const keys = readPng(path.join(dir, "keys.png"));
    assert.equal(
      countDifferent(await pixels(page), indicesFromRgb(keys, palette)),
      0,
      "the keys by character did not act as in noterama-headless",
    );
  });
});

test("keys the program reads never reach the browser; F5 plays instead of reloading", async () => {
  await withPage(async (page) => {
    // Function keys and Esc come by their place, whatever the layout calls them.
    const cases = [
      ["Unidentified", "F1", false],
      ["F5", "F5", true],
      ["F10", "F10", true],
      ["F12", "F12", true],
      ["Unidentified", "Escape", true],
      ["Backspace", "Backspace", true],
      ["ArrowUp", "Numpad8", true],
      ["y", "KeyZ", true],
      ["é", "Digit2", false],
      ["Shift", "ShiftLeft", false],
      ["Dead", "BracketLeft", false],
      // Last: past the notice it turns keys play on, which takes the keys above.
      ["Tab", "Tab", true],
    ];
    // F1 is left out at first: it would end the program.
    for (const [key, code, taken] of cases.filter(([, code]) => code !== "F1")) {
      assert.equal(await dispatchKey(page, key, code), taken, `${key} at ${code}`);
    }
    await page.evaluate(() => {
      window.notReloaded = true;
    });
    await pressKey(page, "Space");
    await waitFor("graphics", () => graphicsShown(page));
    await pressKey(page, "F5");
    await waitForQuietScreen(page, 800);
    assert.equal(await page.evaluate(() => window.notReloaded), true, "F5 reloaded the page");

    // F1 quits the program, not the tab: the text screen, and a way back.
    assert.equal(await dispatchKey(page, "Unidentified", "F1"), true);
    await waitFor("the end", () => page.evaluate(() => !document.getElementById("ended").hidden));
    assert.equal(await page.evaluate(() => window.notReloaded), true);
    assert.equal(await graphicsShown(page), false);
    await page.click("#again");
    await waitFor("the notice again", () =>
      page.evaluate(() => document.getElementById("ended").hidden && window.noteramaTest.screenVersion() > 0),
    );
    await pressKey(page, "Space");
    await waitFor("graphics again", () => graphicsShown(page));
  });
});

test("the keys reach the program from the start and after a click on a button beside the screen", async () => {
  await withPage(async (page) => {
    // No click first: the screen has the focus.
    await page.keyboard.press("Space");
    await waitFor("graphics", () => graphicsShown(page));
    const helpShown = async () => (await pixels(page))[440 * 640 + 300] === 15;
    // A button of the panel, then one of the PC's keys, each by the mouse.
    for (const button of ["#show-keys", "#key-row button:last-child"]) {
      await page.click(button);
      await page.keyboard.press("F2");
      await waitFor(`the help panel after a click on ${button}`, helpShown);
      await page.keyboard.press("Escape");
      await waitFor("the help panel to close", async () => !(await helpShown()));
    }
  });
});

test("the screen takes the largest whole scale where it fills the tab, else larger with sharp edges", async () => {
  // [tab's width, height, the screen's scale, the scale its copy is drawn at (0: none)]
  for (const [width, height, scale, copyScale] of [
    [1920, 1080, 2, 0],
    [2400, 1600, 3, 0],
    [1280, 800, 1.5, 2],
    [1280, 720, 1.5, 2],
    [1366, 768, 1.6, 2],
    [800, 900, 1.25, 2],
  ]) {
    await withPage(
      async (page) => {
        await waitForQuietScreen(page);
        const box = await page.evaluate(() => {
          const rect = (element) => {
            const r = element.getBoundingClientRect();
            return [r.left, r.top, r.width, r.height];
          };
          const screen = document.getElementById("screen");
          const larger = document.getElementById("screen-larger");
          // The copy's pixels that are not its canvas's pixel under them.
          let blurred = 0;
          if (!larger.hidden) {
            const k = larger.width / screen.width;
            const small = screen.getContext("2d").getImageData(0, 0, screen.width, screen.height).data;
            const big = larger.getContext("2d").getImageData(0, 0, larger.width, larger.height).data;
            for (let y = 0; y < larger.height; ++y) {
              for (let x = 0; x < larger.width; ++x) {
                const from = (Math.floor(y / k) * screen.width + Math.floor(x / k)) * 4;
                const to = (y * larger.width + x) * 4;
                if ([0, 1, 2].some((c) => small[from + c] !== big[to + c])) ++blurred;
              }
            }
          }
          return {
            stage: rect(document.getElementById("stage")),
            screen: rect(screen),
            rendering: getComputedStyle(screen).imageRendering,
            copy: larger.hidden ? null : rect(larger),
            copyScale: larger.hidden ? 0 : larger.width / screen.width,
            copyHeight: larger.height / screen.height,
            copyTakesEvents: getComputedStyle(larger).pointerEvents !== "none",
            blurred,
          };
        });
        const what = `${width} x ${height}`;
        assert.deepEqual(
          box.screen.slice(2).map((n) => Math.round(n)),
          [640 * scale, 480 * scale],
          what,
        );
        // Centred in its stage.
        assert.ok(Math.abs(box.screen[0] - box.stage[0] - (box.stage[2] - box.screen[2]) / 2) <= 1, what);
        assert.ok(Math.abs(box.screen[1] - box.stage[1] - (box.stage[3] - box.screen[3]) / 2) <= 1, what);
        assert.equal(box.rendering, "pixelated", what);
        assert.equal(box.copyScale, copyScale, what);
        if (copyScale) {
          assert.deepEqual(box.copy, box.screen, `${what}: the copy lies over the screen`);
          assert.equal(box.copyHeight, copyScale, what);
          assert.equal(box.blurred, 0, `${what}: the copy is drawn at a whole scale`);
          assert.equal(box.copyTakesEvents, false, what);
        }
      },
      { width, height },
    );
  }
});
