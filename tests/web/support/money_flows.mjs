// What the money stories need from the shop: records made through the API, parties picked
// in the interface, printed pages read back as text, and screenshots that show something.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {inflateSync} from 'node:zlib';

import {ARTEFACTS} from './browser.mjs';
import {session_token} from './flows.mjs';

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
