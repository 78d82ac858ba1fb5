// The site's files as the server gives them and as make_site wrote them: no browser is needed, so
// tests/web/run runs this file once, not once per engine.
import {after, before, describe, it} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {SITE, serveSite} from './support.mjs';

describe('the site', () => {
  let server;
  before(async () => {
    server = await serveSite();
  });
  after(async () => server?.stop());

  it('is served with the right types, compressed twins and no caching that the worker does not decide', async () => {
    const wasm = await fetch(server.url + 'undertow.wasm', {headers: {'Accept-Encoding': 'gzip'}});
    assert.equal(wasm.headers.get('content-type'), 'application/wasm');
    assert.equal(wasm.headers.get('cache-control'), 'no-cache');
    assert.equal(wasm.headers.get('content-encoding'), 'gzip');
    const bytes = new Uint8Array(await wasm.arrayBuffer());
    assert.deepEqual(Array.from(bytes.subarray(0, 4)), [0, 97, 115, 109], 'the wasm magic after gunzip');
    const plain = await fetch(server.url + 'undertow.wasm', {headers: {'Accept-Encoding': 'identity'}});
    assert.equal(Number(plain.headers.get('content-length')), bytes.length);
    await plain.arrayBuffer();
    for (const [file, type] of [['', 'text/html'], ['manifest.webmanifest', 'application/manifest+json'],
      ['sw.js', 'text/javascript'], ['icons/icon-192.png', 'image/png'], ['icons/undertow.svg', 'image/svg+xml']]) {
      const response = await fetch(server.url + file);
      assert.equal(response.status, 200, file);
      assert.ok(response.headers.get('content-type').startsWith(type), file + ' is ' + type);
      await response.arrayBuffer();
    }
    const outside = await fetch(server.url + '..%2F..%2Fetc%2Fpasswd');
    assert.equal(outside.status, 403);
    await outside.arrayBuffer();
  });

  it('has a manifest for installing: fullscreen, landscape, relative start, icons of every size asked', async () => {
    const manifest = JSON.parse(readFileSync(path.join(SITE, 'manifest.webmanifest'), 'utf8'));
    assert.equal(manifest.name, 'Undertow');
    assert.equal(manifest.display, 'fullscreen');
    assert.equal(manifest.orientation, 'landscape');
    assert.equal(manifest.start_url, './');
    assert.equal(manifest.scope, './');
    const sizes = manifest.icons.map((i) => i.sizes + ' ' + i.purpose);
    for (const want of ['192x192 any', '512x512 any', '512x512 maskable']) assert.ok(sizes.includes(want), want);
    for (const icon of [...manifest.icons.map((i) => i.src), 'icons/apple-touch-icon.png']) {
      const png = readFileSync(path.join(SITE, icon));
      if (icon.endsWith('.png')) {
        const size = Number(/(\d+)\.png$/.exec(icon)?.[1] || 180);
        assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [size, size], icon);
      }
    }
    const worker = readFileSync(path.join(SITE, 'sw.js'), 'utf8');
    const build = JSON.parse(/const BUILD = (\{.*\}); \/\/ written by make_site/.exec(worker)[1]);
    assert.match(build.hash, /^[0-9a-f]{16}$/);
    for (const file of ['index.html', 'undertow.js', 'undertow.wasm', 'undertow.data', 'undertow-scene.pack',
      'undertow-sounds.pack', 'manifest.webmanifest', 'icons/icon-192.png']) {
      assert.match(build.files[file] || '', /^sha256-/, file + ' is in the offline copy');
    }
    assert.ok(!Object.keys(build.files).some((f) => /\.(gz|br)$|^sw\.js$/.test(f)), 'no twins and not the worker itself');
  });
});
