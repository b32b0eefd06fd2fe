// A static server of the site folder as a host would run it: each file's precompressed copy where the browser
// takes that encoding and it is the smaller, content-hashed files kept by browsers for good, the rest asked
// again every time.
//   node web/serve.js SITE_DIR [--port N]     (also used by the browser tests, through serve())
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};

function isFile(file) {
  try {
    return fs.statSync(file).isFile();
  } catch (e) {
    return false;
  }
}

function handler(root) {
  root = path.resolve(root);
  return (req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch (e) {
      res.writeHead(400).end('bad address');
      return;
    }
    const file = path.join(root, name.endsWith('/') ? `${name}index.html` : name);
    if (!file.startsWith(root + path.sep) || /\.(gz|br)$/.test(file) || !isFile(file)) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      return;
    }
    const accepted = String(req.headers['accept-encoding'] || '');
    let send = file;
    let encoding = null;
    for (const [ext, enc] of [['.br', 'br'], ['.gz', 'gzip']]) {
      if (!new RegExp(`\\b${enc}\\b`).test(accepted) || !isFile(file + ext)) continue;
      if (fs.statSync(file + ext).size < fs.statSync(send).size) {
        send = file + ext;
        encoding = enc;
      }
    }
    const headers = {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': fs.statSync(send).size,
      'Vary': 'Accept-Encoding',
      'Cache-Control': /\.[0-9a-f]{12}\.[a-z]+$/.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
    };
    if (encoding) headers['Content-Encoding'] = encoding;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') res.end();
    else fs.createReadStream(send).pipe(res);
  };
}

// Serves the folder on 127.0.0.1; resolves with its address and a close function.
function serve(root, port = 0) {
  return new Promise((resolve, reject) => {
    const server = http.createServer(handler(root));
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
    });
  });
}

module.exports = { serve };

if (require.main === module) {
  const args = process.argv.slice(2);
  const at = args.indexOf('--port');
  const port = at >= 0 ? Number(args[at + 1]) : 8080;
  const root = args.find((a, i) => !a.startsWith('--') && (at < 0 || i !== at + 1));
  if (!root || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node web/serve.js SITE_DIR [--port N]');
    process.exit(2);
  }
  serve(root, port).then(({ url }) => console.error(`serving ${root} on ${url} (Ctrl-C stops)`), (e) => {
    console.error(`serve.js: ${e.message}`);
    process.exit(1);
  });
}
