// The speaker on the audio thread: an audio worklet running the tone
// generator's wasm module (tone.wasm, compiled by the page and handed over in
// the processor's options). The page posts each change of the speaker with
// its time, [ms, hz]; every 128-frame block renders those that came, each at
// its place in time, as the window's sound card does.
//
// Options: module, the compiled tone.wasm; clock, "wall" for a live page
// (the page's times are epoch milliseconds) or "audio" for an offline
// rendering (times on the context's own clock, from 0); changes, [ms, hz]
// in time order given ahead; report, whether the page hears which changes left
// the tone generator and when (the tests' page).

// The wall clock, on the epoch's milliseconds as the page's times are, and
// how fine it counts. The worklet has no performance.now(); Temporal counts
// tenths of a millisecond where the browser gives it, Date.now() whole ones.
const wallClock =
  typeof Temporal !== "undefined"
    ? { nowMs: () => Number(Temporal.Now.instant().epochNanoseconds / 1000n) / 1000, stepMs: 0.1 }
    : { nowMs: () => Date.now(), stepMs: 1 };

class ToneProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const settings = options.processorOptions;
    const instance = new WebAssembly.Instance(settings.module, {
      wasi_snapshot_preview1: {
        proc_exit: (code) => {
          throw new Error(`the tone generator stopped (${code})`);
        },
      },
    });
    this.tone = instance.exports;
    this.tone._initialize();
    this.tone.tone_start(sampleRate);
    this.wallClock = settings.clock === "wall";
    this.report = settings.report;
    this.capture = false;
    // Changes given ahead, each queued once its time has come, as the page's
    // come in.
    this.ahead = (settings.changes || []).slice();
    this.port.onmessage = (event) => {
      if (Array.isArray(event.data)) {
        this.tone.tone_queue(event.data[0], event.data[1]);
      } else {
        this.capture = event.data.capture;
      }
    };
  }

  // When the block rendered now ends, on the clock of the page's times: as
  // the window's sound card, the block ends as it is rendered, and the
  // changes since the last one fall at their places before that.
  blockEndMs(frames) {
    if (!this.wallClock) return ((currentFrame + frames) * 1000) / sampleRate;
    // The middle of the clock's present step.
    return wallClock.nowMs() + wallClock.stepMs / 2;
  }

  process(inputs, outputs) {
    const channels = outputs[0];
    const frames = channels[0].length;
    const endMs = this.blockEndMs(frames);
    while (this.ahead.length && this.ahead[0][0] <= endMs) this.tone.tone_queue(...this.ahead.shift());
    const at = this.tone.tone_render(frames, endMs);
    const samples = new Float32Array(this.tone.memory.buffer, at, frames);
    for (const channel of channels) channel.set(samples);
    if (this.report) {
      const count = this.tone.tone_rendered_count();
      if (count > 0) {
        // The end of the clock's present step, so that a delay measured to
        // here is never short.
        const leftMs = wallClock.nowMs() + wallClock.stepMs;
        const tones = Array.from({ length: count }, (_, i) => [leftMs, this.tone.tone_rendered_hz(i)]);
        this.port.postMessage({ tones });
      }
      if (this.capture) this.port.postMessage({ samples: samples.slice() });
    }
    return true;
  }
}

registerProcessor("noterama-tone", ToneProcessor);
