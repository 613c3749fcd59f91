// The real market-server on an ephemeral loopback port with a fresh data folder.
// The binary comes from MARKET_SERVER (the test build passes it in).
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import http from 'node:http';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
export const WEB_DIR = resolve(here, '../../../market/web');

function server_binary() {
  const binary = process.env.MARKET_SERVER;
  if (!binary) throw new Error('MARKET_SERVER must name the market-server binary to test');
  return binary;
}

function sanitizer_options() {
  const out = {};
  for (const name of ['ASAN_OPTIONS', 'UBSAN_OPTIONS'])
    if (process.env[name]) out[name] = process.env[name];
  return out;
}

export class TestServer {
  // `env` adds to or replaces the settings of a local-mode shop computer.
  static async start(env = {}) {
    const data_dir = mkdtempSync(join(tmpdir(), 'market-web-'));
    const child = spawn(server_binary(), [], {
      env: {
        PATH: process.env.PATH,
        HOME: data_dir,
        MARKET_MODE: 'local',
        MARKET_DATA_DIR: data_dir,
        MARKET_WEB_DIR: WEB_DIR,
        HOST: '127.0.0.1',
        PORT: '0',
        ...sanitizer_options(),
        ...env,
      },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const server = new TestServer(child, data_dir);
    server.url = await server.#announced_url();
    await server.#wait_healthy();
    return server;
  }

  constructor(child, data_dir) {
    this.child = child;
    this.data_dir = data_dir;
    this.output = '';
    this.after_stop = [];
    child.stderr.on('data', (chunk) => {
      this.output += chunk;
    });
  }

  #announced_url() {
    return new Promise((resolve_url, reject) => {
      let seen = '';
      const timer = setTimeout(
          () => reject(new Error('server did not announce its address:\n' + seen + this.output)),
          30000);
      this.child.stdout.on('data', (chunk) => {
        seen += chunk;
        const match = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(seen);
        if (match) {
          clearTimeout(timer);
          resolve_url(match[0]);
        }
      });
      this.child.on(
          'exit', (code) => reject(new Error(`server ended with ${code}:\n${seen}${this.output}`)));
    });
  }

  async #wait_healthy() {
    for (let attempt = 0; attempt < 300; ++attempt) {
      try {
        if ((await this.call('GET', '/api/health')).status === 200) return;
      } catch {
        // not serving yet
      }
      await new Promise((r) => setTimeout(r, 50));
    }
    throw new Error('server never became healthy:\n' + this.output);
  }

  // A JSON call to the API: {status, body}. Each call has its own connection, closed after
  // the reply, so no idle connection keeps the server from stopping.
  call(method, path, body, bearer = '') {
    const headers = {Accept: 'application/json'};
    const payload = body === undefined ? null : Buffer.from(JSON.stringify(body));
    if (payload)
      Object.assign(
          headers, {'Content-Type': 'application/json', 'Content-Length': payload.length});
    if (bearer) headers.Authorization = 'Bearer ' + bearer;
    return new Promise((resolve_reply, reject) => {
      const request = http.request(
          new URL(path.replace(/^\//, ''), this.url), {method, headers, agent: false}, (reply) => {
            const chunks = [];
            reply.on('data', (chunk) => chunks.push(chunk));
            reply.on('end', () => {
              const text = Buffer.concat(chunks).toString('utf8');
              let parsed = text;
              try {
                parsed = JSON.parse(text);
              } catch {
                // not JSON: keep the text
              }
              resolve_reply({status: reply.statusCode, body: parsed, headers: reply.headers});
            });
          });
      request.on('error', reject);
      request.end(payload);
    });
  }

  // Whether the server has an endpoint at `method path`: asked without signing in, an
  // unknown GET answers 404 "Bulunamadı" without a code and an unknown POST 405.
  async serves(method, path) {
    const reply = await this.call(method, path, method === 'GET' ? undefined : {});
    if (reply.status === 405) return false;
    return !(
        reply.status === 404 && reply.body && reply.body.detail === 'Bulunamadı' &&
        !reply.body.code);
  }

  async stop() {
    if (this.child.exitCode === null) {
      const ended = new Promise((r) => this.child.once('exit', r));
      this.child.kill('SIGTERM');
      await ended;
    }
    rmSync(this.data_dir, {recursive: true, force: true});
    for (const step of this.after_stop) step();
  }
}
