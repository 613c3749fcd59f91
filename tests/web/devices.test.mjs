// The till's devices: the receipt printed after a sale on a printer listening on the
// loopback, with the drawer pulse where the drawer is set, the last receipt printed again,
// the fiscal register's receipt number, the customer display fed with the basket, and a
// return started from a receipt number.
import assert from 'node:assert/strict';
import {after, before, describe, it} from 'node:test';

import {CapturePrinter, DRAWER_PULSE} from './support/capture_printer.mjs';
import {assert_drawn} from './support/drawn.mjs';
import {open_screen, pay_cash} from './support/flows.mjs';
import {owner_shop_for_suite} from './support/owner_shop.mjs';
import {allow_negative_stock, create_product, needs, read, saved} from './support/shop_api.mjs';

const DEVICES = [
  ['POST', '/api/local/print/x'], ['POST', '/api/local/fiscal/x'], ['POST', '/api/local/display'],
  ['POST', '/api/branch'], ['GET', '/api/docs']
];
const BARCODE = '8690000000017';
const START = Buffer.from([0x1b, 0x40, 0x1b, 0x74, 0x0d]);

async function scan(page, code) {
  await page.locator('#scan:focus').waitFor();
  await page.keyboard.type(code);
  await page.keyboard.press('Enter');
}

describe('the till with its devices', () => {
  const shop = owner_shop_for_suite();
  let printer;
  before(async () => {
    printer = await CapturePrinter.start();
  });
  after(() => printer.stop());

  // The till reads its devices when it opens, so it is opened again after they change.
  async function set_devices(settings) {
    await saved(shop.server, shop.token, '/api/branch', {settings});
    await shop.page.reload();
    await shop.page.locator('#scan:focus').waitFor();
  }

  async function sell_one(page) {
    await scan(page, BARCODE);
    await page.locator('.basket tbody tr[data-line]').first().waitFor();
    await pay_cash(page, '20');
    return page.getByTestId('doc-no').innerText();
  }

  it('prints every sale with the drawer pulse, shows the register\'s receipt number and prints the last receipt again',
     async (t) => {
       if (!(await needs(t, shop.server, DEVICES))) return;
       const {server, token, page} = shop;
       await allow_negative_stock(server, token);
       await create_product(
           server, token, {name: 'Ayran 300 ml', barcode: BARCODE, sale_price: 1250});
       await set_devices({
         printer: printer.settings({drawer: true}),
         fis_yazdir: 'evet',
         okc: {brand: 'simulator'}
       });
       const doc_no = await sell_one(page);
       await page.getByTestId('fiscal-status')
           .filter({hasText: /Mali fiş no: SIM-\d{5}/})
           .waitFor();
       await page.getByTestId('print-status').filter({hasText: 'Fiş yazdırıldı.'}).waitFor();
       const receipt = await printer.receipt(1);
       assert.deepEqual(
           receipt.subarray(0, 10),
           Buffer.concat([START, DRAWER_PULSE, Buffer.from([0x00, 0x19, 0xfa])]));
       assert.ok(receipt.includes(Buffer.from(doc_no)), 'the receipt carries the sale\'s number');
       assert_drawn(await shop.browser.screenshot('devices-sale-printed'));

       const [doc] = await read(server, token, '/api/docs?type=satis&limit=1');
       assert.equal(doc.no, doc_no);
       assert.equal(doc.fiscal_status, 'basildi');
       assert.match(doc.fiscal_no, /^SIM-\d{5}$/);

       await page.keyboard.press('Enter');
       await page.locator('#scan:focus').waitFor();
       await page.keyboard.press('F6');
       await page.getByRole('alert')
           .filter({hasText: 'Fiş yeniden yazdırıldı: ' + doc_no})
           .waitFor();
       assert.ok((await printer.receipt(2)).includes(Buffer.from(doc_no)));
     });

  it('asks before printing where the branch says so, prints on P, and sends no drawer pulse without a drawer',
     async (t) => {
       if (!(await needs(t, shop.server, DEVICES))) return;
       const {page} = shop;
       const before_sale = printer.receipts.length;
       await set_devices(
           {printer: printer.settings({drawer: false}), fis_yazdir: 'sor', okc: {brand: 'yok'}});
       await sell_one(page);
       await page.getByTestId('print-status').filter({hasText: 'Fiş yazdırılsın mı?'}).waitFor();
       assert.equal(await page.getByTestId('fiscal-status').innerText(), '');
       assert.equal(
           printer.receipts.length, before_sale, 'nothing printed before the cashier asked');
       await page.keyboard.press('p');
       await page.getByTestId('print-status').filter({hasText: 'Fiş yazdırıldı.'}).waitFor();
       const receipt = await printer.receipt(before_sale + 1);
       assert.deepEqual(receipt.subarray(0, 5), START);
       assert.equal(receipt.includes(DRAWER_PULSE), false, 'no drawer pulse');
       await page.keyboard.press('Enter');
       await page.locator('#scan:focus').waitFor();
     });

  it('tells the cashier in the server\'s words when the printer cannot be reached, and the sale stays',
     async (t) => {
       if (!(await needs(t, shop.server, DEVICES))) return;
       const {page} = shop;
       await set_devices({printer: printer.settings({port: 1}), fis_yazdir: 'evet'});
       const doc_no = await sell_one(page);
       await page.getByTestId('print-status').filter({hasText: 'Yazıcıya ulaşılamadı'}).waitFor();
       assert.equal(await page.getByTestId('doc-no').innerText(), doc_no);
       await page.keyboard.press('Enter');
       await page.locator('#scan:focus').waitFor();
     });

  it('feeds the customer display with the basket and the change, empties it when the till is left, and opens the customer page in a browser',
     async (t) => {
       if (!(await needs(t, shop.server, DEVICES))) return;
       const {server, token, page, browser} = shop;
       await set_devices({printer: {}, fis_yazdir: 'hayir'});
       await scan(page, BARCODE);
       const shown = async (test) => {
         for (let i = 0; i < 200; ++i) {
           const state = await read(server, token, '/api/local/display');
           if (test(state)) return state;
           await new Promise((r) => setTimeout(r, 50));
         }
         assert.fail('the display never showed it');
       };
       const basket = await shown((s) => s.lines.length === 1);
       assert.equal(basket.lines[0].name, 'Ayran 300 ml');
       assert.equal(basket.total, 1250);
       await pay_cash(page, '20');
       await page.getByTestId('doc-no').waitFor();
       await shown((s) => /Para üstü 7,50 ₺/.test(s.message));
       await page.keyboard.press('Enter');
       await scan(page, BARCODE);
       await shown((s) => s.lines.length === 1 && s.message === '');
       await open_screen(page, 'Ürünler');
       await shown((s) => s.lines.length === 0 && s.total === 0 && s.message === '');
       await open_screen(page, 'Satış');
       await page.locator('#scan:focus').waitFor();

       const [popup] = await Promise.all([
         browser.context.waitForEvent('page'),
         page.getByRole('button', {name: 'Müşteri ekranı'}).click(),
       ]);
       await popup.waitForLoadState();
       assert.equal(await popup.title(), 'Müşteri Ekranı');
       await popup.close();
     });

  it('opens the sale of a typed receipt number for its return, and says so when there is none',
     async (t) => {
       if (!(await needs(t, shop.server, DEVICES))) return;
       const {server, token, page} = shop;
       const [doc] = await read(server, token, '/api/docs?type=satis&limit=1');
       await page.locator('#scan:focus').waitFor();
       await page.keyboard.press('F7');
       await page.getByLabel('Fiş numarası').fill('YOK-123');
       await page.keyboard.press('Enter');
       await page.getByRole('alert').filter({hasText: 'Satış fişi bulunamadı: YOK-123'}).waitFor();
       await page.keyboard.press('F7');
       await page.getByLabel('Fiş numarası').fill(doc.no);
       await page.keyboard.press('Enter');
       await page.waitForURL('**#/belgeler/' + doc.id);
       await page.getByRole('heading', {name: doc.no}).waitFor();
       await page.getByRole('button', {name: 'İade al'}).waitFor();
       assert_drawn(await shop.browser.screenshot('devices-return-from-receipt'));
     });
});
