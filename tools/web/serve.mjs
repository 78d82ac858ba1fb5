#!/usr/bin/env node
// Serves a site folder (tools/web/make_site's output) for play and for the browser tests, with no
// dependencies: node tools/web/serve.mjs SITE [--host 127.0.0.1] [--port 8080] [--log] [--stdin-lifetime].
//
// GET and HEAD only; a path outside the folder (.., an encoded slash, a symlink leading out) is refused;
// a folder means its index.html. Each answer has its MIME type (application/wasm for the game, so
// streaming compilation works), Content-Length, an ETag (a revalidation answers 304) and
// Cache-Control: no-cache, so the browser always asks and the service worker decides what is kept.
// A .br or .gz twin that make_site wrote is sent when the client accepts that encoding (Vary says so).
// Port 0 takes a free port. The first line on standard output is "serving SITE at URL" once listening;
// --log then adds a line for each answer (method, path, status, encoding, bytes). With --stdin-lifetime
// the server ends when its standard input closes, so a test that dies takes its server with it.
import {createServer} from 'node:http';
import {createReadStream} from 'node:fs';
import {realpath, stat} from 'node:fs/promises';
import path from 'node:path';
import process from 'node:process';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
  '.ttf': 'font/ttf',
  '.woff2': 'font/woff2',
};
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']]; // in order of preference

function usage(message) {
  if (message) console.error('serve.mjs: ' + message);
  console.error('usage: node serve.mjs SITE [--host HOST] [--port PORT] [--log] [--stdin-lifetime]');
  process.exit(2);
}

function parseArguments(argv) {
  const options = {host: '127.0.0.1', port: 8080, root: null, log: false, stdinLifetime: false};
  for (let i = 0; i < argv.length; ++i) {
    const arg = argv[i];
    if (arg === '--host' || arg === '--port') {
      const value = argv[++i];
      if (value === undefined) usage(arg + ' needs a value');
      if (arg === '--host') options.host = value;
      else {
        options.port = Number(value);
        if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) usage('bad port ' + value);
      }
    } else if (arg === '--log') {
      options.log = true;
    } else if (arg === '--stdin-lifetime') {
      options.stdinLifetime = true;
    } else if (arg === '--help' || arg === '-h') {
      usage();
    } else if (arg.startsWith('--')) {
      usage('unknown option ' + arg);
    } else if (options.root === null) {
      options.root = arg;
    } else {
      usage('one site folder only');
    }
  }
  if (options.root === null) usage('which site folder?');
  return options;
}

function accepted(header) {
  const result = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (q && Number(q.slice(2)) === 0) continue;
    result.add(name.trim().toLowerCase());
  }
  return result;
}

async function fileInside(root, relative) {
  const candidate = path.resolve(root, '.' + path.sep + relative);
  if (candidate !== root && !candidate.startsWith(root + path.sep)) return null;
  try {
    const real = await realpath(candidate);
    if (real !== root && !real.startsWith(root + path.sep)) return null;
    const info = await stat(real);
    if (info.isDirectory()) return fileInside(root, path.join(relative, 'index.html'));
    return info.isFile() ? {file: real, info} : null;
  } catch {
    return null;
  }
}

function send(response, status, text, extra = {}) {
  const body = Buffer.from(text + '\n');
  response.writeHead(status, {'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': body.length, ...extra});
  response.end(body);
}

async function answer(root, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    send(response, 405, 'method not allowed', {Allow: 'GET, HEAD'});
    return;
  }
  let relative;
  try {
    relative = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  } catch {
    send(response, 400, 'bad path');
    return;
  }
  if (relative.includes('\0') || relative.includes('\\') || relative.split('/').includes('..')) {
    send(response, 403, 'outside the site');
    return;
  }
  const found = await fileInside(root, relative);
  if (found === null) {
    send(response, 404, 'not found');
    return;
  }
  const type = TYPES[path.extname(found.file).toLowerCase()] || 'application/octet-stream';
  let {file, info} = found;
  let encoding = null;
  const accepts = accepted(request.headers['accept-encoding']);
  for (const [name, suffix] of ENCODINGS) {
    if (!accepts.has(name)) continue;
    const twin = await fileInside(root, path.relative(root, file) + suffix);
    if (twin !== null) {
      ({file, info} = twin);
      encoding = name;
      break;
    }
  }
  const etag = '"' + info.size.toString(36) + '-' + Math.floor(info.mtimeMs).toString(36) + (encoding ? '-' + encoding : '') + '"';
  const headers = {
    'Content-Type': type,
    'Cache-Control': 'no-cache',
    'ETag': etag,
    'Last-Modified': info.mtime.toUTCString(),
    'Vary': 'Accept-Encoding',
    'X-Content-Type-Options': 'nosniff',
  };
  if (encoding) headers['Content-Encoding'] = encoding;
  const matches = String(request.headers['if-none-match'] || '').split(',').map((t) => t.trim().replace(/^W\//, ''));
  if (matches.includes(etag)) {
    response.writeHead(304, headers);
    response.end();
    return;
  }
  headers['Content-Length'] = info.size;
  response.undertowSent = {encoding: encoding || 'identity', length: request.method === 'HEAD' ? 0 : info.size};
  response.writeHead(200, headers);
  if (request.method === 'HEAD') {
    response.end();
    return;
  }
  const stream = createReadStream(file);
  stream.on('error', () => response.destroy());
  stream.pipe(response);
}

const options = parseArguments(process.argv.slice(2));
let root;
try {
  root = await realpath(path.resolve(options.root));
  if (!(await stat(root)).isDirectory()) throw new Error('not a folder');
} catch (error) {
  usage(options.root + ': ' + error.message);
}

const server = createServer((request, response) => {
  if (options.log) {
    response.on('finish', () => {
      const {encoding = 'identity', length = 0} = response.undertowSent || {};
      console.log(`${request.method} ${request.url} ${response.statusCode} ${encoding} ${length}`);
    });
  }
  answer(root, request, response).catch((error) => {
    console.error('serve.mjs: ' + request.url + ': ' + error.message);
    if (!response.headersSent) send(response, 500, 'server fault');
    else response.destroy();
  });
});
server.on('error', (error) => {
  console.error('serve.mjs: ' + error.message);
  process.exit(1);
});
server.listen(options.port, options.host, () => {
  const {address, port} = server.address();
  const host = address.includes(':') ? '[' + address + ']' : address;
  console.log('serving ' + root + ' at http://' + host + ':' + port + '/');
});
if (options.stdinLifetime) {
  process.stdin.on('close', () => process.exit(0));
  process.stdin.on('end', () => process.exit(0));
  process.stdin.resume();
}
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => {
  server.close(() => process.exit(0));
  server.closeAllConnections();
});
