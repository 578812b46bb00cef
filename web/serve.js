#!/usr/bin/env node
// Serves the web build on the loopback address, cross-origin isolated (the two headers that let the
// page share memory with workers), so that the computer's search runs on workers.
//
//   node web/serve.js [--root DIR] [--mount /PREFIX/=DIR]... [--port N] [--no-isolation]
//
// Prints "serving http://127.0.0.1:PORT/" once it listens (port 0 takes a free one). The tests load
// it as a module: startServer({ mounts, port, isolation }) resolves to { server, url }.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.css': 'text/css',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

// mounts: [[prefix ending in '/', directory], ...], the longest prefix first.
function resolvePath(mounts, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0]);
  } catch (e) {
    return null;
  }
  if (decoded.includes('\0')) return null;
  for (const [prefix, dir] of mounts) {
    if (!decoded.startsWith(prefix)) continue;
    let rest = decoded.slice(prefix.length);
    if (rest === '' || rest.endsWith('/')) rest += 'index.html';
    const root = path.resolve(dir);
    const full = path.resolve(root, rest);
    // Nothing outside the mounted folder, whatever the address says.
    if (full !== root && !full.startsWith(root + path.sep)) return null;
    return full;
  }
  return null;
}

function startServer({ mounts, port = 0, isolation = true, log = null }) {
  const sorted = Object.entries(mounts).sort((a, b) => b[0].length - a[0].length);
  const server = http.createServer((req, res) => {
    const headers = { 'Cache-Control': 'no-cache' };
    if (isolation) {
      headers['Cross-Origin-Opener-Policy'] = 'same-origin';
      headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
      headers['Cross-Origin-Resource-Policy'] = 'same-origin';
    }
    const file = (req.method === 'GET' || req.method === 'HEAD') ? resolvePath(sorted, req.url) : null;
    fs.stat(file || '', (statError, stat) => {
      if (!file || statError || !stat.isFile()) {
        res.writeHead(404, { ...headers, 'Content-Type': 'text/plain' });
        res.end('not found\n');
        if (log) log(`404 ${req.url}`);
        return;
      }
      const type = kTypes[path.extname(file).toLowerCase()] || 'application/octet-stream';
      res.writeHead(200, { ...headers, 'Content-Type': type, 'Content-Length': stat.size });
      if (req.method === 'HEAD') {
        res.end();
        return;
      }
      fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

module.exports = { startServer, resolvePath };

if (require.main === module) {
  const mounts = {};
  let port = 8080;
  let isolation = true;
  let verbose = false;
  const args = process.argv.slice(2);
  for (let i = 0; i < args.length; ++i) {
    const a = args[i];
    if (a === '--root' && i + 1 < args.length) {
      mounts['/'] = args[++i];
    } else if (a === '--mount' && i + 1 < args.length) {
      const [prefix, dir] = args[++i].split('=');
      mounts[prefix.endsWith('/') ? prefix : prefix + '/'] = dir;
    } else if (a === '--port' && i + 1 < args.length) {
      port = Number(args[++i]);
    } else if (a === '--no-isolation') {
      isolation = false;
    } else if (a === '--verbose') {
      verbose = true;
    } else {
      console.error('usage: serve.js [--root DIR] [--mount /PREFIX/=DIR]... [--port N] [--no-isolation] [--verbose]');
      process.exit(2);
    }
  }
  if (!mounts['/']) mounts['/'] = process.cwd();
  startServer({ mounts, port, isolation, log: verbose ? console.log : null }).then(({ url }) => {
    console.log(`serving ${url}${isolation ? ' (cross-origin isolated)' : ''}`);
  }, (error) => {
    console.error(`serve.js: ${error.message}`);
    process.exit(1);
  });
}
