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

  // The page's ?dpr= value as written (malloc'd), or null when the page has none.
  undertow_readForcedRatio__deps: ['malloc'],
  undertow_readForcedRatio: function() {
    var value = new URLSearchParams(location.search).get('dpr');
    if (value == null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var text = _malloc(size);
    stringToUTF8(value, text, size);
    return text;
  },

  undertow_setPageRatio: function(ratio) {
    Module['undertowPixelRatio'] = ratio;
  },

  undertow_deviceRatio: function() {
    return (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1;
  },
});
