// A W3C WebDriver client over plain HTTP (node's own fetch), with only the commands the browser tests
// use, and the driver process it talks to. Commands of one session run one at a time, each in the
// window it names: the driver has one current window per session, and a test's background reads of one
// tab must not land in another.
import {spawn} from 'node:child_process';
import net from 'node:net';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class WebDriverError extends Error {
  constructor(command, value) {
    super(`${command}: ${value.error}: ${value.message}`);
    this.code = value.error;
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function request(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : {'content-type': 'application/json; charset=utf-8'},
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  let answer;
  try {
    answer = JSON.parse(text);
  } catch {
    throw new Error(`${method} ${path}: HTTP ${response.status}, not JSON: ${text.slice(0, 200)}`);
  }
  if (answer.value && typeof answer.value === 'object' && answer.value.error) {
    throw new WebDriverError(`${method} ${path}`, answer.value);
  }
  return answer.value;
}

// The driver (e.g. WebKitWebDriver) on a free 127.0.0.1 port, once it answers /status.
export async function startDriver(binary, {env = process.env, args = []} = {}) {
  const port = await freePort();
  const child = spawn(binary, [`--port=${port}`, ...args], {env, stdio: ['ignore', 'ignore', 'pipe']});
  let said = '';
  child.stderr.on('data', (chunk) => {
    said = (said + chunk).slice(-4000);
  });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const base = `http://127.0.0.1:${port}`;
  for (let attempt = 0; ; ++attempt) {
    if (child.exitCode !== null) throw new Error(`${binary} exited with ${child.exitCode}: ${said}`);
    try {
      const status = await request(base, 'GET', '/status');
      if (status && status.ready !== false) break;
    } catch {
      // not listening yet
    }
    if (attempt > 100) {
      child.kill('SIGKILL');
      throw new Error(`${binary} did not answer on port ${port}: ${said}`);
    }
    await sleep(100);
  }
  return {
    base,
    said: () => said,
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(timer);
    },
  };
}

export class Session {
  constructor(base, id, capabilities) {
    this.base = base;
    this.id = id;
    this.capabilities = capabilities;
    this.queue = Promise.resolve();
    this.current = null; // the window the driver sends commands to
  }

  static async create(base, capabilities) {
    const value = await request(base, 'POST', '/session', {capabilities: {alwaysMatch: capabilities}});
    const session = new Session(base, value.sessionId, value.capabilities);
    session.current = await session.raw('GET', '/window');
    return session;
  }

  raw(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body);
  }

  // Runs `body(raw)` alone on the session, with `handle` (if given) as the current window.
  run(handle, body) {
    const turn = this.queue.then(async () => {
      if (handle && this.current !== handle) {
        await this.raw('POST', '/window', {handle});
        this.current = handle;
      }
      return body((method, path, value) => this.raw(method, path, value));
    });
    this.queue = turn.catch(() => {});
    return turn;
  }

  // Runs a function's source in the page: (fn)(...args), awaited; its value must be JSON.
  execute(handle, source, args = []) {
    const script = `const done = arguments[arguments.length - 1];
      const args = Array.prototype.slice.call(arguments, 0, -1);
      Promise.resolve().then(() => (${source}).apply(null, args)).then(
        (value) => done({value: value === undefined ? null : value}),
        (error) => done({error: String((error && error.stack) || error)}));`;
    return this.run(handle, (raw) => raw('POST', '/execute/async', {script, args})).then((answer) => {
      if (answer && answer.error !== undefined) throw new Error('in the page: ' + answer.error);
      return answer ? answer.value : null;
    });
  }

  async delete() {
    await this.queue;
    await request(this.base, 'DELETE', `/session/${this.id}`).catch(() => {});
  }
}
