// tools/web/serve.mjs as a host for phones on the network: the headers of a static game site, byte
// ranges, idle connections closed; and the page, its game and its worker passing the server's policy.
import {after, before, describe, it} from 'node:test';
import assert from 'node:assert/strict';
import {createHash} from 'node:crypto';
import {readFileSync} from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import {Game, SITE, SPOT, serveAndLaunch, serveSite} from './support.mjs';

// The directives of a Content-Security-Policy header, by name.
function directives(header) {
  const out = {};
  for (const part of String(header).split(';')) {
    const [name, ...values] = part.trim().split(/\s+/);
    if (name) out[name] = values;
  }
  return out;
}

function sha256(text) {
  return createHash('sha256').update(text, 'utf8').digest('base64');
}

describe('the server', () => {
  let server;
  before(async () => {
    server = await serveSite(SITE, {args: ['--idle-timeout', '1']});
  });
  after(async () => server?.stop());

  it('sends a policy of the site\'s own files and no framing, no referrer and no sniffing on every answer', async () => {
    for (const [file, status] of [['', 200], ['undertow.wasm', 200], ['sw.js', 200], ['nothing-here', 404],
      ['..%2Fetc%2Fpasswd', 403]]) {
      const response = await fetch(server.url + file);
      await response.arrayBuffer();
      assert.equal(response.status, status, file);
      assert.equal(response.headers.get('referrer-policy'), 'no-referrer', file);
      assert.equal(response.headers.get('x-content-type-options'), 'nosniff', file);
      const policy = directives(response.headers.get('content-security-policy'));
      assert.deepEqual(policy['default-src'], ["'none'"], file);
      assert.deepEqual(policy['frame-ancestors'], ["'none'"], file);
      assert.ok(!JSON.stringify(policy).includes('unsafe-inline'), file + ': no inline code but by its hash');
      assert.ok(policy['script-src'].includes("'wasm-unsafe-eval'"), file);
    }
    // The page's inline scripts (the packs' and the loader's) and style, each by its hash; the JSON block
    // is no script.
    const page = await (await fetch(server.url)).text();
    const policy = directives((await fetch(server.url, {method: 'HEAD'})).headers.get('content-security-policy'));
    const inline = (tag) => [...page.matchAll(new RegExp(`<${tag}>([\\s\\S]*?)</${tag}>`, 'g'))]
      .map(([, body]) => `'sha256-${sha256(body)}'`);
    assert.equal(inline('script').length, 2);
    assert.deepEqual(policy['script-src'], ["'self'", "'wasm-unsafe-eval'", ...inline('script')]);
    assert.deepEqual(policy['style-src'], ["'self'", ...inline('style')]);
  });

  it('answers one byte range with 206, a range past the end with 416, and several with the whole file', async () => {
    const wasm = readFileSync(path.join(SITE, 'undertow.wasm'));
    const size = wasm.length;
    const cases = [
      // Range, status, the bytes of the file it sends (start, end exclusive), Content-Range
      ['bytes=0-3', 206, [0, 4], `bytes 0-3/${size}`],
      ['bytes=100-', 206, [100, size], `bytes 100-${size - 1}/${size}`],
      ['bytes=-5', 206, [size - 5, size], `bytes ${size - 5}-${size - 1}/${size}`],
      [`bytes=${size - 2}-${size + 1000}`, 206, [size - 2, size], `bytes ${size - 2}-${size - 1}/${size}`],
      [`bytes=${size}-`, 416, null, `bytes */${size}`],
      ['bytes=-0', 416, null, `bytes */${size}`],
      ['bytes=0-1,4-5', 200, [0, size], null],
      ['bytes=9-3', 200, [0, size], null],
      ['lines=1-2', 200, [0, size], null],
    ];
    for (const [range, status, bytes, contentRange] of cases) {
      // A client that takes gzip still gets the stored file's bytes for a range.
      const response = await fetch(server.url + 'undertow.wasm', {headers: {Range: range, 'Accept-Encoding': 'gzip'}});
      const body = Buffer.from(await response.arrayBuffer());
      assert.equal(response.status, status, range);
      assert.equal(response.headers.get('content-range'), contentRange, range);
      if (bytes === null) continue;
      assert.equal(response.headers.get('content-encoding'), null, range);
      assert.equal(Number(response.headers.get('content-length')), bytes[1] - bytes[0], range);
      assert.ok(body.equals(wasm.subarray(...bytes)), range + ': the file\'s own bytes');
    }
    const whole = await fetch(server.url + 'undertow.wasm', {headers: {'Accept-Encoding': 'identity'}});
    await whole.arrayBuffer();
    assert.equal(whole.headers.get('accept-ranges'), 'bytes');
    const etag = whole.headers.get('etag');
    const same = await fetch(server.url + 'undertow.wasm', {headers: {Range: 'bytes=0-1', 'If-Range': etag}});
    assert.equal(same.status, 206);
    assert.equal((await same.arrayBuffer()).byteLength, 2);
    const changed = await fetch(server.url + 'undertow.wasm', {headers: {Range: 'bytes=0-1', 'If-Range': '"another"'}});
    assert.equal(changed.status, 200, 'a file that changed since comes whole');
    assert.equal((await changed.arrayBuffer()).byteLength, size);
  });

  it('closes a connection that sends nothing, one that stops halfway through a request, and an idle kept-alive one', async () => {
    const {port} = new URL(server.url);
    // Resolves with what the server sent once it closes the connection; fails after 10 s.
    const closedBy = (send) => new Promise((resolve, reject) => {
      const socket = net.connect(Number(port), '127.0.0.1', () => socket.write(send));
      let received = '';
      socket.on('data', (chunk) => {
        received += chunk;
      });
      const timer = setTimeout(() => {
        socket.destroy();
        reject(new Error('still open after 10 s: ' + JSON.stringify(send)));
      }, 10000);
      socket.on('close', () => {
        clearTimeout(timer);
        resolve(received);
      });
      socket.on('error', () => {});
    });
    const [silent, half, kept] = await Promise.all([
      closedBy(''),
      closedBy('GET / HTTP/1.1\r\nHost: x\r\n'),
      closedBy('GET /manifest.webmanifest HTTP/1.1\r\nHost: x\r\n\r\n'),
    ]);
    assert.equal(silent, '');
    assert.ok(!half.startsWith('HTTP/1.1 200'), 'no answer to half a request');
    assert.match(kept, /^HTTP\/1\.1 200 OK\r\n/, 'the whole request was answered first');
  });
});

describe('the page under the server\'s policy', () => {
  let server;
  let browser;
  serveAndLaunch((up) => ({server, browser} = up));

  it('loads to the start screen, plays and installs its worker with no violation', async () => {
    const context = await browser.createBrowserContext();
    try {
      // A refused WebAssembly compile is thrown to the page, not logged: violations are counted here too.
      const game = await Game.open(context, server.url + '?trace=1&seed=1', {
        init: () => {
          window.undertowViolations = [];
          document.addEventListener('securitypolicyviolation', (event) => {
            window.undertowViolations.push(event.violatedDirective + ' ' + event.blockedURI);
          });
        },
      });
      await game.ready();
      const from = game.records.length;
      await game.tap(SPOT.play);
      await game.event('GameManager.OnGameStart', {from, timeout: 10000});
      const cached = await game.page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        const names = await caches.keys();
        return names.length === 1 ? (await (await caches.open(names[0])).keys()).length : -1;
      });
      assert.ok(cached > 0, 'the worker fetched the build into its cache');
      assert.deepEqual(await game.page.evaluate(() => window.undertowViolations), []);
      await game.assertNoErrors();

      // Framed by another page: refused.
      const framer = await context.newPage();
      await framer.setContent(`<iframe src="${server.url}"></iframe>`);
      await framer.waitForFunction(() => document.querySelector('iframe').contentWindow !== null);
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const child = framer.frames().find((frame) => frame !== framer.mainFrame());
      assert.ok(child, 'the frame exists');
      assert.ok(!(await child.evaluate(() => Boolean(document.getElementById('canvas'))).catch(() => false)),
        'the game is not shown inside another page');
    } finally {
      await context.close();
    }
  });
});
