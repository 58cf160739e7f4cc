// A PulseAudio daemon of the bench's own, in a temporary folder: a null sink
// for the browser to play into, and its monitor read back by parec, each
// chunk time-stamped on arrival with performance.now(), the clock the bench
// sends its presses on.
import childProcess from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { performance } from "node:perf_hooks";
import { sleep, waitFor } from "../tests/web/harness.js";

export const RATE = 44100;
const SINK = "bench";

// Resolves to {env, close}: env has what a client (Chromium, parec) needs
// to reach the daemon and no other.
export async function startPulse() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "noterama-pulse-"));
  const socket = path.join(dir, "native");
  const env = { ...process.env, XDG_RUNTIME_DIR: dir, HOME: dir, PULSE_SERVER: `unix:${socket}` };
  const daemon = childProcess.spawn(
    "pulseaudio",
    [
      "-n",
      "--daemonize=no",
      "--exit-idle-time=-1",
      "--use-pid-file=no",
      "--log-level=error",
      "-L",
      `module-null-sink sink_name=${SINK} rate=${RATE}`,
      "-L",
      `module-native-protocol-unix socket=${socket} auth-anonymous=1`,
    ],
    { env, stdio: ["ignore", "ignore", "pipe"] },
  );
  let errors = "";
  daemon.stderr.on("data", (data) => (errors += data));
  const ended = new Promise((resolve) => daemon.on("exit", resolve));
  await waitFor("PulseAudio", () => {
    if (daemon.exitCode !== null) throw new Error(`pulseaudio ended: ${errors}`);
    return childProcess.spawnSync("pactl", ["info"], { env }).status === 0;
  });
  return {
    env,
    close: async () => {
      daemon.kill();
      await Promise.race([ended, sleep(2000)]);
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

// The sink's monitor, mono 16-bit: {soundAfter(ms), quietSince(ms), chunks,
// close}, once the first chunk has come: parec's first comes some 2 s
// after it starts, and a sound before that would be heard only then.
// soundAfter resolves to the arrival of the first chunk after ms with a
// sample of more than threshold (of full scale); quietSince tells whether
// nothing that loud came since ms; chunks are [arrival ms, frames].
export async function listen(pulse, threshold) {
  const parec = childProcess.spawn(
    "parec",
    [
      `--device=${SINK}.monitor`,
      "--format=s16le",
      `--rate=${RATE}`,
      "--channels=1",
      "--latency-msec=1",
      "--raw",
    ],
    { env: pulse.env, stdio: ["ignore", "pipe", "inherit"] },
  );
  const limit = threshold * 32768;
  const chunks = [];
  const loud = [];
  let carry = Buffer.alloc(0);
  parec.stdout.on("data", (data) => {
    const ms = performance.now();
    const bytes = Buffer.concat([carry, data]);
    const even = bytes.length & ~1;
    carry = bytes.subarray(even);
    chunks.push([ms, even / 2]);
    for (let at = 0; at < even; at += 2) {
      if (Math.abs(bytes.readInt16LE(at)) > limit) {
        loud.push(ms);
        return;
      }
    }
  });
  const ended = new Promise((resolve) => parec.on("exit", resolve));
  await waitFor("parec's first sound", () => chunks.length > 0);
  return {
    chunks,
    soundAfter: (ms, timeoutMs = 5000) =>
      waitFor("the sound at the output", () => loud.find((at) => at > ms), timeoutMs),
    quietSince: (ms) => !loud.length || loud.at(-1) <= ms,
    close: async () => {
      parec.kill();
      await ended;
    },
  };
}
