// Before the game's main(): the store lives in /undertow, the folder the page mounts on IndexedDB (the
// game keeps it in $XDG_DATA_HOME/undertow).
Module['preRun'] = [].concat(Module['preRun'] || [], [function() { ENV['XDG_DATA_HOME'] = '/'; }]);
