// emscripten's own emscripten_get_device_pixel_ratio() reads window.devicePixelRatio, and SDL asks it
// whenever it sizes the canvas's drawing buffer (creating the window, a resize, the browser's resize
// events). The game draws at the ratio its rule chose instead (pixel_ratio.cpp sets it before the
// window is made, and again when frames keep missing their budget).
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function() {
    if (typeof Module['undertowPixelRatio'] == 'number') return Module['undertowPixelRatio'];
    return (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
  },
});
