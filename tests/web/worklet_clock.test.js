// The audio worklet's wall clock, in Node: the page's module and tone.wasm
// in a stand-in of the audio thread's scope, with Temporal (Chromium's) and
// without it (Date.now(), whole milliseconds: browsers without Temporal). A
// change must land in the block where the page's time puts it, and a report
// must never read short.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import test from "node:test";
import vm from "node:vm";

const RATE = 44100;
const FRAMES = 128;
const moduleSource = fs.readFileSync(path.join(process.env.NOTERAMA_WEB_DIR, "tone_worklet.js"), "utf8");
const toneModule = await WebAssembly.compile(
  fs.readFileSync(path.join(process.env.NOTERAMA_WEB_DIR, "tone.wasm")),
);

// The worklet's processor in a scope of its own, whose clocks read what
// clocks gives, and what it reports.
function startProcessor(clocks, clock) {
  const reports = [];
  const scope = {
    WebAssembly,
    sampleRate: RATE,
    currentFrame: 0,
    Date: { now: clocks.dateNow },
    AudioWorkletProcessor: class {
      constructor() {
        this.port = { postMessage: (message) => reports.push(message) };
      }
    },
    registerProcessor: (name, processor) => {
      scope.registered = processor;
    },
  };
  if (clocks.temporalNs)
    scope.Temporal = { Now: { instant: () => ({ epochNanoseconds: clocks.temporalNs() }) } };
  vm.runInNewContext(moduleSource, scope);
  const processor = new scope.registered({
    processorOptions: { module: toneModule, clock, report: true },
  });
  return { processor, reports };
}

function renderBlock(processor) {
  const output = [new Float32Array(FRAMES)];
  processor.process([], [output]);
  return output[0];
}

test("a change lands where its time falls in the block, on either wall clock, as on the audio clock", () => {
  // The audio clock's first block ends 128 frames in; a change 1.5 ms
  // before a block's end starts 66 frames before it on every clock.
  const audioEndMs = (FRAMES * 1000) / RATE;
  const audio = startProcessor({ dateNow: () => 0 }, "audio");
  audio.processor.port.onmessage({ data: [audioEndMs - 1.5, 440] });
  const expected = renderBlock(audio.processor);
  assert.ok(expected.slice(0, 60).every((s) => s === 0) && expected.some((s) => s !== 0));

  const cases = [
    // Date.now() counts whole milliseconds: the block ends in the middle of one.
    {
      name: "Date.now()",
      clocks: { dateNow: () => 1_700_000_000_000 },
      endMs: 1_700_000_000_000.5,
      leftMs: 1_700_000_000_001,
    },
    // Temporal counts tenths here: 0.37 ms into a millisecond, which whole ones would lose.
    {
      name: "Temporal",
      clocks: { dateNow: () => 0, temporalNs: () => 1_700_000_000_000_370_000n },
      endMs: 1_700_000_000_000.42,
      leftMs: 1_700_000_000_000.47,
    },
  ];
  for (const { name, clocks, endMs, leftMs } of cases) {
    const wall = startProcessor(clocks, "wall");
    wall.processor.port.onmessage({ data: [endMs - 1.5, 440] });
    const samples = renderBlock(wall.processor);
    assert.deepEqual(
      Array.from(samples),
      Array.from(expected),
      `${name}: the change is not where its time puts it`,
    );
    assert.equal(wall.reports.length, 1, `${name}: one report`);
    const [[reportMs, hz]] = wall.reports[0].tones;
    assert.equal(hz, 440);
    assert.ok(Math.abs(reportMs - leftMs) < 1e-3, `${name}: reported at ${reportMs}, not ${leftMs}`);
  }
});
