// The branch's settings screen: the receipt printer set to a printer listening on the
// loopback and tried with a test print, the register, display, scale and sale rules saved
// and read back, a sale then printed with its drawer pulse, and the screen kept from those
// who may not change the branch.
import assert from 'node:assert/strict';
import {after, before, describe, it} from 'node:test';

import {with_browser} from './support/browser.mjs';
import {CapturePrinter, DRAWER_PULSE} from './support/capture_printer.mjs';
import {assert_drawn} from './support/drawn.mjs';
import {offered_screens, open_screen, pay_cash, sign_in_by_pin, start_screen} from './support/flows.mjs';
import {owner_shop_for_suite} from './support/owner_shop.mjs';
import {allow_negative_stock, create_product, needs, read, saved} from './support/shop_api.mjs';

const SETTINGS = [
  ['GET', '/api/branch'], ['POST', '/api/branch'], ['GET', '/api/local/printers'],
  ['GET', '/api/local/serial-ports'], ['POST', '/api/local/print-test']
];
const BARCODE = '8690000000024';

describe('the settings screen', () => {
  const shop = owner_shop_for_suite({height: 900});
  let printer;
  before(async () => {
    printer = await CapturePrinter.start();
  });
  after(() => printer.stop());

  it('sets the network printer and prints a test receipt on it without opening the drawer',
     async (t) => {
       if (!(await needs(t, shop.server, SETTINGS))) return;
       const {page} = shop;
       await open_screen(page, 'Ayarlar');
       await page.getByRole('heading', {name: 'Ayarlar · Yıldız Market'}).waitFor();
       assert.equal(await page.getByLabel('Yazıcı adresi').isVisible(), false);
       await page.getByLabel('Yazıcı türü').selectOption({label: 'Bu bilgisayarda yüklü yazıcı'});
       const installed = await page.getByLabel('Yüklü yazıcı').locator('option').allInnerTexts();
       assert.equal(installed[0], 'Varsayılan yazıcı');
       assert.equal(await page.getByLabel('Yazıcı adresi').isVisible(), false);
       await page.getByLabel('Yazıcı türü').selectOption({label: 'Ağ yazıcısı'});
       await page.getByLabel('Yazıcı adresi').fill('127.0.0.1');
       await page.getByLabel('Yazıcı portu').fill(String(printer.port));
       await page.getByLabel('Satır genişliği (karakter)').fill('32');
       await page.getByLabel('Fişle para çekmecesini aç').check();
       await page.getByRole('button', {name: 'Deneme fişi yazdır'}).click();
       await page.getByRole('status')
           .filter({hasText: 'Deneme fişi yazıcıya gönderildi.'})
           .waitFor();
       const receipt = await printer.receipt(1);
       assert.ok(receipt.includes(Buffer.from('TEST-0001')), 'the test document was printed');
       assert.equal(receipt.includes(DRAWER_PULSE), false, 'a test print never opens the drawer');
     });

  it('saves the printer, register, display, scale and sale rules, keeps what it does not show, and shows them again',
     async (t) => {
       if (!(await needs(t, shop.server, SETTINGS))) return;
       const {server, token, page} = shop;
       // A key the screen does not show, stored by another program.
       await saved(
           server, token, '/api/branch', {settings: {okc: {brand: 'yok', seri_no: 'AB123'}}});
       await page.reload();
       await page.getByLabel('Yazıcı türü').selectOption('network');
       await page.getByLabel('Yazıcı adresi').fill('127.0.0.1');
       await page.getByLabel('Yazıcı portu').fill(String(printer.port));
       await page.getByLabel('Fişle para çekmecesini aç').check();
       await page.getByLabel('Satıştan sonra fiş').selectOption({label: 'Her satışta yazdır'});
       await page.getByLabel('Yazar kasa markası').selectOption({label: 'Simülatör (test)'});
       await page.getByLabel('Gösterge portu').fill('/dev/ttyS9');
       await page.getByLabel('Gösterge hızı (baud)').fill('19200');
       await page.getByLabel('Terazi portu').fill('/dev/ttyUSB3');
       await page.getByLabel('Ağırlık isteği').selectOption('ENQ');
       await page.getByLabel('Etiket önekleri').fill('27,28');
       await page.getByLabel('PLU hane sayısı').fill('4');
       await page.getByLabel('Etiketteki değer').selectOption({label: 'Tutar (kuruş)'});
       await page.getByLabel('Stok eksiye düşebilir').check();
       await page.getByLabel('Aylık vade farkı (%)').fill('2,5');
       await page.getByLabel('Fiş alt yazısı').fill('İyi günler dileriz');
       await page.getByRole('button', {name: 'Kaydet'}).click();
       await page.getByRole('status').filter({hasText: 'Ayarlar kaydedildi.'}).waitFor();

       const branch = await read(server, token, '/api/branch');
       const s = branch.settings;
       assert.deepEqual(s.printer, {
         type: 'network',
         host: '127.0.0.1',
         port: printer.port,
         name: '',
         width: 0,
         drawer: true
       });
       assert.equal(s.fis_yazdir, 'evet');
       assert.deepEqual(s.okc, {brand: 'simulator', seri_no: 'AB123'});
       assert.deepEqual(s.musteri_ekrani, {port: '/dev/ttyS9', baud: 19200});
       assert.deepEqual(s.terazi, {
         port: '/dev/ttyUSB3',
         baud: 0,
         request: 'ENQ',
         prefixes: '27,28',
         plu_len: 4,
         mode: 'tutar'
       });
       assert.equal(s.eksi_stok, true);
       assert.equal(s.vade_farki_aylik, 2.5);
       assert.equal(s.barkod_zorunlu, false, 'a rule left alone keeps its value');
       assert.equal(branch.receipt_footer, 'İyi günler dileriz');

       await page.reload();
       await page.getByRole('heading', {name: /^Ayarlar/}).waitFor();
       assert.equal(await page.getByLabel('Yazıcı portu').inputValue(), String(printer.port));
       assert.equal(await page.getByLabel('Aylık vade farkı (%)').inputValue(), '2,5');
       assert.equal(
           await page.getByLabel('Satır genişliği (karakter)').inputValue(), '',
           'the default shows empty');
       assert.equal(await page.getByLabel('Yazar kasa markası').inputValue(), 'simulator');
       assert.equal(await page.getByLabel('Terazi portu').inputValue(), '/dev/ttyUSB3');
       assert.equal(await page.getByLabel('Stok eksiye düşebilir').isChecked(), true);
       assert_drawn(await shop.browser.screenshot('settings-saved'));
     });

  it('prints the next sale at the till with the settings saved, the drawer pulse and the footer',
     async (t) => {
       if (!(await needs(t, shop.server, SETTINGS))) return;
       const {server, token, page} = shop;
       await allow_negative_stock(server, token);
       await create_product(server, token, {name: 'Simit', barcode: BARCODE, sale_price: 1500});
       const printed = printer.receipts.length;
       await open_screen(page, 'Satış');
       await page.locator('#scan:focus').waitFor();
       await page.keyboard.type(BARCODE);
       await page.keyboard.press('Enter');
       await page.locator('.basket tbody tr[data-line]').first().waitFor();
       await pay_cash(page, '15');
       await page.getByTestId('fiscal-status').filter({hasText: 'SIM-'}).waitFor();
       const receipt = await printer.receipt(printed + 1);
       assert.ok(receipt.includes(DRAWER_PULSE), 'the drawer opens with the sale');
       assert.ok(
           receipt.includes(Buffer.from('Iyi g')) || receipt.includes(Buffer.from('yi g')),
           'the footer is printed');
       await page.keyboard.press('Enter');
     });

  it('is neither offered nor opened to a cashier', async (t) => {
    if (!(await needs(t, shop.server, SETTINGS))) return;
    const {server, token} = shop;
    await saved(
        server, token, '/api/users',
        {name: 'Kasiyer Can', role: 'cashier', pin: '1357', active: true});
    await with_browser(server, async (page) => {
      await page.goto(server.url);
      await sign_in_by_pin(page, 'Kasiyer Can', '1357');
      await start_screen(page);
      assert.ok(!(await offered_screens(page)).includes('Ayarlar'));
      await page.goto(server.url + '#/ayarlar');
      await page.getByRole('alert').filter({hasText: 'Bu işlem için yetkiniz yok'}).waitFor();
    });
  });
});
