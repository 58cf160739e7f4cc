// Recordings as links: a link from noterama-tool opens in the page as the
// same file, the page's share link imports back with the tool, and damaged
// links are refused with the reason the tool gives.
import assert from "node:assert/strict";
import childProcess from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import test from "node:test";
import { TOOL, waitFor, withPage } from "./harness.js";

const tool = (args) => childProcess.spawnSync(TOOL, args, { encoding: "utf8" });

// A tune: runs of keys and rests, an end mark, the rest of the file zero.
function tune() {
  const bytes = Buffer.alloc(30000);
  let at = 0;
  for (const [cell, count] of [
    [5, 40],
    [0, 20],
    [12, 30],
    [36, 3],
    [1, 1],
    [0, 7],
    [20, 55],
  ]) {
    bytes.fill(cell, at, at + count);
    at += count;
  }
  bytes[at] = 50;
  return bytes;
}

const status = (page) => page.evaluate(() => document.getElementById("status").textContent);
const files = (page) => page.evaluate(() => window.noteramaTest.files());

test("links open in the page as the tool makes them and go back to the tool as the page makes them", async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "noterama-links-"));
  const bytes = tune();
  fs.writeFileSync(path.join(dir, "waltz.1"), bytes);
  const made = tool(["link", path.join(dir, "waltz.1")]);
  assert.equal(made.status, 0, made.stderr);
  const fragment = made.stdout.trim();

  await withPage(
    async (page) => {
      await waitFor("the file from the link", async () => (await files(page)).includes("waltz.1"));
      assert.deepEqual(Buffer.from(await page.evaluate(() => window.noteramaTest.file("waltz.1"))), bytes);
      assert.match(await status(page), /put waltz\.1 into the folder/);
      // The address no longer holds it: a reload adds nothing twice.
      assert.equal(await page.evaluate(() => location.hash), "");

      // The page's own link of it, back through the tool.
      await page.evaluate(() =>
        [...document.querySelectorAll("#files li")]
          .find((item) => item.textContent.includes("waltz.1"))
          .querySelector("button")
          .click(),
      );
      const address = await page.$eval("#share-link", (field) => field.value);
      assert.ok(address.startsWith("http://127.0.0.1:"), address);
      const back = path.join(dir, "back");
      const imported = tool(["import", "--from-link", address, back]);
      assert.equal(imported.status, 0, imported.stderr);
      assert.deepEqual(fs.readFileSync(back), bytes);

      // Copied where the clipboard takes it; where it refuses, the page
      // says the link is selected instead.
      for (const [takes, said] of [
        [true, "The link is copied."],
        [false, "The link is selected: copy it with the browser's Copy."],
      ]) {
        await page.evaluate((takes) => {
          window.copiedText = null;
          navigator.clipboard.writeText = (text) => {
            window.copiedText = text;
            return takes ? Promise.resolve() : Promise.reject(new Error("refused"));
          };
        }, takes);
        await page.click("#copy");
        await waitFor(
          `the status after a copy the clipboard ${takes ? "takes" : "refuses"}`,
          async () => (await status(page)) === said,
        );
        assert.equal(await page.evaluate(() => window.copiedText), address);
      }

      // The same link again: nothing changes.
      await page.evaluate((hash) => {
        location.hash = hash;
      }, fragment);
      await waitFor("the answer", async () => /already in the folder/.test(await status(page)));

      // Damaged and hostile links add nothing and say why, as the tool does.
      const before = await files(page);
      const cells = fragment.slice(fragment.lastIndexOf(":") + 1);
      for (const bad of [
        "rec=1:short:yA2999", // the cells fall short of 30000
        "rec=1:long:yA29999A", // one cell too many
        "rec=1:keys:zA29999", // a cell of 51
        `rec=1:a%2Fb:${cells}`, // a name with '/'
        `rec=1:..:${cells}`, // a name that is no file's
        "rec=1:huge:A99999999999999999999", // a run beyond all bounds
        `rec=1:thirteen.char:${cells}`, // a name longer than 12 characters
        "rec=2:later:yA29999", // a format yet to come
        "rec=garbage",
      ]) {
        const refused = tool(["import", "--from-link", bad, path.join(dir, "refused")]);
        assert.notEqual(refused.status, 0, bad);
        const reason = refused.stderr.trim().replace(/^noterama-tool: cannot import the link: /, "");
        await page.evaluate((hash) => {
          location.hash = hash;
        }, bad);
        await waitFor(
          `the refusal of ${bad}`,
          async () => (await status(page)) === `The link added nothing: ${reason}.`,
        );
        assert.deepEqual(await files(page), before, bad);
        await page.evaluate(() => {
          document.getElementById("status").textContent = "";
        });
      }
    },
    { url: `#${fragment}` },
  );
  fs.rmSync(dir, { recursive: true, force: true });
});
