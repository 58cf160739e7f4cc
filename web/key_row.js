// The PC's keys for a touch screen: a row of the keys the program reads,
// each a key press as the keyboard's, and a text field that brings up the
// device's own keyboard while the program asks for a name, its characters
// passed on as key presses.

// [label, KeyboardEvent.key, KeyboardEvent.code]
const KEYS = [
  ["Esc", "Escape", "Escape"],
  ["Enter", "Enter", "Enter"],
  ...Array.from({ length: 10 }, (_, i) => [`F${i + 1}`, `F${i + 1}`, `F${i + 1}`]),
  ["Y", "y", "KeyY"],
  ["N", "n", "KeyN"],
  [",", ",", "Comma"],
  [".", ".", "Period"],
  ["d", "d", "KeyD"],
  ["Tab", "Tab", "Tab"],
  ["⌫", "Backspace", "Backspace"],
];
const KEY_NAMES = { Tab: "Tab: keys play on or off", "⌫": "Backspace" };

// A press and its release, as a key struck on the keyboard.
const strike = (web, key, code) => {
  web.keyDown(key, code, 0);
  web.keyUp(code);
};

// Builds the row in row and the name field in form (its input inside);
// shown on a touch screen, and on any screen by the toggle.
export function attachKeyRow(web, { row, form, toggle }) {
  const touch = window.matchMedia("(any-pointer: coarse)").matches || navigator.maxTouchPoints > 0;
  document.documentElement.classList.toggle("touch", touch);
  const show = (on) => {
    row.hidden = !on;
    document.documentElement.classList.toggle("keys-shown", on);
    toggle.setAttribute("aria-pressed", String(on));
    toggle.textContent = on ? "Hide the PC's keys" : "Show the PC's keys";
  };
  show(touch);
  toggle.addEventListener("click", () => show(row.hidden));

  for (const [label, key, code] of KEYS) {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "button key";
    button.textContent = label;
    if (KEY_NAMES[label]) button.setAttribute("aria-label", KEY_NAMES[label]);
    // Held as long as the finger is: the focus stays where it was (the
    // screen, or the name field).
    button.addEventListener("mousedown", (e) => e.preventDefault());
    button.addEventListener("pointerdown", (e) => {
      e.preventDefault();
      button.setPointerCapture(e.pointerId);
      button.classList.add("down");
      web.keyDown(key, code, 0);
    });
    const release = () => {
      if (!button.classList.contains("down")) return;
      button.classList.remove("down");
      web.keyUp(code);
    };
    button.addEventListener("pointerup", release);
    button.addEventListener("pointercancel", release);
    // Pressed from the keyboard or by assistive technology: no pointer.
    button.addEventListener("click", (e) => {
      if (e.detail === 0) strike(web, key, code);
    });
    row.append(button);
  }

  // The field mirrors what the program was sent, so that whatever the
  // device's keyboard does to it (a word corrected, a character taken back)
  // reaches the program as Backspaces and characters.
  const field = form.querySelector("input");
  let sent = "";
  let hiding = 0;
  field.addEventListener("input", () => {
    // The program's names are of ASCII characters without spaces: others
    // would take it no further.
    const typed = field.value.replace(/[^!-~]/g, "");
    if (typed !== field.value) field.value = typed;
    let same = 0;
    while (same < sent.length && same < typed.length && sent[same] === typed[same]) ++same;
    for (let i = same; i < sent.length; ++i) strike(web, "Backspace", "Backspace");
    for (const character of typed.slice(same)) strike(web, character, "");
    sent = typed;
  });
  field.addEventListener("keydown", (e) => {
    if (e.key !== "Escape") return;
    e.preventDefault();
    strike(web, "Escape", "Escape");
  });
  form.addEventListener("submit", (e) => {
    e.preventDefault();
    strike(web, "Enter", "Enter");
  });
  window.addEventListener("noterama-name-asked", (e) => {
    clearTimeout(hiding);
    // Asked anew each time, the program's field empty.
    if (e.detail && !row.hidden) {
      field.value = "";
      sent = "";
      form.hidden = false;
      if (document.activeElement !== field) field.focus();
      return;
    }
    // A name refused is asked for again at once: the field stays up then.
    hiding = setTimeout(() => {
      form.hidden = true;
      field.value = "";
      sent = "";
      if (document.activeElement === field) document.getElementById("screen").focus();
    }, 0);
  });
}
