// What the money stories need from the shop: records made through the API, parties picked
// in the interface, printed pages read back as text, and screenshots that show something.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {inflateSync} from 'node:zlib';

import {ARTEFACTS, TestBrowser, with_browser} from './browser.mjs';
import {session_token, set_up_shop, SHOP, sign_in_by_pin} from './flows.mjs';
import {TestServer} from './server.mjs';

// A caller of the API as the person signed in on `page`; refusals fail the test.
export async function api_as(page, server) {
  const token = await session_token(page);
  return async (method, path, body) => {
    const reply = await server.call(method, path, body, token);
    assert.equal(reply.status, 200, `${method} ${path}: ${JSON.stringify(reply.body)}`);
    return reply.body;
  };
}

export async function balance_of(call, party_id) {
  return (await call('GET', '/api/m/parties/' + party_id)).balance;
}

// A sale of one product for `total` kuruş left on the party's account in `count` instalments.
export async function credit_sale(call, party_id, total, count, first_due) {
  await call('POST', '/api/branch', {settings: {eksi_stok: true}});
  const product = await call(
      'POST', '/api/m/products',
      {name: 'Gübre 50 kg', kdv_rate: 10, unit: 'adet', sale_price: total});
  return call('POST', '/api/sales', {
    lines: [{product_id: product.id, qty: 1}],
    party_id,
    payments: [{method: 'veresiye', amount: total}],
    due_date: first_due,
    installments: count,
  });
}

// Chooses the party named `name` in the party picker the button opens.
export async function pick_party(page, name) {
  await page.getByRole('button', {name: 'Cari seç'}).click();
  await page.getByLabel('Müşteri ara').fill(name);
  await page.getByRole('dialog').getByRole('row').filter({hasText: name}).click();
}

// The page as it prints, as text: Chromium renders it to PDF and pdftotext reads it.
export async function printed_text(page, name) {
  await page.emulateMedia({media: 'print'});
  const pdf = join(ARTEFACTS, name + '.pdf');
  writeFileSync(pdf, await page.pdf({format: 'A4'}));
  await page.emulateMedia({media: 'screen'});
  return execFileSync('pdftotext', ['-layout', pdf, '-'], {encoding: 'utf8'});
}

// The decoded pixel rows of a PNG file (filter bytes included).
function png_pixels(path) {
  const file = readFileSync(path);
  const parts = [];
  for (let at = 8; at < file.length;) {
    const length = file.readUInt32BE(at);
    if (file.toString('latin1', at + 4, at + 8) === 'IDAT')
      parts.push(file.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  return inflateSync(Buffer.concat(parts));
}

// Takes a screenshot and checks that it is not one flat colour.
export async function screenshot_shows(browser, name) {
  const path = await browser.screenshot(name);
  const pixels = png_pixels(path);
  const values = new Set();
  for (let i = 0; i < pixels.length && values.size < 64; i += 97) values.add(pixels[i]);
  assert.ok(values.size >= 16, `screenshot ${name} looks blank`);
}

async function owner_signed_in(page, server) {
  await set_up_shop(page, server);
  await sign_in_by_pin(page, SHOP.owner, SHOP.pin);
  await page.getByRole('button', {name: 'Çıkış'}).waitFor();
  return api_as(page, server);
}

// A new shop on a server of its own with its owner signed in: {server, browser, page, call}.
export async function open_shop() {
  const server = await TestServer.start();
  const browser = await TestBrowser.open(server);
  const call = await owner_signed_in(browser.page, server);
  return {server, browser, page: browser.page, call};
}

// Checks that the page asked nothing of another address and threw nothing, then ends it all.
export async function close_shop({server, browser}) {
  try {
    assert.deepEqual(
        browser.foreign_requests, [], 'the page asked for something outside this server');
    assert.deepEqual(browser.page_errors.map(String), [], 'the page threw');
  } finally {
    await browser.close();
    await server.stop();
  }
}

// A new shop where the owner runs `prepare(call)` and then a cashier signs in for `body(page)`.
export async function as_cashier(prepare, body) {
  const server = await TestServer.start();
  try {
    await with_browser(server, async (page) => {
      const call = await owner_signed_in(page, server);
      await call('POST', '/api/users', {name: 'Can Kasiyer', role: 'cashier', pin: '1111'});
      await prepare(call);
      await page.getByRole('button', {name: 'Çıkış'}).click();
      await sign_in_by_pin(page, 'Can Kasiyer', '1111');
      await page.getByRole('button', {name: 'Çıkış'}).waitFor();
      await body(page);
    });
  } finally {
    await server.stop();
  }
}
