// eslint over every script of the tree (run from the top folder, as make
// test does): the page's module, the page's side that emscripten builds into
// noterama.js, the page's service worker, and the tests and the bench on
// Node.
import js from "@eslint/js";
import globals from "globals";

// What emscripten's output gives the scripts built into it.
const emscripten = {
  Module: "readonly",
  FS: "readonly",
  HEAP32: "readonly",
  HEAPU8: "readonly",
  HEAPF32: "readonly",
  lengthBytesUTF8: "readonly",
  stringToUTF8: "readonly",
  mergeInto: "readonly",
  LibraryManager: "readonly",
};

// emscripten 3.1.6's minifier cannot read these: it fails on the first two
// and drops a declaration by an object pattern or in a for-of.
const unreadable = (what) => `emscripten 3.1.6's minifier cannot take ${what}`;
const forEmscripten = [
  { selector: "ChainExpression", message: unreadable("optional chaining (?.)") },
  { selector: "LogicalExpression[operator='??']", message: unreadable("nullish coalescing (??)") },
  { selector: "AssignmentExpression[operator='??=']", message: unreadable("a nullish assignment (??=)") },
  { selector: "ObjectPattern", message: unreadable("an object pattern") },
  {
    selector: "ForOfStatement > VariableDeclaration ArrayPattern",
    message: unreadable("a pattern in for-of"),
  },
];

export default [
  js.configs.recommended,
  {
    rules: {
      eqeqeq: "error",
      "no-var": "error",
      "prefer-const": "error",
      "prefer-template": "error",
      "prefer-arrow-callback": "error",
      "object-shorthand": "error",
    },
  },
  {
    files: [
      "web/page.js",
      "web/downloads.js",
      "web/key_row.js",
      "web/keys_play.js",
      "web/midi.js",
      "web/screen_fit.js",
    ],
    languageOptions: { sourceType: "module", globals: globals.browser },
  },
  {
    files: ["web/backend_library.js", "web/folder.js", "web/test_hooks.js"],
    languageOptions: { sourceType: "script", globals: { ...globals.browser, ...emscripten } },
    rules: { "no-restricted-syntax": ["error", ...forEmscripten] },
  },
  // The audio worklet's module, loaded by the page as it is.
  {
    files: ["web/tone_worklet.js"],
    languageOptions: {
      sourceType: "script",
      globals: {
        AudioWorkletProcessor: "readonly",
        registerProcessor: "readonly",
        currentFrame: "readonly",
        sampleRate: "readonly",
        WebAssembly: "readonly",
        Temporal: "readonly",
      },
    },
  },
  // The service worker, served as it is (the build fills in its cache's name).
  {
    files: ["web/service_worker.js"],
    languageOptions: { sourceType: "script", globals: globals.serviceworker },
  },
  // A library's functions are emscripten's to name: written as functions.
  { files: ["web/backend_library.js"], rules: { "object-shorthand": "off" } },
  // Node, with the browser's names for what runs in the page.
  {
    files: ["tests/web/**/*.js", "bench/**/*.mjs"],
    languageOptions: { sourceType: "module", globals: { ...globals.node, ...globals.browser } },
  },
];
