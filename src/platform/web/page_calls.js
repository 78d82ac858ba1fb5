// What the game calls in the page (linked with --js-library): the page hears of the scenes shown and of
// a fault that stops the game, the store's changes go to the page's store (store.js), the vibrator
// buzzes, and the canvas's box is watched.
mergeInto(LibraryManager.library, {
  undertow_tellSceneShown: function(scene) {
    if (Module.undertowSceneShown) Module.undertowSceneShown(UTF8ToString(scene));
  },

  undertow_tellStopped: function(reason) {
    if (Module.undertowStopped) Module.undertowStopped(UTF8ToString(reason));
  },

  undertow_storeChanged: function(path, present) {
    if (Module.undertowStore) Module.undertowStore.changed(UTF8ToString(path), present !== 0);
  },

  undertow_storeSaid: function(line) {
    if (Module.undertowStore) Module.undertowStore.said(UTF8ToString(line));
  },

  undertow_vibrate: function(milliseconds) {
    if (navigator.vibrate && navigator.userActivation && navigator.userActivation.hasBeenActive) {
      navigator.vibrate(milliseconds);
    }
  },

  // Every change of the canvas's box, whatever caused it (the window, the safe area, the page's style).
  undertow_watchCanvasSize: function() {
    if (typeof ResizeObserver === 'undefined' || !Module.canvas) return;
    new ResizeObserver(function() { _undertowCanvasResized(); }).observe(Module.canvas);
  },
});
