// Starts the game in this page: the query's options become the binary's, the save slot is held by one tab at a
// time, and window.trivane runs the driver's commands once the game is up.
(function () {
  'use strict';
  var notice = document.getElementById('notice');
  var canvas = document.getElementById('canvas');
  var api = (window.trivane = {
    ready: false,
    error: null,
    // Pictures drawn so far, and when the first one was (milliseconds since the page started loading).
    get framesDrawn() { return (window.Module && Module.framesDrawn) | 0; },
    get firstFrameAt() { return window.Module ? Module.firstFrameAt : undefined; },
    // True while written progress is still on its way into the browser's storage.
    get saving() {
      var st = window.Module && Module.trivaneStorage;
      return !!st && st.data.pending();
    },
    command: function (line) {
      if (!api.ready) return JSON.stringify({ ok: false, error: 'the game has not started' });
      // Only as much of the line as the driver reads is copied into the game's memory: its first bytes, and
      // how long it is in all.
      var text = String(line);
      var bytes = Module.lengthBytesUTF8(text);
      var room = Module._trivane_command_capacity();
      Module.stringToUTF8(bytes > room ? text.slice(0, room) : text, Module._trivane_command_buffer(), room + 1);
      return Module.UTF8ToString(Module._trivane_command(bytes));
    },
  });

  function fail(text) {
    api.error = text;
    notice.textContent = text;
    console.error(text);
  }

  // ?seed=7&ads=none&set=KEY=VALUE&drive=1&data=NAME: the binary's options, plus the save slot's name.
  var params = new URLSearchParams(location.search);
  var flags = { drive: 1, headless: 1, offscreen: 1, bot: 1 };
  var args = [];
  var slot = 'trivane';
  var problem = null;
  params.forEach(function (value, key) {
    // The game's options are C strings: a NUL would cut a value short and let a part of it pass for all of it.
    if ((key + value).indexOf('\0') >= 0) problem = problem || 'the address holds a NUL character in "' + key + '"';
    else if (key === 'data') slot = value;
    else if (key === 'data-dir') problem = 'data-dir has no browser form: name a save slot with data=NAME';
    else if (flags[key]) {
      if (value !== '0' && value !== 'false') args.push('--' + key);
    } else if (key === 'screen') {
      args.push('--screen=' + value);
      // The canvas takes that size in points, as the desktop window does.
      var m = /^(\d+)[xX](\d+)$/.exec(value);
      if (m) {
        canvas.style.width = m[1] + 'px';
        canvas.style.height = m[2] + 'px';
      }
    } else args.push('--' + key + '=' + value);
  });
  if (!/^[A-Za-z0-9_-]{1,64}$/.test(slot))
    problem = 'data: a save slot is named with 1 to 64 letters, digits, "-" or "_", got "' + slot + '"';
  if (problem) return fail(problem);
  var dataDir = '/data/' + slot;
  args.push('--data-dir=' + dataDir);

  var lastError = '';
  window.Module = {
    arguments: args,
    canvas: canvas,
    trivaneDataDir: dataDir,
    print: function (text) { console.log(text); },
    printErr: function (text) {
      lastError = text;
      console.log(text);
    },
    onGameReady: function () {
      api.ready = true;
      api.startedAt = performance.now();
    },
    onGameStopped: function () {
      api.ready = false;
    },
    // Runs once main has returned or handed over to the frame loop; only a failed start leaves ready unset.
    postRun: [function () {
      if (!api.ready) fail(lastError || 'the game did not start');
    }],
    onAbort: function (what) {
      api.ready = false;
      fail('the game stopped: ' + what);
    },
  };

  function start() {
    // Asked once: storage the browser may not clear to free space (it decides, and may say no).
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persisted().then(function (kept) { return kept || navigator.storage.persist(); }).catch(function () {});
    }
    var script = document.createElement('script');
    script.src = 'trivane.js';
    script.async = true;
    script.onerror = function () { fail('cannot load trivane.js'); };
    document.body.appendChild(script);
    // A software rasteriser takes a good part of a second to make a WebGL context: it is made now, while the
    // game downloads, with the attributes the game asks for, and the game's own request gets this one.
    try {
      canvas.getContext('webgl2', { alpha: false, depth: false, stencil: false, antialias: false });
    } catch (e) {}
  }

  // One tab per save slot: a second tab would keep its own copy and overwrite the first one's progress.
  // A reload waits a moment for the page it replaces to let go.
  var busy = 'This game is already open in another tab. Close it there, then reload this page.';
  if (navigator.locks && navigator.locks.request) {
    var wait = typeof AbortSignal.timeout == 'function' ? { signal: AbortSignal.timeout(3000) } : { ifAvailable: true };
    navigator.locks
      .request('trivane-slot-' + slot, wait, function (lock) {
        if (!lock) return fail(busy);
        start();
        return new Promise(function () {});  // held for as long as this page lives
      })
      .catch(function (e) {
        fail(e && e.name === 'TimeoutError' ? busy : 'cannot hold the save slot: ' + e);
      });
  } else start();
})();
