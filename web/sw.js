// Keeps this build of the game for playing offline: its files are fetched into a cache of their own when the
// worker is installed, and served from there, network or not. A new build's worker waits until every page of
// the old one has closed, so a new build takes over at the next launch, never in the middle of a level.
'use strict';
const BUILD = 'trivane-/*BUILD*/';
const FILES = /*FILES*/[];

self.addEventListener('install', (event) => {
  // The page and its manifest past any HTTP cache; the other files are named by their content.
  event.waitUntil(caches.open(BUILD).then((cache) => Promise.all(FILES.map((name) =>
    fetch(new Request(name, { cache: /\.[0-9a-f]{12}\./.test(name) ? 'default' : 'no-cache' })).then((response) => {
      if (!response.ok) throw new Error(`${name}: ${response.status}`);
      return cache.put(name, response);
    })))));
});

// Active only once no page of an older build is open; it takes the pages of the first visit at once.
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((key) => key.startsWith('trivane-') && key !== BUILD).map((key) => caches.delete(key))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  const scope = new URL('./', location.href).pathname;
  // The page, whatever its query: the game's options travel there.
  const page = request.mode === 'navigate' && (url.pathname === scope || url.pathname === `${scope}index.html`);
  event.respondWith(caches.open(BUILD)
    .then((cache) => cache.match(page ? './' : request, { ignoreSearch: page }))
    .then((kept) => kept || fetch(request)));
});
