// The browser's keeping of the data folder: IndexedDB-backed folders, read in before the game starts and
// written back right after every database write the game syncs, and again when the page is hidden or left.
// The game's cache of painted pictures is kept the same way, so that a second visit starts without painting.
// A write counts as taken only once IndexedDB has committed it; a failed or vanished store (the browser may
// clear it under a running game) is reported and everything is written again until it works.
Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].push(function () {
  var dir = Module['trivaneDataDir'];
  if (!dir) return;
  var RETRY_MS = 2000;  // a failed write is tried again this long after
  var ANSWER_MS = 5000;  // a write IndexedDB has not answered by then counts as failed

  // One kept folder: what its IndexedDB database holds (each path's time stamp), and how far the writes asked
  // for have been taken.
  function Keeper(mountpoint) {
    var k = {
      ready: false,  // the kept folder was read in; only then may it be written back
      error: null,  // why the last write failed, until one succeeds
      readError: null,  // the folder could not be read in: nothing is ever written over it
      wanted: 0,  // writes asked for so far
      taken: 0,  // writes committed so far
      running: 0,  // the attempt in flight (0: none)
      attempts: 0,
      again: false,
      scheduled: false,
      retryTimer: 0,
      known: {},  // path -> time stamp (ms) of what the database holds
      serial: 0,  // changes whenever error does, for the game's cheap polling
    };
    function setError(why) {
      if (k.error === why) return;
      k.error = why;
      k.serial++;
    }
    function localSet() {
      var out = {};
      var check = [mountpoint];
      while (check.length) {
        var p = check.pop();
        FS.readdir(p).forEach(function (name) {
          if (name === '.' || name === '..') return;
          var path = PATH.join2(p, name);
          var st = FS.stat(path);
          if (FS.isDir(st.mode)) check.push(path);
          out[path] = { stamp: st.mtime.getTime(), mode: st.mode, dir: FS.isDir(st.mode) };
        });
      }
      return out;
    }
    // The cached connection, watched: a database deleted or closed under us (cleared storage) holds nothing
    // of ours any more. A connection opened afresh first reads what its database holds, so that whatever is
    // missing there (everything, after a clear) is written again.
    var watched = null;
    function database(callback) {
      var fresh = !watched || IDBFS.dbs[mountpoint] !== watched;
      IDBFS.getDB(mountpoint, function (err, db) {
        if (err || !db) return callback(err || new Error('no database'));
        if (!fresh) return callback(null, db);
        var lost = function () {
          var current = watched === db;
          if (current) watched = null;
          if (IDBFS.dbs[mountpoint] === db) delete IDBFS.dbs[mountpoint];
          try {
            db.close();
          } catch (e) {}
          if (!current || !k.ready) return;
          console.warn('the browser storage of ' + mountpoint + ' was cleared; writing it again');
          k.wanted++;
          setError('the browser storage was cleared');
          k.sync();
        };
        db.onclose = lost;
        db.onversionchange = lost;
        watched = db;
        IDBFS.getRemoteSet({ mountpoint: mountpoint }, function (err, remote) {
          if (err || !remote) return callback(err || new Error('cannot read what it holds'));
          k.known = {};
          for (var p in remote.entries) k.known[p] = remote.entries[p].timestamp.getTime();
          callback(null, db);
        });
      });
    }
    function failed(attempt, why) {
      if (k.running !== attempt) return;  // an attempt already given up on
      k.running = 0;
      // Opened afresh next time, in case this connection is the fault.
      if (watched) {
        try {
          watched.close();
        } catch (e) {}
        watched = null;
      }
      delete IDBFS.dbs[mountpoint];
      setError('the browser storage did not take the write (' + why + ')');
      console.warn('saved progress not copied to the browser storage: ' + why);
      clearTimeout(k.retryTimer);
      k.retryTimer = setTimeout(k.sync, RETRY_MS);
    }
    k.pending = function () {
      return !k.ready || k.taken < k.wanted || !!k.error;
    };
    k.ask = function () {
      k.wanted++;
      // After the running call: by then the write's journal is gone and the folder holds one whole state.
      if (!k.scheduled) {
        k.scheduled = true;
        queueMicrotask(function () {
          k.scheduled = false;
          k.sync();
        });
      }
    };
    k.sync = function () {
      if (!k.ready) return;
      if (k.running) {
        k.again = true;
        return;
      }
      clearTimeout(k.retryTimer);
      var attempt = (k.running = ++k.attempts);
      var goal = k.wanted;
      var watchdog = setTimeout(function () { failed(attempt, 'no answer within ' + ANSWER_MS / 1000 + ' s'); }, ANSWER_MS);
      database(function (err, db) {
        if (k.running !== attempt) return;
        if (err) {
          clearTimeout(watchdog);
          return failed(attempt, String(err && err.message || err));
        }
        var local, wrote = {}, removed = [];
        try {
          local = localSet();
          var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
          var store = tx.objectStore(IDBFS.DB_STORE_NAME);
          Object.keys(local).sort().forEach(function (path) {
            var e = local[path];
            if (k.known[path] === e.stamp) return;
            var entry = { timestamp: new Date(e.stamp), mode: e.mode };
            if (!e.dir) entry.contents = MEMFS.getFileDataAsTypedArray(FS.lookupPath(path).node).slice();
            store.put(entry, path);
            wrote[path] = e.stamp;
          });
          Object.keys(k.known).forEach(function (path) {
            if (!(path in local)) {
              store.delete(path);
              removed.push(path);
            }
          });
          tx.oncomplete = function () {
            clearTimeout(watchdog);
            if (k.running !== attempt) return;
            k.running = 0;
            for (var p in wrote) k.known[p] = wrote[p];
            removed.forEach(function (p) { delete k.known[p]; });
            k.taken = Math.max(k.taken, goal);
            if (k.error) console.info('saved progress copied to the browser storage again');
            setError(null);
            if (k.again || k.taken < k.wanted) {
              k.again = false;
              k.sync();
            }
          };
          tx.onabort = function () {
            clearTimeout(watchdog);
            failed(attempt, String(tx.error || 'the write was aborted'));
          };
          // Committed now rather than when the browser gets round to it: a tab may close any moment.
          if (tx.commit) tx.commit();
        } catch (e) {
          clearTimeout(watchdog);
          failed(attempt, String(e && e.message || e));
        }
      });
    };
    // After the folder was read in: what the database holds is what the folder now holds.
    k.start = function (err) {
      if (err) {
        // Never write over what could not be read: the game plays on, but keeps nothing.
        k.readError = k.error = 'the browser storage cannot be read (' + err + ')';
        k.serial++;
        console.warn('the browser storage cannot be read, progress will not be kept: ' + err);
        return;
      }
      k.ready = true;
      k.sync();  // watched from now on, and whatever the folder holds beyond the database is written
    };
    return k;
  }

  var data = Keeper(dir);
  var cache = Keeper('/cache/trivane');
  var storage = (Module['trivaneStorage'] = {
    data: data,
    cache: cache,
    lastStamp: 0,
    // A file SQLite just synced: stamped with a time no earlier write can share, so the copy sees it changed.
    written: function (path) {
      var t = Math.max(Date.now(), storage.lastStamp + 1);
      storage.lastStamp = t;
      try {
        FS.utime(path, t, t);
      } catch (e) {}
      (path.indexOf(dir + '/') === 0 ? data : cache).ask();
    },
    sync: function () {
      data.sync();
      cache.sync();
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
  var left = 2;
  [data, cache].forEach(function (k, i) {
    var mount = FS.lookupPath(i === 0 ? dir : '/cache/trivane').node.mount;
    IDBFS.syncfs(mount, true, function (err) {
      k.start(err);
      if (--left === 0) removeRunDependency('trivane-storage');
    });
  });
  // The pictures painted at the first start are written by then.
  Module['postRun'] = [].concat(Module['postRun'] || []);
  Module['postRun'].push(function () {
    setTimeout(cache.ask, 5000);
  });
  window.addEventListener('pagehide', storage.sync);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') storage.sync();
  });
});
