// Beside the program's screen, which stays as the program draws it, the
// page's status line says what a load or a save came to, a damaged file in
// noterama-tool's words; and the manual opens as text over the page.
import assert from "node:assert/strict";
import childProcess from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import test from "node:test";
import {
  TOOL,
  clearStatus,
  enterFileName,
  pressKey,
  recordKey,
  saveAs,
  statusLine,
  toMainScreen,
  waitFor,
  withPage,
} from "./harness.js";

const says = (page, words) =>
  waitFor(`the status line to say ${words}`, async () => (await statusLine(page)) === words);

test("the status line tells what each load and save came to, the screen's dialog staying open", async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "noterama-status-"));
  const junk = path.join(dir, "junk");
  fs.writeFileSync(junk, Buffer.alloc(100, 60));
  const info = childProcess.spawnSync(TOOL, ["info", junk], { encoding: "utf8", cwd: dir });
  assert.notEqual(info.status, 0);
  const damage = info.stderr
    .trim()
    .replace(/^noterama-tool: /, "")
    .replace(junk, "junk");
  assert.match(damage, /^junk is not a sound recording: it is 100 bytes long/);

  await withPage(async (page) => {
    await toMainScreen(page);
    const add = await page.$("#add");
    await add.uploadFile(junk);
    await says(page, "junk is in the folder (100 bytes: not a recording).");

    await enterFileName(page, "F3", "junk");
    await says(page, `${damage}.`);
    // The load dialog is still open: the next name goes to it.
    await clearStatus(page);
    await page.keyboard.type("nothing");
    await pressKey(page, "Enter");
    await says(page, "No file named nothing.");
    // Typed in one go, with no frame of the page between the keys.
    await page.evaluate(() => {
      const screen = document.getElementById("screen");
      for (const [key, code] of [
        ["a", "KeyA"],
        ["/", "Slash"],
        ["b", "KeyB"],
        ["Enter", "Enter"],
      ]) {
        screen.dispatchEvent(new KeyboardEvent("keydown", { key, code, bubbles: true, cancelable: true }));
      }
    });
    await says(page, "a/b was not loaded: / cannot be in a name.");
    await pressKey(page, "Escape");

    await recordKey(page, 235, 400);
    await saveAs(page, "tune1");
    await enterFileName(page, "F4", "x/y");
    await says(page, "x/y was not saved: / cannot be in a name.");
    await pressKey(page, "Escape");
    await enterFileName(page, "F3", "tune1");
    await says(page, "Loaded tune1.");
  });
  fs.rmSync(dir, { recursive: true, force: true });
});

test("the manual opens as text over the running page, and the way back leaves the program as it was", async () => {
  const manual = fs.readFileSync(path.join(process.env.NOTERAMA_WEB_DIR, "noterama.doc"), "utf8");
  await withPage(async (page) => {
    await toMainScreen(page);
    await page.evaluate(() => {
      window.notReloaded = true;
    });
    const shown = () => page.$eval("#manual", (view) => !view.hidden);
    for (const back of [
      () => page.click("#manual-back"),
      () => page.goBack(),
      () => page.keyboard.press("Escape"),
    ]) {
      await page.click("#manual-link");
      await waitFor("the manual", shown);
      assert.equal(await page.$eval("#manual-text", (text) => text.textContent), manual);
      await back();
      await waitFor("the page again", async () => !(await shown()));
    }
    assert.equal(await page.evaluate(() => window.notReloaded), true);
    assert.equal(await page.evaluate(() => window.noteramaTest.graphicsShown()), true);
  });
});
