// Stock from the browser: a count scanned with a repeat and a short lot, applied and checked
// through the API; opening stock, a wastage refused without its note, a transfer to another
// warehouse, and the movements they left.
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {assert_drawn} from './support/drawn.mjs';
import {open_screen, scan_into, see_alert} from './support/flows.mjs';
import {owner_shop_for_suite} from './support/owner_shop.mjs';
import {create_product, needs, read, saved} from './support/shop_api.mjs';

const COUNTS = [
  ['GET', '/api/stock/counts'], ['POST', '/api/stock/counts'], ['GET', '/api/scan?code=1'],
  ['POST', '/api/purchases']
];
const OPERATIONS =
    [['GET', '/api/stock/moves'], ['POST', '/api/stock/adjust'], ['POST', '/api/stock/transfer']];
const BARCODE = '8690000000147';
const lot_code = (lot, expiry) => `(01)0${BARCODE}(10)${lot}(17)${expiry}`;

describe('stock from the browser', () => {
  const shop = owner_shop_for_suite();

  it('counts by scanning with a repeat and a short lot, applies the count and books the shortage',
     async (t) => {
       const {server, page, token} = shop;
       if (!(await needs(t, server, COUNTS))) return;
       const product = await create_product(
           server, token,
           {name: 'İlaç 250 ml', barcode: BARCODE, sale_price: 9000, track_lot: true});
       await saved(server, token, '/api/purchases', {
         lines: [
           {product_id: product.id, qty: 2, price: 5000, lot: 'A1', skt: '2027-03-31'},
           {product_id: product.id, qty: 3, price: 5000, lot: 'B2', skt: '2027-06-30'},
         ],
       });

       await open_screen(page, 'Sayım');
       await page.getByRole('button', {name: 'Sayımı başlat'}).click();
       await page.getByRole('heading', {name: /^Sayım · /}).waitFor();
       await scan_into(page, lot_code('A1', '270331'));
       await scan_into(page, lot_code('B2', '270630'));
       await scan_into(page, lot_code('A1', '270331'));
       const rows = page.locator('table.count-rows tbody tr');
       await rows.filter({hasText: 'A1'}).filter({hasText: '2 adet'}).waitFor();
       assert.deepEqual(
           (await rows.filter({hasText: 'A1'}).locator('td').allInnerTexts()).slice(0, 5),
           ['İlaç 250 ml', 'A1', '2 adet', '2', '0']);
       assert.deepEqual(
           (await rows.filter({hasText: 'B2'}).locator('td').allInnerTexts()).slice(0, 5),
           ['İlaç 250 ml', 'B2', '1 adet', '3', '-2']);
       await scan_into(page, BARCODE);
       await see_alert(page, 'İlaç 250 ml: partiyle sayılıyor');
       assert.equal(
           await page.getByTestId('count-summary').innerText(),
           '2 kalem sayıldı, 1 kalemde fark var.');
       assert_drawn(await shop.browser.screenshot('sayim'));

       await page.getByRole('button', {name: 'Sayımı uygula'}).click();
       await page.getByRole('button', {name: 'Uygula', exact: true}).click();
       await page.locator('h1 ~ .badge').filter({hasText: 'Uygulandı'}).waitFor();
       assert.equal(await page.getByLabel('Barkod', {exact: true}).count(), 0);

       const after_count = await read(server, token, '/api/m/products/' + product.id);
       assert.equal(after_count.stock, 3000);
       assert.deepEqual(after_count.lots.map((l) => [l.lot, l.qty]), [['A1', 2000], ['B2', 1000]]);
       const moves = await read(server, token, '/api/stock/moves?kind=sayim');
       assert.deepEqual(moves.map((m) => [m.lot, m.qty]), [['B2', -2000]]);
     });

  it('books opening stock, refuses a wastage without its note in the server\'s words, transfers to another warehouse and lists the movements',
     async (t) => {
       const {server, page, token} = shop;
       if (!(await needs(t, server, OPERATIONS))) return;
       const product = await create_product(
           server, token, {name: 'Un 5 kg', barcode: '8690000000154', sale_price: 15000});
       await saved(server, token, '/api/m/warehouses', {name: 'Dış depo'});

       await open_screen(page, 'Stok');
       await page.getByRole('button', {name: 'Giriş / düzeltme / fire'}).click();
       await scan_into(page, '8690000000154', 'Ürün');
       await page.getByTestId('chosen-product').filter({hasText: 'Un 5 kg'}).waitFor();
       await page.getByLabel('Hareket türü').selectOption('acilis');
       await page.getByLabel('Miktar').fill('10');
       assert_drawn(await shop.browser.screenshot('stok-giris'));
       await page.getByRole('button', {name: 'Hareketi kaydet'}).click();
       await page.getByRole('status').filter({hasText: 'Un 5 kg: stok 10 adet'}).waitFor();

       await scan_into(page, '8690000000154', 'Ürün');
       await page.getByTestId('chosen-product').filter({hasText: 'stok 10 adet'}).waitFor();
       await page.getByLabel('Hareket türü').selectOption('fire');
       await page.getByLabel('Miktar').fill('1');
       await page.getByRole('button', {name: 'Hareketi kaydet'}).click();
       await see_alert(page, 'Fire / imha için açıklama yazın');
       await page.getByLabel('Açıklama').fill('Yırtık paket');
       await page.getByRole('button', {name: 'Hareketi kaydet'}).click();
       await page.getByRole('status').filter({hasText: 'Un 5 kg: stok 9 adet'}).waitFor();

       await page.getByRole('button', {name: 'Depolar arası transfer'}).click();
       await page.getByLabel('Hedef depo').selectOption({label: 'Dış depo'});
       await scan_into(page, '8690000000154');
       await scan_into(page, '8690000000154');
       await page.waitForFunction(
           () => document.querySelector('table.edit-lines input[aria-label="Miktar"]')?.value ===
               '2');
       await page.locator('table.edit-lines tbody tr').getByLabel('Miktar').fill('4');
       await page.getByRole('button', {name: 'Transferi kaydet'}).click();
       await page.getByRole('status').filter({hasText: 'Transfer kaydedildi'}).waitFor();

       await page.getByRole('button', {name: 'Hareketler'}).click();
       const moves = page.getByTestId('moves').locator('tbody tr');
       await moves.filter({hasText: 'Açılış stoğu'}).waitFor();
       await page.getByLabel('Hareket türü').selectOption('transfer');
       await moves.filter({hasText: 'Dış depo'}).first().waitFor();
       await moves.filter({hasNotText: 'Transfer'}).first().waitFor({state: 'detached'});
       const cells = async (row) => (await row.locator('td').allInnerTexts());
       const listed = await Promise.all((await moves.all()).map(cells));
       assert.deepEqual(listed.map((c) => c[3]).sort(), ['-4', '4']);
       assert.equal(listed.find((c) => c[3] === '4')[6], 'Dış depo');
       assert_drawn(await shop.browser.screenshot('stok-hareketler'));
       assert.equal((await read(server, token, '/api/m/products/' + product.id)).stock, 9000);
     });
});
