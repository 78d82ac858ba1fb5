#!/usr/bin/env node
// Serves a site folder (tools/web/make_site's output) for play and for the browser tests, with no
// dependencies: node tools/web/serve.mjs SITE [--host 127.0.0.1] [--port 8080] [--idle-timeout 30] [--log]
// [--stdin-lifetime]. The usage text below says what it answers.
import {createHash} from 'node:crypto';
import {createServer} from 'node:http';
import {createReadStream} from 'node:fs';
import {readFile, realpath, stat} from 'node:fs/promises';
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

const HELP = `usage: node serve.mjs SITE [--host HOST] [--port PORT] [--idle-timeout SECONDS] [--log] [--stdin-lifetime]

Serves the site folder SITE (tools/web/make_site's output) over plain HTTP: on 127.0.0.1:8080 unless
told otherwise; --host 0.0.0.0 lets a phone on the same network open it. Port 0 takes a free port. The
first line on standard output is "serving SITE at URL" once listening; --log then adds a line for each
answer (method, path, status, encoding, bytes). With --stdin-lifetime the server ends when its standard
input closes, so a test that dies takes its server with it.

What it answers:
  GET and HEAD only; a path outside the folder (.., an encoded slash, a link leading out) is refused
  with 403; a folder means its index.html.
  Each file with its type (application/wasm for the game, so streaming compilation works),
  Content-Length, an ETag (If-None-Match answers 304) and Cache-Control: no-cache, so the browser always
  asks and the service worker decides what is kept. A .br or .gz twin that make_site wrote is sent when
  the client accepts that encoding (Vary says so).
  One byte range (Range: bytes=A-B, A- or -N) answers 206 with Content-Range, of the file as it is
  stored (never a compressed twin); a range that starts past the end answers 416. Several ranges in one
  request, or an If-Range that does not match, answer the whole file (200), as the standard allows.
  Every answer carries a Content-Security-Policy (only this site's own files; the page's inline script
  and style by their SHA-256; compiling WebAssembly; no framing), Referrer-Policy: no-referrer and
  X-Content-Type-Options: nosniff.
  A connection with nothing to send or receive for --idle-timeout seconds (default 30) is closed, as is
  one whose request has not arrived whole in that time.
`;

function usage(message) {
  console.error('serve.mjs: ' + message);
  console.error(HELP.slice(0, HELP.indexOf('\n')) + ' (--help says more)');
  process.exit(2);
}

function parseArguments(argv) {
  const options = {host: '127.0.0.1', port: 8080, idleSeconds: 30, root: null, log: false, stdinLifetime: false};
  for (let i = 0; i < argv.length; ++i) {
    const arg = argv[i];
    if (arg === '--host' || arg === '--port' || arg === '--idle-timeout') {
      const value = argv[++i];
      if (value === undefined) usage(arg + ' needs a value');
      if (arg === '--host') {
        options.host = value;
      } else if (arg === '--port') {
        options.port = Number(value);
        if (!/^\d+$/.test(value) || options.port > 65535) usage('bad port ' + value);
      } else {
        options.idleSeconds = Number(value);
        if (!/^\d+(\.\d+)?$/.test(value) || !(options.idleSeconds > 0) || options.idleSeconds > 3600)
          usage('--idle-timeout needs seconds above 0 and at most 3600, not ' + value);
      }
    } else if (arg === '--log') {
      options.log = true;
    } else if (arg === '--stdin-lifetime') {
      options.stdinLifetime = true;
    } else if (arg === '--help' || arg === '-h') {
      process.stdout.write(HELP);
      process.exit(0);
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

// ---- the headers of a static game site ---------------------------------------------------------------
// The page puts its script and style inline (make_site), so the policy names them by hash rather than
// allowing inline code; the game's wasm is compiled by the page (WebAssembly.compile).
const POLICY = [
  ['default-src', "'none'"],
  ['script-src', "'self' 'wasm-unsafe-eval'"],
  ['style-src', "'self'"],
  ['img-src', "'self' data:"], // the loader's logo is inline, as a data: address
  ['connect-src', "'self'"],
  ['worker-src', "'self'"],
  ['manifest-src', "'self'"],
  ['base-uri', "'none'"],
  ['form-action', "'none'"],
  ['frame-ancestors', "'none'"],
];

function policy(inline = {script: [], style: []}) {
  const extra = {'script-src': inline.script, 'style-src': inline.style};
  return POLICY.map(([name, value]) => [name, value, ...(extra[name] || []).map((h) => `'${h}'`)].join(' ')).join('; ');
}

const SAFETY = {'Referrer-Policy': 'no-referrer', 'X-Content-Type-Options': 'nosniff'};

function sha256(text) {
  return 'sha256-' + createHash('sha256').update(text, 'utf8').digest('base64');
}

// The inline scripts (not data blocks such as the build-info JSON) and style sheets of a page.
function inlineHashes(html) {
  const script = [];
  const style = [];
  for (const [, attributes, body] of html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script\s*>/gi)) {
    if (/\bsrc\s*=/i.test(attributes)) continue;
    const type = /\btype\s*=\s*["']?([^"'\s>]+)/i.exec(attributes)?.[1].toLowerCase();
    if (type && !/^(text|application)\/(java|ecma)script$|^module$/.test(type)) continue;
    script.push(sha256(body));
  }
  for (const [, body] of html.matchAll(/<style\b[^>]*>([\s\S]*?)<\/style\s*>/gi)) style.push(sha256(body));
  return {script, style};
}

const pagePolicies = new Map(); // file -> {stamp, policy}: a page is hashed again only when it changes
async function pagePolicy(file, info) {
  const stamp = info.size + ':' + info.mtimeMs;
  const known = pagePolicies.get(file);
  if (known && known.stamp === stamp) return known.policy;
  const made = policy(inlineHashes(await readFile(file, 'utf8')));
  pagePolicies.set(file, {stamp, policy: made});
  return made;
}

// One range of a file of `size` bytes: {start, end} (inclusive), 'unsatisfiable', or null to send the
// whole file (no range, one that cannot be read, or several).
function byteRange(header, size) {
  const match = /^bytes=(\d*)-(\d*)$/.exec(String(header).trim());
  if (!match || (match[1] === '' && match[2] === '')) return null;
  let start;
  let end;
  if (match[1] === '') {
    const suffix = Number(match[2]);
    if (suffix === 0) return 'unsatisfiable';
    start = Math.max(0, size - suffix);
    end = size - 1;
  } else {
    start = Number(match[1]);
    end = match[2] === '' ? size - 1 : Math.min(Number(match[2]), size - 1);
    if (match[2] !== '' && Number(match[2]) < start) return null; // not a valid range: ignored
  }
  if (start >= size) return 'unsatisfiable';
  return {start, end};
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
  response.writeHead(status, {'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': body.length,
    'Content-Security-Policy': policy(), ...SAFETY, ...extra});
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
  // A range is of the file as stored: a compressed twin's bytes would be another file's.
  const rangeHeader = request.headers.range;
  const accepts = rangeHeader === undefined ? accepted(request.headers['accept-encoding']) : new Set();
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
    'Accept-Ranges': 'bytes',
    'Content-Security-Policy': type.startsWith('text/html') ? await pagePolicy(found.file, found.info) : policy(),
    ...SAFETY,
  };
  if (encoding) headers['Content-Encoding'] = encoding;
  const matches = String(request.headers['if-none-match'] || '').split(',').map((t) => t.trim().replace(/^W\//, ''));
  if (matches.includes(etag)) {
    response.writeHead(304, headers);
    response.end();
    return;
  }
  let status = 200;
  let start = 0;
  let end = info.size - 1;
  const ifRange = request.headers['if-range'];
  const range = rangeHeader === undefined || (ifRange !== undefined && ifRange.trim() !== etag) ? null
    : byteRange(rangeHeader, info.size);
  if (range === 'unsatisfiable') {
    send(response, 416, 'range not satisfiable', {'Content-Range': 'bytes */' + info.size, 'Accept-Ranges': 'bytes'});
    return;
  }
  if (range !== null) {
    status = 206;
    ({start, end} = range);
    headers['Content-Range'] = `bytes ${start}-${end}/${info.size}`;
  }
  const length = info.size === 0 ? 0 : end - start + 1;
  headers['Content-Length'] = length;
  response.undertowSent = {encoding: encoding || 'identity', length: request.method === 'HEAD' ? 0 : length};
  response.writeHead(status, headers);
  if (request.method === 'HEAD' || length === 0) {
    response.end();
    return;
  }
  const stream = createReadStream(file, {start, end});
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

const idle = Math.round(options.idleSeconds * 1000);
// Timeouts are checked this often; a second at most, so a short --idle-timeout holds too.
const server = createServer({connectionsCheckingInterval: Math.min(1000, idle)}, (request, response) => {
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
// A connection idle that long (nothing read or written) is destroyed; a kept-alive one between requests
// waits at most 5 s; a request must arrive whole within the same time.
server.timeout = idle;
server.keepAliveTimeout = Math.min(5000, idle);
server.requestTimeout = idle;
server.headersTimeout = idle;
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
