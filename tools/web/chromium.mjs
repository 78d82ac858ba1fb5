// How the browser tests and the browser benchmark start Debian's chromium: where it is (CHROMIUM names
// another binary) and the flags both launch it with, so their figures and their tests see one browser.
import {existsSync} from 'node:fs';
import path from 'node:path';

// The first of `names` on PATH, else `fallback`.
export function onPath(names, fallback) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      if (dir && existsSync(candidate)) return candidate;
    }
  }
  return fallback;
}

export function chromiumPath() {
  return process.env.CHROMIUM || onPath(['chromium', 'chromium-browser'], '/usr/bin/chromium');
}

// WebGL on SwiftShader, nothing in the background, no sandbox for root (which it refuses to run
// without); then `more`.
export function chromiumArgs(more = []) {
  const args = [
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
    '--disable-quic',
    ...more,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return args;
}
