// What the browser build reaches in the page: storage that outlives the tab, new tabs, the page's notices.
#pragma once

#include <functional>
#include <span>
#include <string>

namespace Ostrel::Engine::Web {

// Makes every database write that SQLite syncs also reach the browser's storage (IndexedDB) right after the
// write finishes; call before the first database opens. Idempotent.
void PersistDurableWrites();
// Whether that storage has committed every write of the data folder asked for so far, and why not when it
// failed (empty while a copy is merely on its way): what the store needs to count a write as saved.
bool StorageTaken();
const std::string& StorageError();
// Opens the address in a new tab; false when the browser blocked it.
bool OpenInNewTab(const std::string& url);
// Shows a system notification when the player has allowed this page to; false otherwise (nothing is asked).
bool ShowNotification(const std::string& title, const std::string& text);
// Vibrates a phone in that pattern (milliseconds on, off, on, ...), where the browser can and the player has
// touched the page (nothing happens elsewhere).
void Vibrate(std::span<const int> pattern);
// Whether the browser reports that the player prefers reduced motion.
bool PrefersReducedMotion();

// Calls `lost` when the browser takes the canvas's WebGL context away (keeping the right to give it back) and
// `restored` once it has: the context is then empty, and everything made in it must be made again.
void WatchGraphicsContext(std::function<void()> lost, std::function<void()> restored);
// Tells the page that the picture could not be made again, so that it offers a reload.
void ReportGraphicsFailed(const std::string& why);

}  // namespace Ostrel::Engine::Web
