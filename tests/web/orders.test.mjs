// Quotes and orders from the browser: a quote made by scanning, turned into a customer order
// and delivered by a sale; a supplier order received at goods receipt.
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {assert_drawn} from './support/drawn.mjs';
import {open_screen, scan_into} from './support/flows.mjs';
import {owner_shop_for_suite} from './support/owner_shop.mjs';
import {create_product, needs, read, saved} from './support/shop_api.mjs';

const ENDPOINTS = [
  ['GET', '/api/orders'], ['POST', '/api/orders'], ['POST', '/api/orders/x/to-order'],
  ['POST', '/api/sales'], ['POST', '/api/purchases'], ['GET', '/api/scan?code=1']
];

async function pick(page, button, search_label, name) {
  await page.getByRole('button', {name: button}).click();
  await page.getByLabel(search_label).fill(name);
  await page.getByRole('cell', {name}).click();
}

describe('quotes and orders from the browser', () => {
  const shop = owner_shop_for_suite();

  it('turns a scanned quote into a customer order and delivers it by a sale', async (t) => {
    const {server, page, token} = shop;
    if (!(await needs(t, server, ENDPOINTS))) return;
    const product = await create_product(
        server, token, {name: 'Çay 1 kg', barcode: '8690000000161', sale_price: 2500});
    await saved(
        server, token, '/api/stock/adjust', {product_id: product.id, kind: 'acilis', qty: 10});
    await saved(server, token, '/api/m/parties', {name: 'Ali Veli', kind: 'musteri'});

    await open_screen(page, 'Siparişler');
    await page.getByRole('button', {name: 'Yeni teklif'}).click();
    await pick(page, 'Müşteri seç', 'Müşteri ara', 'Ali Veli');
    await scan_into(page, '8690000000161');
    await scan_into(page, '8690000000161');
    await page.getByTestId('order-total').filter({hasText: '50,00 ₺'}).waitFor();
    assert_drawn(await shop.browser.screenshot('teklif'));
    await page.getByRole('button', {name: 'Kaydet'}).click();
    const quote_heading = page.getByRole('heading', {name: /^Teklif T/});
    await quote_heading.waitFor();
    const quote_no = (await quote_heading.innerText()).replace('Teklif ', '');

    await page.getByRole('button', {name: 'Siparişe çevir'}).click();
    await page.getByRole('heading', {name: /^Müşteri siparişi SP/}).waitFor();
    await page.getByText(`${quote_no} numaralı tekliften`).waitFor();
    const [quote] = await read(server, token, '/api/orders?type=teklif');
    assert.equal(quote.status, 'donustu');

    await page.getByRole('button', {name: 'Satışla teslim et'}).click();
    await page.getByLabel('Alınan tutar').fill('50');
    await page.keyboard.press('Enter');
    await page.getByTestId('doc-total').filter({hasText: '50,00 ₺'}).waitFor();
    await page.keyboard.press('Enter');
    await page.locator('h1 ~ .badge').filter({hasText: 'Tamam'}).waitFor();
    await page.getByRole('cell', {name: 'Teslimat'}).waitFor();
    await page.getByRole('cell', {name: 'Kaynak teklif'}).waitFor();
    assert.deepEqual(
        (await page.getByTestId('order-lines').locator('tbody td').allInnerTexts()).slice(0, 4),
        ['Çay 1 kg', '2 adet', '2', '0']);
    assert_drawn(await shop.browser.screenshot('siparis'));
    assert.equal((await read(server, token, '/api/m/products/' + product.id)).stock, 8000);
  });

  it('receives a supplier order at goods receipt and marks it delivered', async (t) => {
    const {server, page, token} = shop;
    if (!(await needs(t, server, ENDPOINTS))) return;
    await create_product(
        server, token, {name: 'Şeker 5 kg', barcode: '8690000000178', buy_price: 12000});
    await saved(server, token, '/api/m/parties', {name: 'Toptan Şeker', kind: 'tedarikci'});

    await open_screen(page, 'Siparişler');
    await page.getByRole('button', {name: 'Tedarikçi siparişleri'}).click();
    await page.getByRole('button', {name: 'Yeni tedarikçi siparişi'}).click();
    await pick(page, 'Tedarikçi seç', 'Tedarikçi ara', 'Toptan Şeker');
    await scan_into(page, '8690000000178');
    await page.locator('table.edit-lines tbody tr').getByLabel('Miktar').fill('5');
    await page.getByTestId('order-total').filter({hasText: '600,00 ₺'}).waitFor();
    await page.getByRole('button', {name: 'Kaydet'}).click();
    await page.getByRole('heading', {name: /^Tedarikçi siparişi TS/}).waitFor();
    assert_drawn(await shop.browser.screenshot('tedarikci-siparisi'));

    await page.getByRole('button', {name: 'Mal kabul'}).click();
    await page.getByRole('heading', {name: /^Mal kabul · sipariş TS/}).waitFor();
    assert.equal(
        await page.locator('table.edit-lines tbody tr').getByLabel('Miktar').inputValue(), '5');
    await page.getByText('Toptan Şeker').waitFor();
    await page.getByRole('button', {name: 'Mal kabulü kaydet'}).click();
    await page.getByRole('heading', {name: /^Alış \(mal kabul\) IRS/}).waitFor();
    await page.getByRole('cell', {name: 'Sipariş', exact: true}).click();
    await page.getByRole('heading', {name: /^Tedarikçi siparişi TS/}).waitFor();
    await page.locator('h1 ~ .badge').filter({hasText: 'Tamam'}).waitFor();
  });
});
