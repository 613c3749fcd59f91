// Preparing a shop through its API for a story told in the browser.
import assert from 'node:assert/strict';

import {SHOP} from './flows.mjs';

// Skips the test, naming what is missing, on a server without these endpoints.
export async function needs(t, server, ...groups) {
  const missing = [];
  for (const [method, path] of groups.flat())
    if (!(await server.serves(method, path))) missing.push(`${method} ${path}`);
  if (missing.length) t.skip('the server has no ' + missing.join(', '));
  return missing.length === 0;
}

export async function owner_token(server) {
  const users = (await server.call('GET', '/api/auth/users')).body;
  const owner = users.find((u) => u.name === SHOP.owner);
  return (await server.call('POST', '/api/auth/login', {user_id: owner.id, pin: SHOP.pin}))
      .body.token;
}

// POSTs `body` and returns the reply's body, failing unless the server accepted it.
export async function saved(server, token, path, body) {
  const reply = await server.call('POST', path, body, token);
  assert.equal(reply.status, 200, JSON.stringify(reply.body));
  return reply.body;
}

export function create_product(server, token, fields) {
  return saved(server, token, '/api/m/products', {kdv_rate: 10, unit: 'adet', ...fields});
}

export async function allow_negative_stock(server, token) {
  await saved(server, token, '/api/branch', {settings: {eksi_stok: true}});
}

export async function read(server, token, path) {
  const reply = await server.call('GET', path, undefined, token);
  assert.equal(reply.status, 200, JSON.stringify(reply.body));
  return reply.body;
}
