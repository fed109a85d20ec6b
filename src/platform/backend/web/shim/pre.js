// What SDL's emscripten code calls and this emscripten's runtime does not have yet.

// A suspended audio context (a browser keeps sound off until the page is touched) resumes at
// the first key, press or touch.
function autoResumeAudioContext(ctx, elements) {
  if (!elements) elements = [document, document.getElementById("canvas")];
  ["keydown", "mousedown", "touchstart"].forEach(function (event) {
    elements.forEach(function (element) {
      if (!element) return;
      element.addEventListener(event, function resume() {
        element.removeEventListener(event, resume);
        if (ctx.state === "suspended") ctx.resume();
      });
    });
  });
}

// SDL's audio calls its callback through the table of functions (only with int arguments).
function dynCall(sig, ptr, args) {
  return wasmTable.get(ptr).apply(null, args || []);
}
