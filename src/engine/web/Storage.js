// The browser's keeping of the data folder: an IndexedDB-backed folder, read in before the game starts and
// copied out right after every database write the game syncs, and again when the page is hidden or left.
// The game's cache of painted pictures is kept the same way, so that a second visit starts without painting.
Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].push(function () {
  var dir = Module['trivaneDataDir'];
  if (!dir) return;
  var storage = (Module['trivaneStorage'] = {
    ready: false,  // the saved folder was read in; only then may it be written back
    error: null,
    running: false,
    again: false,
    scheduled: false,
    lastStamp: 0,
    // A file SQLite just synced: stamped with a time no earlier write can share, so the copy sees it changed.
    written: function (path) {
      var t = Math.max(Date.now(), storage.lastStamp + 1);
      storage.lastStamp = t;
      try {
        FS.utime(path, t, t);
      } catch (e) {}
      // After the running call: by then the write's journal is gone and the folder holds one whole state.
      if (!storage.scheduled) {
        storage.scheduled = true;
        setTimeout(storage.sync, 0);
      }
    },
    sync: function () {
      storage.scheduled = false;
      if (!storage.ready) return;
      if (storage.running) {
        storage.again = true;
        return;
      }
      storage.running = true;
      FS.syncfs(false, function (err) {
        storage.running = false;
        if (err) {
          storage.error = String(err);
          console.warn('saved progress not copied to the browser storage: ' + storage.error);
        }
        if (storage.again) {
          storage.again = false;
          storage.sync();
        }
      });
    },
  });
  FS.mkdirTree(dir);
  FS.mount(IDBFS, {}, dir);
  ENV['XDG_CACHE_HOME'] = '/cache';
  // Kept pictures are valid for this build only: the link writes the hash of its program file here.
  ENV['TRIVANE_BUILD'] = 'TRIVANE_BUILD_HASH_TO_BE_WRITTEN_BY_THE_LINK';
  FS.mkdirTree('/cache/trivane');
  FS.mount(IDBFS, {}, '/cache/trivane');
  addRunDependency('trivane-storage');
  FS.syncfs(true, function (err) {
    if (err) {
      // Never write over what could not be read: the game plays on, but keeps nothing.
      storage.error = String(err);
      console.warn('the browser storage cannot be read, progress will not be kept: ' + storage.error);
    } else storage.ready = true;
    removeRunDependency('trivane-storage');
  });
  // The pictures painted at the first start are written by then.
  Module['postRun'] = [].concat(Module['postRun'] || []);
  Module['postRun'].push(function () {
    setTimeout(storage.sync, 5000);
  });
  window.addEventListener('pagehide', storage.sync);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') storage.sync();
  });
});
