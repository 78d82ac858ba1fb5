// tools/web/serve.mjs as a child of this process, on a free 127.0.0.1 port, for the browser tests and
// the browser benchmark (more of serve.mjs's options in extraArguments): resolves to {url, stop()} once
// the server says where it serves. The server ends with this process (--stdin-lifetime), however that
// ends.
import {spawn} from 'node:child_process';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const SERVE = path.join(path.dirname(fileURLToPath(import.meta.url)), 'serve.mjs');

export async function serveChild(site, extraArguments = []) {
  const child = spawn(process.execPath, [SERVE, site, '--host', '127.0.0.1', '--port', '0', '--stdin-lifetime', ...extraArguments],
    {stdio: ['pipe', 'pipe', 'inherit']});
  const url = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const match = /serving .* at (http:\/\/\S+)/.exec(text);
      if (match) resolve(match[1]);
    });
    child.on('exit', (code) => reject(new Error('tools/web/serve.mjs exited with ' + code)));
  });
  return {
    url,
    async stop() {
      if (child.exitCode !== null) return;
      const gone = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await gone;
    },
  };
}
