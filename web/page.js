// The page around Noterama's screen: the screen's size, the PC's keys for
// touch, keys play and MIDI, the recordings folder with its downloads and
// deletes, files added from the user's disk, recordings as links, what the
// program's loads and saves came to, the manual, the end of the program and
// leaving the page, and the page's files kept for a visit without the
// network.
import createNoterama from "./noterama.js";
import { RECORDING_BYTES, attachDownloads } from "./downloads.js";
import { attachKeyRow } from "./key_row.js";
import { attachKeysPlay } from "./keys_play.js";
import { attachMidi } from "./midi.js";
import { fitScreen } from "./screen_fit.js";

if (navigator.serviceWorker) {
  navigator.serviceWorker.register("service_worker.js", { updateViaCache: "none" }).catch(() => {});
}

const stage = document.getElementById("stage");
const canvas = document.getElementById("screen");
const filesList = document.getElementById("files");
const statusLine = document.getElementById("status");
const keptNote = document.getElementById("kept");
let downloadUrls = [];
let folderReady = false;

const say = (text) => {
  statusLine.textContent = text;
};

// The status line where it is seen without scrolling: in a narrow tab the
// panel lies below the screen and its keys, so it goes under the screen.
const narrow = window.matchMedia("(max-width: 56rem)");
const placeStatus = () => {
  if (narrow.matches) {
    document.getElementById("keys").prepend(statusLine);
  } else {
    document.querySelector(".panel h1").after(statusLine);
  }
};
narrow.addEventListener("change", placeStatus);
placeStatus();

const screenDrawn = fitScreen(stage, canvas, document.getElementById("screen-larger"));

const program = await createNoterama({
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
});
const { folder } = program;
program.web.drawn = screenDrawn;
attachKeyRow(program.web, {
  row: document.getElementById("key-row"),
  form: document.getElementById("name-form"),
  toggle: document.getElementById("show-keys"),
});
attachKeysPlay(program.web, {
  toggle: document.getElementById("keys-play"),
  picture: document.getElementById("rows-picture"),
  canvas,
});
attachMidi(program.web, {
  toggle: document.getElementById("midi"),
  outputs: document.getElementById("midi-out"),
  outputsLabel: document.getElementById("midi-out-label"),
  note: document.getElementById("midi-note"),
});

const nameRefusal = (name) => program.UTF8ToString(program.web.call("web_name_refusal", name));

const sameBytes = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);

// Puts bytes into the folder as name; asks before replacing other bytes.
const putFile = (name, bytes) => {
  if (folder.has(name)) {
    if (sameBytes(folder.read(name), bytes)) return "same";
    if (!window.confirm(`${name} is already in the folder. Replace it?`)) return "kept";
  }
  folder.write(name, bytes);
  return "added";
};

// A button of a file's row.
const fileButton = (text, label, act) => {
  const button = document.createElement("button");
  button.type = "button";
  button.className = "button";
  button.textContent = text;
  button.setAttribute("aria-label", label);
  button.addEventListener("click", act);
  return button;
};

const deleteFile = (name) => {
  if (!folder.has(name)) return;
  if (!window.confirm(`Delete ${name} from the folder? Every tab of this page loses it.`)) return;
  folder.remove(name);
  say(`Deleted ${name}.`);
  listFolder();
};

// A file's row: its name, then what can be done with it.
const fileItem = (name) => {
  const bytes = folder.read(name);
  const item = document.createElement("li");
  item.dataset.name = name;
  const label = document.createElement("span");
  label.className = "name";
  label.textContent = name;
  const download = document.createElement("a");
  const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  downloadUrls.push(url);
  download.href = url;
  download.download = name;
  download.textContent = "download";
  // What can be done with the file, in the order shown.
  const actions = document.createElement("span");
  actions.className = "actions";
  actions.append(download);
  if (bytes.length === RECORDING_BYTES) {
    actions.append(fileButton("link", `The link of ${name}`, () => showLink(name)));
  }
  actions.append(fileButton("delete", `Delete ${name}`, () => deleteFile(name)));
  item.append(label, actions);
  return item;
};

attachDownloads({ folder, say, putFile });

const listFolder = () => {
  for (const url of downloadUrls) URL.revokeObjectURL(url);
  downloadUrls = [];
  filesList.replaceChildren();
  const names = folder.files();
  if (names.length === 0) {
    const item = document.createElement("li");
    item.className = "empty";
    item.textContent = "No recordings yet: F4 saves one.";
    filesList.append(item);
  }
  for (const name of names) filesList.append(fileItem(name));
  keptNote.textContent = folder.kept
    ? "Kept in this browser's storage for this page, shared by its tabs."
    : "This browser keeps nothing for the page: download recordings to keep them.";
};

const linkOf = (name) => {
  const bytes = folder.read(name);
  const at = program._malloc(bytes.length);
  program.HEAPU8.set(bytes, at);
  const answer = program.UTF8ToString(program.web.call("web_link_of", name, at, bytes.length));
  program._free(at);
  return answer;
};

const showLink = (name) => {
  const answer = linkOf(name);
  if (answer.startsWith("!")) {
    say(`${name} cannot be shared by a link: ${answer.slice(1)}.`);
    return;
  }
  const address = `${location.href.split("#")[0]}#${answer}`;
  document.getElementById("share-name").textContent = name;
  document.getElementById("share-link").value = address;
  const share = document.getElementById("share");
  share.hidden = false;
  share.scrollIntoView({ block: "nearest" });
  say(`The link of ${name} carries the whole recording.`);
};

document.getElementById("copy").addEventListener("click", () => {
  const field = document.getElementById("share-link");
  field.select();
  // The clipboard may refuse (no permission, no secure page): the link
  // stays selected for the browser's own Copy.
  const copied = navigator.clipboard ? navigator.clipboard.writeText(field.value) : Promise.reject();
  copied.then(
    () => say("The link is copied."),
    () => say("The link is selected: copy it with the browser's Copy."),
  );
});

// A link of a recording in the address: its file goes into the folder.
const openLink = () => {
  if (!location.hash || location.hash === "#") return;
  const error = program.UTF8ToString(program.web.call("web_read_link", location.hash));
  history.replaceState(null, "", location.pathname + location.search);
  if (error) {
    say(`The link added nothing: ${error}.`);
    return;
  }
  const name = program.UTF8ToString(program._web_link_name());
  const at = program._web_link_cells();
  const bytes = program.HEAPU8.slice(at, at + program._web_link_size());
  const done = putFile(name, bytes);
  if (done === "same") say(`${name} from the link is already in the folder.`);
  if (done === "kept") say(`The link added nothing: ${name} was kept as it is.`);
  if (done === "added") say(`The link put ${name} into the folder: F3 loads it.`);
  listFolder();
};

document.getElementById("add").addEventListener("change", async (event) => {
  const said = [];
  for (const file of event.target.files) {
    const refusal = nameRefusal(file.name);
    if (refusal) {
      said.push(`${file.name} was not added: ${refusal}.`);
      continue;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const done = putFile(file.name, bytes);
    if (done === "same") said.push(`${file.name} is already in the folder.`);
    if (done === "added") {
      said.push(
        bytes.length === RECORDING_BYTES
          ? `${file.name} is in the folder: F3 loads it.`
          : `${file.name} is in the folder (${bytes.length} bytes: not a recording).`,
      );
    }
  }
  event.target.value = "";
  say(said.join(" "));
  listFolder();
});

// The folder changed here or in another tab.
window.addEventListener("noterama-folder", () => {
  if (!folderReady) {
    folderReady = true;
    openLink();
  }
  listFolder();
});
window.addEventListener("hashchange", () => {
  if (folderReady) openLink();
});

const keep = document.getElementById("keep");
window.addEventListener("noterama-ended", (event) => {
  const code = event.detail ? ` with exit code ${event.detail}` : "";
  keep.hidden = program._web_left_unsaved() !== 1;
  const unsaved = keep.hidden ? "" : " Its last recording was not saved.";
  document.getElementById("ended-text").textContent = `The program has ended${code}.${unsaved}`;
  document.getElementById("ended").hidden = false;
  document.getElementById("again").focus();
});
keep.addEventListener("click", () => {
  const kept = program.UTF8ToString(program._web_keep_left_recording());
  keep.hidden = true;
  document.getElementById("again").focus();
  if (kept.startsWith("!")) {
    say(`The recording could not be kept: ${kept.slice(1)}.`);
  } else if (kept) {
    say(`The recording is kept as ${kept}: F3 loads it.`);
  }
});
document.getElementById("again").addEventListener("click", () => {
  document.getElementById("ended").hidden = true;
  say("");
  canvas.focus();
  program.web.restart();
});

// What the program's loads and saves came to, beside its screen, which stays
// as the program draws it.
const fileNews = () => {
  requestAnimationFrame(fileNews);
  const news = program.UTF8ToString(program._web_file_news());
  if (news) say(news);
};
requestAnimationFrame(fileNews);

// The manual as text over the page, the program running on behind it; the
// browser's back button closes it too.
const manual = document.getElementById("manual");
const manualLink = document.getElementById("manual-link");
const closeManual = () => {
  if (manual.hidden) return;
  manual.hidden = true;
  canvas.focus();
};
manualLink.addEventListener("click", async (event) => {
  if (event.ctrlKey || event.shiftKey || event.metaKey || event.button !== 0) return;
  event.preventDefault();
  let text;
  try {
    const answer = await fetch(manualLink.href);
    if (!answer.ok) throw new Error(answer.statusText);
    text = await answer.text();
  } catch {
    say("The manual cannot be fetched now.");
    return;
  }
  document.getElementById("manual-text").textContent = text;
  manual.hidden = false;
  manual.scrollTop = 0;
  history.pushState({ manual: true }, "");
  document.getElementById("manual-back").focus();
});
const leaveManual = () => {
  if (history.state && history.state.manual) {
    history.back();
  } else {
    closeManual();
  }
};
document.getElementById("manual-back").addEventListener("click", leaveManual);
manual.addEventListener("keydown", (event) => {
  if (event.key === "Escape") leaveManual();
});
window.addEventListener("popstate", closeManual);

// The keys go to the screen: it has them from the start, and takes them
// back after a click on a button beside it, so that F2 and the rest still
// reach the program (and F5 does not reload the page). A text field keeps
// them, and so do buttons pressed from the keyboard.
canvas.focus({ preventScroll: true });
document.addEventListener("click", (event) => {
  const control = event.target.closest("button, summary, a[download]");
  if (!control || event.detail === 0 || manual.contains(control) || control.closest("#key-row")) return;
  if (!document.getElementById("ended").hidden) return;
  canvas.focus({ preventScroll: true });
});

// The browser's own question before a recording is lost.
window.addEventListener("beforeunload", (event) => {
  if (program._web_unsaved()) {
    event.preventDefault();
    event.returnValue = "";
  }
});
