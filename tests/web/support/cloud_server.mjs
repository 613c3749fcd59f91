// The real market-server in cloud mode, over a database of its own on the test PostgreSQL
// server that MARKET_TEST_DATABASE_URL names; the database is dropped when the server stops.
import {execFileSync} from 'node:child_process';
import {randomBytes} from 'node:crypto';

import {TestServer} from './server.mjs';

export const OPERATOR = {
  email: 'operator@tavilor.test',
  password: 'Operator2468'
};

// Why a cloud story cannot run here, or false when it can (a suite's `skip`).
export function cloud_unavailable() {
  return process.env.MARKET_TEST_DATABASE_URL ? false : 'MARKET_TEST_DATABASE_URL is not set';
}

function psql(url, statement) {
  execFileSync(
      'psql', ['-X', '-q', '-v', 'ON_ERROR_STOP=1', '-d', url, '-c', statement],
      {stdio: ['ignore', 'ignore', 'pipe']});
}

function database_url(name) {
  const url = new URL(process.env.MARKET_TEST_DATABASE_URL);
  url.pathname = '/' + name;
  return url.toString();
}

export async function start_cloud_server(env = {}) {
  const admin = process.env.MARKET_TEST_DATABASE_URL;
  const name = 'market_w_' + randomBytes(6).toString('hex');
  psql(
      admin,
      `CREATE DATABASE "${name}" TEMPLATE template0 LOCALE_PROVIDER icu ICU_LOCALE 'tr-TR' ` +
          `LOCALE 'C.UTF-8'`);
  const drop = () => psql(admin, `DROP DATABASE IF EXISTS "${name}" WITH (FORCE)`);
  let server;
  try {
    server = await TestServer.start({
      MARKET_MODE: 'cloud',
      DATABASE_URL: database_url(name),
      JWT_SECRET: randomBytes(32).toString('hex'),
      SUPERADMIN_EMAIL: OPERATOR.email,
      SUPERADMIN_PASSWORD: OPERATOR.password,
      ...env,
    });
  } catch (error) {
    drop();
    throw error;
  }
  server.after_stop.push(drop);
  return server;
}

// Signs in through the API by e-mail and password and returns the access token.
export async function password_token(server, email, password) {
  const reply = await server.call('POST', '/api/auth/login', {email, password});
  if (reply.status !== 200) throw new Error('sign-in refused: ' + JSON.stringify(reply.body));
  return reply.body.token;
}
