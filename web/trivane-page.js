// Starts the game in this page: WebGL 2 is checked before anything is downloaded, the page shows the name and
// a bar of the bytes that have arrived until the game draws its first picture, the query's options become
// the binary's, the save slot is held by one tab at a time, and window.trivane runs the driver's commands once
// the game is up.
(function () {
  'use strict';
  var notice = document.getElementById('notice');
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  // The site's files by their content-hashed names and the bytes of the two big ones (written in when the
  // site is made; the build folder itself serves the plain names).
  var site = /*SITE*/null;
  var files = site || { script: 'trivane.js', wasm: 'trivane.wasm', data: 'trivane.data' };
  var api = (window.trivane = {
    ready: false,
    error: null,
    graphicsLost: false,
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
    api.errorAt = performance.now();
    notice.textContent = text;
    loading.className = 'failed';
    loading.style.display = '';
    console.error(text);
  }

  // Without WebGL 2 nothing is downloaded: the player is told what is missing and what to do, in a moment.
  // A software rasteriser takes a good part of a second to make a context, so this one, made with the
  // attributes the game asks for, is the one the game's own request gets.
  var gl = null;
  try {
    gl = canvas.getContext('webgl2', { alpha: false, depth: false, stencil: false, antialias: false });
  } catch (e) {}
  if (!gl) {
    api.noWebGL2 = true;
    return fail('This game needs WebGL 2, which this browser has turned off or cannot offer here. Turn on ' +
      'hardware acceleration in the browser\'s settings, or open the game in another, up-to-date browser.');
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
        [canvas, document.getElementById('splash')].forEach(function (el) {
          el.style.width = m[1] + 'px';
          el.style.height = m[2] + 'px';
        });
      }
    } else args.push('--' + key + '=' + value);
  });
  if (!/^[A-Za-z0-9_-]{1,64}$/.test(slot))
    problem = 'data: a save slot is named with 1 to 64 letters, digits, "-" or "_", got "' + slot + '"';
  if (problem) return fail(problem);
  var dataDir = '/data/' + slot;
  args.push('--data-dir=' + dataDir);

  // The wasm (compiled while it arrives) and the data, fetched at once; the bar follows their bytes.
  var arrived = 0;
  var expected = site ? site.bytes.wasm + site.bytes.data : 0;
  var lengths = {};
  function progress(name, bytes, length) {
    arrived += bytes;
    if (!site && length && !lengths[name]) {
      lengths[name] = length;
      expected += length;
    }
    if (expected) fill.style.width = Math.min(100, 2 + (98 * arrived) / expected) + '%';
  }
  function counted(name) {
    return fetch(files[name]).then(function (response) {
      if (!response.ok) throw new Error(files[name] + ': ' + response.status + ' ' + response.statusText);
      var length = response.headers.get('Content-Encoding') ? 0 : +response.headers.get('Content-Length');
      var reader = response.body.getReader();
      return new Response(new ReadableStream({
        pull: function (controller) {
          return reader.read().then(function (part) {
            if (part.done) return controller.close();
            progress(name, part.value.byteLength, length);
            controller.enqueue(part.value);
          });
        },
      }), { headers: { 'Content-Type': name === 'wasm' ? 'application/wasm' : 'application/octet-stream' } });
    });
  }
  var wasm = counted('wasm').then(function (response) {
    return WebAssembly.compileStreaming ? WebAssembly.compileStreaming(response)
      : response.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
  });
  var data = counted('data').then(function (response) { return response.arrayBuffer(); });
  var dataBytes = null;
  wasm.catch(function (e) { fail('cannot load the game: ' + e); });
  data.catch(function (e) { fail('cannot load the game: ' + e); });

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
    instantiateWasm: function (imports, done) {
      wasm.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) { done(instance, module); });
      }).catch(function (e) { fail('cannot start the game: ' + e); });
      return {};
    },
    getPreloadedPackage: function () { return dataBytes; },
    locateFile: function (name) { return name === 'trivane.wasm' ? files.wasm : name === 'trivane.data' ? files.data : name; },
    // The game's first picture (its splash) replaces the page's in the same frame: no blank one between.
    onFirstFrame: function () {
      loading.style.display = 'none';
    },
    onGameReady: function () {
      api.ready = true;
      api.startedAt = performance.now();
      // Kept for playing offline, once the game is up rather than while it downloads.
      if (site && navigator.serviceWorker) {
        navigator.serviceWorker.register('sw.js').catch(function (e) {
          console.warn('this page will not play offline: ' + e);
        });
      }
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

  // The browser may take the graphics context back (a phone short of memory, a driver reset): the game stands
  // still and the page says so. The context normally comes back within moments and the game draws itself
  // again; if it does not, a button reloads the page once the progress has reached the browser's storage.
  var graphics = null, graphicsTimer = 0;
  function graphicsNotice(text, offerReload) {
    if (!graphics) {
      graphics = document.createElement('div');
      graphics.id = 'graphics-notice';
      graphics.setAttribute('role', 'alert');
      graphics.style.cssText = 'position:fixed;left:0;right:0;top:35%;margin:0 auto;max-width:22em;padding:1em;' +
        'font:16px/1.4 sans-serif;color:#f3f3f3;text-align:center;background:#1d2433;border-radius:12px';
      document.body.appendChild(graphics);
    }
    graphics.textContent = text;
    graphics.hidden = false;
    if (!offerReload) return;
    var button = document.createElement('button');
    button.textContent = 'Reload the game';
    button.style.cssText = 'display:block;margin:0.8em auto 0;padding:0.6em 1.4em;font:inherit;border:0;' +
      'border-radius:8px;background:#3d8bfd;color:#fff';
    button.onclick = function () {
      button.disabled = true;
      (function reloadWhenSaved() {
        if (api.saving) return setTimeout(reloadWhenSaved, 50);
        location.reload();
      })();
    };
    graphics.appendChild(document.createElement('br'));
    graphics.appendChild(document.createTextNode('Your progress is saved.'));
    graphics.appendChild(button);
  }
  canvas.addEventListener('webglcontextlost', function () {
    api.graphicsLost = true;
    graphicsNotice('The game lost its picture and is paused. It should come back in a moment.', false);
    clearTimeout(graphicsTimer);
    graphicsTimer = setTimeout(function () {
      graphicsNotice('The game\u2019s picture did not come back.', true);
    }, 5000);
  });
  canvas.addEventListener('webglcontextrestored', function () {
    api.graphicsLost = false;
    clearTimeout(graphicsTimer);
    if (graphics) graphics.hidden = true;
  });
  window.Module.onGraphicsFailed = function () {
    clearTimeout(graphicsTimer);
    graphicsNotice('The game\u2019s picture could not be made again.', true);
  };

  function start() {
    // Asked once: storage the browser may not clear to free space (it decides, and may say no).
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persisted().then(function (kept) { return kept || navigator.storage.persist(); }).catch(function () {});
    }
    // The script once the data is here: it takes the data as it starts, and the compiled wasm when ready.
    data.then(function (bytes) {
      dataBytes = bytes;
      var script = document.createElement('script');
      script.src = files.script;
      script.async = true;
      script.onerror = function () { fail('cannot load ' + files.script); };
      document.body.appendChild(script);
    });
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
