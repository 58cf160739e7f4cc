// The page around Noterama's screen: the screen's size, the recordings
// folder with its downloads, files added from the user's disk, recordings as
// links, the end of the program and leaving the page.
"use strict";

var Module = {
  canvas: document.getElementById("screen"),
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};

// Apart from the program's own script, which shares the page's globals.
(() => {
const RECORDING_BYTES = 30000;
const stage = document.getElementById("stage");
const canvas = document.getElementById("screen");
const filesList = document.getElementById("files");
const statusLine = document.getElementById("status");
const keptNote = document.getElementById("kept");
let downloadUrls = [];
let folderReady = false;

function say(text) {
  statusLine.textContent = text;
}

// The largest whole scale that fits; below 1 only when even 1 does not fit.
function fitScreen() {
  const room = Math.min(stage.clientWidth / 640, stage.clientHeight / 480);
  const scale = room >= 1 ? Math.floor(room) : room;
  canvas.style.width = 640 * scale + "px";
  canvas.style.height = 480 * scale + "px";
}
new ResizeObserver(fitScreen).observe(stage);
fitScreen();

function folderPath(name) {
  return Module.noterama.folder + "/" + name;
}

function folderFiles() {
  return FS.readdir(Module.noterama.folder)
    .filter((name) => !name.startsWith("."))
    .filter((name) => FS.isFile(FS.stat(folderPath(name)).mode))
    .sort();
}

function readFile(name) {
  return FS.readFile(folderPath(name));
}

function nameRefusal(name) {
  return UTF8ToString(Module.web.call("web_name_refusal", name));
}

function sameBytes(a, b) {
  return a.length === b.length && a.every((byte, i) => byte === b[i]);
}

// Puts bytes into the folder as name; asks before replacing other bytes.
function putFile(name, bytes) {
  const path = folderPath(name);
  if (FS.analyzePath(path).exists) {
    if (sameBytes(readFile(name), bytes)) return "same";
    if (!window.confirm(name + " is already in the folder. Replace it?")) return "kept";
  }
  FS.writeFile(path, bytes);
  Module.noterama.changed();
  return "added";
}

function listFolder() {
  for (const url of downloadUrls) URL.revokeObjectURL(url);
  downloadUrls = [];
  filesList.replaceChildren();
  const names = folderFiles();
  if (names.length === 0) {
    const item = document.createElement("li");
    item.className = "empty";
    item.textContent = "No recordings yet: F4 saves one.";
    filesList.append(item);
  }
  for (const name of names) {
    const bytes = readFile(name);
    const item = document.createElement("li");
    const label = document.createElement("span");
    label.className = "name";
    label.textContent = name;
    const download = document.createElement("a");
    const url = URL.createObjectURL(new Blob([bytes], {type: "application/octet-stream"}));
    downloadUrls.push(url);
    download.href = url;
    download.download = name;
    download.textContent = "download";
    item.append(label, download);
    if (bytes.length === RECORDING_BYTES) {
      const share = document.createElement("button");
      share.type = "button";
      share.className = "button";
      share.textContent = "link";
      share.addEventListener("click", () => showLink(name));
      item.append(share);
    }
    filesList.append(item);
  }
  keptNote.textContent = Module.noterama.kept
    ? "Kept in this browser's storage for this page."
    : "This browser keeps nothing for the page: download recordings to keep them.";
}

function linkOf(name) {
  const bytes = readFile(name);
  const at = Module._malloc(bytes.length);
  HEAPU8.set(bytes, at);
  const answer = UTF8ToString(Module.web.call("web_link_of", name, at, bytes.length));
  Module._free(at);
  return answer;
}

function showLink(name) {
  const answer = linkOf(name);
  if (answer.startsWith("!")) {
    say(name + " cannot be shared by a link: " + answer.slice(1) + ".");
    return;
  }
  const address = location.href.split("#")[0] + "#" + answer;
  document.getElementById("share-name").textContent = name;
  document.getElementById("share-link").value = address;
  document.getElementById("share").hidden = false;
  say("The link of " + name + " carries the whole recording.");
}

document.getElementById("copy").addEventListener("click", () => {
  const field = document.getElementById("share-link");
  field.select();
  if (navigator.clipboard) navigator.clipboard.writeText(field.value);
  say("The link is copied.");
});

// A link of a recording in the address: its file goes into the folder.
function openLink() {
  if (!location.hash || location.hash === "#") return;
  const error = UTF8ToString(Module.web.call("web_read_link", location.hash));
  history.replaceState(null, "", location.pathname + location.search);
  if (error) {
    say("The link added nothing: " + error + ".");
    return;
  }
  const name = UTF8ToString(Module._web_link_name());
  const at = Module._web_link_cells();
  const bytes = HEAPU8.slice(at, at + Module._web_link_size());
  const done = putFile(name, bytes);
  if (done === "same") say(name + " from the link is already in the folder.");
  if (done === "kept") say("The link added nothing: " + name + " was kept as it is.");
  if (done === "added") say("The link put " + name + " into the folder: F3 loads it.");
  listFolder();
}

document.getElementById("add").addEventListener("change", async (event) => {
  const said = [];
  for (const file of event.target.files) {
    const refusal = nameRefusal(file.name);
    if (refusal) {
      said.push(file.name + " was not added: " + refusal + ".");
      continue;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const done = putFile(file.name, bytes);
    if (done === "same") said.push(file.name + " is already in the folder.");
    if (done === "added") {
      said.push(bytes.length === RECORDING_BYTES
        ? file.name + " is in the folder: F3 loads it."
        : file.name + " is in the folder (" + bytes.length + " bytes: not a recording).");
    }
  }
  event.target.value = "";
  say(said.join(" "));
  listFolder();
});

let flushes = 0;
window.addEventListener("noterama-folder", (event) => {
  if (event.detail.flushed) ++flushes;
  if (!folderReady) {
    folderReady = true;
    openLink();
  }
  listFolder();
});
window.addEventListener("hashchange", () => {
  if (folderReady) openLink();
});

window.addEventListener("noterama-ended", (event) => {
  document.getElementById("ended-text").textContent =
    "The program has ended" + (event.detail ? " with exit code " + event.detail : "") + ".";
  document.getElementById("ended").hidden = false;
  document.getElementById("again").focus();
});
document.getElementById("again").addEventListener("click", () => {
  document.getElementById("ended").hidden = true;
  canvas.focus();
  Module.web.restart();
});

// The browser's own question before a recording is lost.
window.addEventListener("beforeunload", (event) => {
  if (Module._web_unsaved && Module._web_unsaved()) {
    event.preventDefault();
    event.returnValue = "";
  }
});

// For tests only: what the page heard, showed and rendered.
window.noteramaTest = {
  speakerLog: () => {
    const log = [];
    for (let i = 0; i < Module._web_speaker_log_size(); ++i) {
      log.push([Module._web_speaker_log_ms(i), Module._web_speaker_log_hz(i)]);
    }
    return log;
  },
  toneOut: () => {
    const out = [];
    for (let i = 0; i < Module._web_tone_out_size(); ++i) {
      out.push([Module._web_tone_out_ms(i), Module._web_tone_out_hz(i)]);
    }
    return out;
  },
  nowMs: () => Module._web_now_ms(),
  pixels: () => Array.from(HEAPU8.subarray(Module._web_pixels(), Module._web_pixels() + 640 * 480)),
  colors: () => Array.from({length: 16}, (_, i) => Module._web_color(i)),
  graphicsShown: () => Module._web_graphics_shown() === 1,
  screenVersion: () => Module._web_screen_version(),
  files: () => (folderReady ? folderFiles() : null),
  flushes: () => flushes,
  unsaved: () => Module._web_unsaved() === 1,
  file: (name) => Array.from(readFile(name)),
  startCapture: () => {
    Module.web.capture = [];
  },
  stopCapture: () => {
    const blocks = Module.web.capture || [];
    Module.web.capture = null;
    const all = [];
    for (const block of blocks) all.push(...block);
    return {rate: Module.web.audio ? Module.web.audio.sampleRate : 0, samples: all};
  },
  audioState: () => (Module.web.audio ? Module.web.audio.state : "none"),
  pressMs: () => Module.web.pressMs.slice(),
};
})();
