// Makes the site folder from a browser build: exactly the files a host serves. Every file but the page, the
// manifest and the service worker is named by its content's hash (so a host may let browsers keep them for
// good); each has its gzip and brotli copies beside it.
//   node web/site.js BUILD_DIR SITE_DIR SOURCE_DIR
'use strict';
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const [build, site, source] = process.argv.slice(2);
if (!build || !site || !source) {
  console.error('usage: node web/site.js BUILD_DIR SITE_DIR SOURCE_DIR');
  process.exit(2);
}
const read = (name) => fs.readFileSync(path.join(build, name));
const fail = (text) => {
  console.error(`site.js: ${text}`);
  process.exit(1);
};

// The game's name and words, the page's colour around the game and the splash's behind it (an installed
// page's launch screen, the page's loading picture and the game's splash are all this one colour).
const name = 'Trivane';
const description = 'A 3D sorting puzzle: drag the falling items into their trays before the clock runs out.';
const colour = '#1d2433';
const splash = '#7b61ff';

// The licence of every component in the download, from the statements Debian ships with each, and the
// emscripten runtime's, musl's and libc++'s parts of the compiler's own statement.
function notices() {
  const doc = (pkg) => fs.readFileSync(`/usr/share/doc/${pkg}/copyright`, 'utf8');
  // Paragraphs of a machine-readable copyright file: the one for these files, and the licence texts named.
  const paragraphs = (text) => text.split(/\n[ \t]*\n/);
  const fieldOf = (p, field) => {
    const m = new RegExp(`^${field}:([^\\n]*(?:\\n[ \\t][^\\n]*)*)`, 'm').exec(p);
    return m ? m[1].trim() : null;
  };
  const excerpt = (text, files, licences) => {
    const ps = paragraphs(text);
    const stanza = ps.find((p) => (fieldOf(p, 'Files') || '').split(/\s+/).includes(files));
    if (!stanza) fail(`no "Files: ${files}" in the emscripten copyright file`);
    const texts = licences.map((l) => {
      const p = ps.find((q) => !fieldOf(q, 'Files') && new RegExp(`^License: ${l.replace(/[+~]/g, '\\$&')}\\n`).test(q));
      if (!p) fail(`no licence text "${l}" in the emscripten copyright file`);
      // A licence given by reference to Debian's copy of its text: that text, in full.
      const reference = fieldOf(p, 'Reference');
      return reference ? `${p}\n\n${fs.readFileSync(reference, 'utf8')}` : p;
    });
    return [stanza, ...texts].join('\n\n');
  };
  const emscripten = doc('emscripten');
  const parts = [
    ['Trivane (the game itself)', fs.readFileSync(path.join(source, 'LICENSE'), 'utf8')],
    ['nlohmann-json', doc('nlohmann-json3-dev')],
    ['tweeny', doc('libtweeny-dev')],
    ['tinygltf', doc('libtinygltf-dev')],
    ['stb (stb_image, stb_image_write, stb_truetype)', doc('libstb-dev')],
    ['SQLite', doc('libsqlite3-dev')],
    ['Bullet Physics', doc('libbullet-dev')],
    ['SDL2', doc('libsdl2-dev')],
    ['SDL2_mixer', doc('libsdl2-mixer-dev')],
    ['The emscripten runtime', excerpt(emscripten, '*', ['Expat', 'NCSA~Mozilla'])],
    ['musl (the C library)', fs.readFileSync('/usr/share/emscripten/system/lib/libc/musl/COPYRIGHT', 'utf8')],
    ['libc++ and libc++abi (the C++ library)',
      excerpt(emscripten, 'system/lib/libcxx/*', ['Apache-2.0', 'NCSA~LLVM'])],
    ['DejaVu fonts (Bitstream Vera)', doc('fonts-dejavu-core')],
  ];
  const rule = '='.repeat(78);
  return `${name}: notices of the software in this download\n\n` +
    'The game runs on the components below; each is listed with its copyright holders and its licence.\n' +
    'The fonts are cut to the letters the game draws and keep their copyright and licence records.\n\n' +
    parts.map(([title, text]) => `${rule}\n${title}\n${rule}\n\n${text.trim()}\n`).join('\n');
}

fs.rmSync(site, { recursive: true, force: true });
fs.mkdirSync(site, { recursive: true });
const written = [];
function put(file, content) {
  fs.writeFileSync(path.join(site, file), content);
  written.push(file);
  return file;
}
function hashed(file, content) {
  const ext = path.extname(file);
  const hash = crypto.createHash('sha256').update(content).digest('hex').slice(0, 12);
  return put(`${path.basename(file, ext)}.${hash}${ext}`, content);
}

const wasm = read('trivane.wasm');
const data = read('trivane.data');
const files = {
  script: hashed('trivane.js', read('trivane.js')),
  wasm: hashed('trivane.wasm', wasm),
  data: hashed('trivane.data', data),
  bytes: { wasm: wasm.length, data: data.length },
};
const icons = {};
for (const icon of ['icon-192.png', 'icon-512.png', 'icon-maskable-512.png']) icons[icon] = hashed(icon, read(`icons/${icon}`));
const noticesFile = hashed('notices.txt', notices());

// The page, with its script inside it (one request fewer before anything shows) and the hashed names.
let page = read('index.html').toString();
const script = read('trivane-page.js').toString().replace('/*SITE*/null', JSON.stringify(files));
if (!script.includes(files.wasm)) fail('trivane-page.js has no place for the site\'s file names');
const tag = '<script src="trivane-page.js"></script>';
if (!page.includes(tag)) fail(`index.html has no ${tag}`);
page = page.replace(tag, () => `<script>${script}</script>`);
for (const [plain, named] of Object.entries({ ...icons, 'notices.txt': noticesFile }))
  page = page.split(`"${plain}"`).join(`"${named}"`);
put('index.html', page);

put('manifest.webmanifest', JSON.stringify({
  id: './',
  name,
  short_name: name,
  description,
  start_url: './',
  scope: './',
  display: 'fullscreen',
  orientation: 'portrait',
  theme_color: colour,
  background_color: splash,
  categories: ['games'],
  icons: [
    { src: icons['icon-192.png'], sizes: '192x192', type: 'image/png', purpose: 'any' },
    { src: icons['icon-512.png'], sizes: '512x512', type: 'image/png', purpose: 'any' },
    { src: icons['icon-maskable-512.png'], sizes: '512x512', type: 'image/png', purpose: 'maskable' },
  ],
}, null, 1));

// The service worker keeps everything above; its cache is named after this build's files.
const kept = ['./', ...written.filter((f) => f !== 'index.html')];
const build_id = crypto.createHash('sha256').update(kept.join('\n') + page).digest('hex').slice(0, 16);
let worker = fs.readFileSync(path.join(source, 'web/sw.js'), 'utf8')
  .replace(/^\/\/[^\n]*\n/gm, '')
  .replace('/*BUILD*/', build_id)
  .replace('/*FILES*/[]', JSON.stringify(kept));
put('sw.js', worker);

for (const file of [...written]) {
  const content = fs.readFileSync(path.join(site, file));
  fs.writeFileSync(path.join(site, `${file}.gz`), zlib.gzipSync(content, { level: 9 }));
  fs.writeFileSync(path.join(site, `${file}.br`), zlib.brotliCompressSync(content, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: content.length },
  }));
}
for (const file of written.sort()) {
  const size = (f) => fs.statSync(path.join(site, f)).size;
  console.error(`  ${file.padEnd(34)} ${String(size(file)).padStart(8)} bytes, ${String(size(`${file}.gz`)).padStart(7)} gzip, ` +
    `${String(size(`${file}.br`)).padStart(7)} brotli`);
}
