// The browser's side of the platform: SQLite syncs handed on to IndexedDB, and new tabs.
#include "engine/web/Browser.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace Ostrel::Engine::Web {

namespace {

// The page's storage bridge stamps the file with a time later than any before it (so that no write can share
// a millisecond with the last copy made) and copies the data folder to IndexedDB once the running call
// returns, when the database's journal is already gone.
EM_JS(void, trivane_persist_soon, (const char* path), {
  var bridge = Module["trivaneStorage"];
  if (bridge) bridge.written(UTF8ToString(path));
});

// Whether the browser's storage has committed every write of the data folder asked for so far.
EM_JS(int, trivane_storage_taken, (), {
  var bridge = Module["trivaneStorage"];
  return bridge && bridge.data.pending() ? 0 : 1;
});

// A number that changes whenever the storage's failure does, so that its text is read only then.
EM_JS(int, trivane_storage_error_serial, (), {
  var bridge = Module["trivaneStorage"];
  return bridge ? bridge.data.serial : 0;
});

EM_JS(void, trivane_storage_error_text, (char* out, int size), {
  var bridge = Module["trivaneStorage"];
  stringToUTF8((bridge && bridge.data.error) || "", out, size);
});

EM_JS(int, trivane_open_tab, (const char* url), {
  // Without 'noopener' a blocked tab shows as a null handle; the opener link is cut by hand instead.
  var tab = window.open(UTF8ToString(url), "_blank");
  if (!tab) return 0;
  tab.opener = null;
  return 1;
});

EM_JS(int, trivane_notify, (const char* title, const char* text), {
  if (typeof Notification == "undefined" || Notification.permission != "granted") return 0;
  try {
    new Notification(UTF8ToString(title), {body : UTF8ToString(text)});
    return 1;
  } catch (e) {
    return 0;  // some browsers show notifications only from a service worker
  }
});

EM_JS(void, trivane_vibrate, (const int* pattern, int count), {
  // Before the player's first touch the browser refuses, with a console message; so it is not asked then.
  var active = navigator.userActivation ? navigator.userActivation.hasBeenActive : true;
  if (!navigator.vibrate || !active) return;
  var ms = [];
  for (var i = 0; i < count; i++) ms.push(HEAP32[(pattern >> 2) + i]);
  try {
    navigator.vibrate(ms);
  } catch (e) {
  }
});

EM_JS(int, trivane_prefers_reduced_motion, (), {
  if (typeof matchMedia != "function") return 0;
  return matchMedia("(prefers-reduced-motion: reduce)").matches ? 1 : 0;
});

// A restored context has none of the extensions the GL layer had switched on: it switches them on again.
EM_JS(void, trivane_gl_extensions_again, (), {
  var context = GL.currentContext;
  if (!context || typeof GL.initExtensions != "function") return;
  context.initExtensionsDone = false;
  GL.initExtensions(context);
});

EM_JS(void, trivane_graphics_failed, (const char* why), {
  if (Module["onGraphicsFailed"]) Module["onGraphicsFailed"](UTF8ToString(why));
});

std::function<void()> onLost, onRestored;

EM_BOOL ContextLost(int, const void*, void*) {
  if (onLost) onLost();
  return EM_TRUE;  // the page keeps the right to have the context back
}

EM_BOOL ContextRestored(int, const void*, void*) {
  trivane_gl_extensions_again();
  if (onRestored) onRestored();
  return EM_TRUE;
}

// A VFS that forwards everything to the default one and reports each completed sync.
sqlite3_vfs* base = nullptr;
sqlite3_vfs shim;
sqlite3_io_methods methods;

struct ShimFile {
  sqlite3_file header;  // first, as SQLite expects
  sqlite3_file* real;
  char path[512];
};

static_assert(sizeof(ShimFile) % 8 == 0, "the default VFS's file follows ours and needs its alignment");

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK; }
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
  return Real(f)->pMethods->xRead(Real(f), b, n, o);
}
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) {
  int rc = Real(f)->pMethods->xSync(Real(f), flags);
  if (rc == SQLITE_OK) trivane_persist_soon(reinterpret_cast<ShimFile*>(f)->path);
  return rc;
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* shimFile = reinterpret_cast<ShimFile*>(file);
  shimFile->real = reinterpret_cast<sqlite3_file*>(shimFile + 1);
  shimFile->path[0] = '\0';
  if (name) {
    std::size_t n = std::min(std::strlen(name), sizeof shimFile->path - 1);
    std::memcpy(shimFile->path, name, n);
    shimFile->path[n] = '\0';
  }
  int rc = base->xOpen(base, name, shimFile->real, flags, outFlags);
  // SQLite calls xClose even after a failed open, and only when pMethods is set.
  file->pMethods = shimFile->real->pMethods ? &methods : nullptr;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) { return base->xDelete(base, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return base->xAccess(base, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return base->xFullPathname(base, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return base->xDlOpen(base, name); }
void DlError(sqlite3_vfs*, int n, char* out) { base->xDlError(base, n, out); }
void (*DlSym(sqlite3_vfs*, void* h, const char* name))(void) { return base->xDlSym(base, h, name); }
void DlClose(sqlite3_vfs*, void* h) { base->xDlClose(base, h); }
int Randomness(sqlite3_vfs*, int n, char* out) { return base->xRandomness(base, n, out); }
int Sleep(sqlite3_vfs*, int us) { return base->xSleep(base, us); }
int CurrentTime(sqlite3_vfs*, double* out) { return base->xCurrentTime(base, out); }
int GetLastError(sqlite3_vfs*, int n, char* out) {
  return base->xGetLastError ? base->xGetLastError(base, n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return base->xCurrentTimeInt64(base, out); }

}  // namespace

void PersistDurableWrites() {
  if (base) return;
  sqlite3_initialize();
  base = sqlite3_vfs_find(nullptr);
  if (!base) return;
  methods = sqlite3_io_methods{};
  methods.iVersion = 1;  // no shared memory: the browser build keeps no write-ahead log
  methods.xClose = Close;
  methods.xRead = Read;
  methods.xWrite = Write;
  methods.xTruncate = Truncate;
  methods.xSync = Sync;
  methods.xFileSize = FileSize;
  methods.xLock = Lock;
  methods.xUnlock = Unlock;
  methods.xCheckReservedLock = CheckReservedLock;
  methods.xFileControl = FileControl;
  methods.xSectorSize = SectorSize;
  methods.xDeviceCharacteristics = DeviceCharacteristics;

  shim = sqlite3_vfs{};
  shim.iVersion = 2;
  shim.szOsFile = int(sizeof(ShimFile)) + base->szOsFile;
  shim.mxPathname = base->mxPathname;
  shim.zName = "trivane-browser";
  shim.xOpen = Open;
  shim.xDelete = Delete;
  shim.xAccess = Access;
  shim.xFullPathname = FullPathname;
  shim.xDlOpen = DlOpen;
  shim.xDlError = DlError;
  shim.xDlSym = DlSym;
  shim.xDlClose = DlClose;
  shim.xRandomness = Randomness;
  shim.xSleep = Sleep;
  shim.xCurrentTime = CurrentTime;
  shim.xGetLastError = GetLastError;
  shim.xCurrentTimeInt64 = CurrentTimeInt64;
  sqlite3_vfs_register(&shim, 1);
}

bool StorageTaken() { return trivane_storage_taken() != 0; }

const std::string& StorageError() {
  static std::string text;
  static int serial = 0;
  if (int now = trivane_storage_error_serial(); now != serial) {
    serial = now;
    char buffer[512];
    trivane_storage_error_text(buffer, int(sizeof buffer));
    text = buffer;
  }
  return text;
}

void WatchGraphicsContext(std::function<void()> lost, std::function<void()> restored) {
  onLost = std::move(lost);
  onRestored = std::move(restored);
  emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, ContextLost);
  emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE, ContextRestored);
}

void ReportGraphicsFailed(const std::string& why) { trivane_graphics_failed(why.c_str()); }

bool OpenInNewTab(const std::string& url) { return trivane_open_tab(url.c_str()) != 0; }

void Vibrate(std::span<const int> pattern) { trivane_vibrate(pattern.data(), int(pattern.size())); }

bool PrefersReducedMotion() { return trivane_prefers_reduced_motion() == 1; }

bool ShowNotification(const std::string& title, const std::string& text) {
  return trivane_notify(title.c_str(), text.c_str()) != 0;
}

}  // namespace Ostrel::Engine::Web
