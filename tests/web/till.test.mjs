// Stocking and selling from the browser: a product made in the product form, sold at the
// till by its barcode, paid in cash with change, credit with instalments, and what each
// permission offers. Each test names the endpoints it needs and is skipped, saying which
// are missing, on a server that does not have them yet.
import assert from 'node:assert/strict';
import {after, before, describe, it} from 'node:test';

import {TestBrowser, with_browser} from './support/browser.mjs';
import {offered_screens, open_screen, open_till, pay_cash, see_alert, session_token, set_up_shop, SHOP, sign_in_by_pin} from './support/flows.mjs';
import {set_up_shop_for_suite} from './support/owner_shop.mjs';
import {TestServer} from './support/server.mjs';
import {allow_negative_stock, create_product, needs} from './support/shop_api.mjs';

const PRODUCTS =
    [['GET', '/api/m/products'], ['POST', '/api/m/products'], ['GET', '/api/m/categories']];
const SELLING =
    [['GET', '/api/scan?code=1'], ['POST', '/api/campaigns/preview'], ['POST', '/api/sales']];
const BRANCH = [['POST', '/api/branch']];
const CODES = [['GET', '/api/codes/new-ean'], ['GET', '/api/codes/dm.svg?d=1']];
const PARTIES = [['GET', '/api/m/parties'], ['POST', '/api/m/parties']];
const USERS = [['GET', '/api/users'], ['POST', '/api/users']];

// Adds a user through the API and runs `body(page, id)` with that user signed in by PIN.
async function as_new_user(server, token, user, body) {
  const saved = await server.call('POST', '/api/users', user, token);
  assert.equal(saved.status, 200, JSON.stringify(saved.body));
  await with_browser(server, async (page) => {
    await page.goto(server.url);
    await sign_in_by_pin(page, user.name, user.pin);
    await open_till(page);
    await body(page, saved.body.id);
  });
}

function ean13_is_valid(code) {
  const digits = [...code].map(Number);
  const sum = digits.slice(0, 12).reduce((s, d, i) => s + d * (i % 2 ? 3 : 1), 0);
  return /^\d{13}$/.test(code) && (10 - (sum % 10)) % 10 === digits[12];
}

// An identity number that passes the checksum, completed from its first nine digits.
function valid_tc(first_nine) {
  const d = [...first_nine].map(Number);
  const odd = d[0] + d[2] + d[4] + d[6] + d[8];
  const even = d[1] + d[3] + d[5] + d[7];
  d.push((((odd * 7 - even) % 10) + 10) % 10);
  d.push(d.reduce((sum, x) => sum + x, 0) % 10);
  return d.join('');
}

async function scan(page, code) {
  await page.locator('#scan:focus').waitFor();
  await page.keyboard.type(code);
  await page.keyboard.press('Enter');
}

describe('selling from the browser', () => {
  let server;
  let browser;
  let page;
  before(async () => {
    server = await TestServer.start();
    browser = await TestBrowser.open(server);
    page = browser.page;
    await set_up_shop(page, server);
    await sign_in_by_pin(page, SHOP.owner, SHOP.pin);
    await open_till(page);
  });
  after(async () => {
    assert.deepEqual(
        browser.foreign_requests, [], 'the page asked for something outside this server');
    await browser.close();
    await server.stop();
  });

  it('makes a product with an in-shop barcode, refuses its sale without stock in the server\'s words, then sells it for cash with change',
     async (t) => {
       if (!(await needs(t, server, PRODUCTS, CODES, SELLING, BRANCH))) return;
       await open_screen(page, 'Ürünler');
       await page.getByRole('button', {name: 'Yeni ürün'}).click();
       await page.getByLabel('Ürün adı').fill('Ayran 300 ml');
       await page.getByRole('button', {name: 'Barkod üret'}).click();
       const barcode_input = page.getByLabel('Barkod', {exact: true});
       await page.waitForFunction(() => document.querySelector('input[name=barcode]').value !== '');
       const barcode = await barcode_input.inputValue();
       assert.ok(barcode.startsWith('2') && ean13_is_valid(barcode), barcode);
       await page.getByLabel('Satış fiyatı (₺, KDV dahil)').fill('12,50');
       await page.getByLabel('KDV', {exact: true}).selectOption('10');
       const image = page.getByAltText('Karekod');
       await page.waitForFunction(() => {
         const img = document.querySelector('img.datamatrix');
         return img && !img.hidden && img.complete && img.naturalWidth > 0;
       });
       assert.match(
           await image.getAttribute('src'), new RegExp('/api/codes/dm\\.svg\\?d=' + barcode));
       await browser.screenshot('urun-formu');
       await page.getByRole('button', {name: 'Kaydet'}).click();
       await page.getByRole('heading', {name: 'Ayran 300 ml'}).waitFor();
       assert.equal(await page.getByTestId('stock').innerText(), '0 adet');

       await open_screen(page, 'Satış');
       await scan(page, barcode);
       await page.locator('.basket').getByText('Ayran 300 ml').waitFor();
       await page.getByTestId('total').filter({hasText: '12,50 ₺'}).waitFor();
       await browser.screenshot('kasa');

       await pay_cash(page, '20');
       await see_alert(page, 'Ayran 300 ml: stok yetersiz (mevcut 0 adet)');
       await page.keyboard.press('Escape');

       await allow_negative_stock(server, await session_token(page));
       await pay_cash(page, '20');
       await page.getByTestId('receipt-change').filter({hasText: '7,50 ₺'}).waitFor();
       const doc_no = await page.getByTestId('doc-no').innerText();
       assert.match(doc_no, /^\w+\d{8}\d{5,}$/);
       assert.equal(await page.getByTestId('doc-total').innerText(), '12,50 ₺');
       await browser.screenshot('kasa-fis');
       await page.keyboard.press('Enter');
       await page.locator('#scan:focus').waitFor();
       await page.getByTestId('total').filter({hasText: '0,00 ₺'}).waitFor();

       // The sale is on record: the product's stock went down by it through one sale movement.
       const token = await session_token(page);
       const listed =
           (await server.call('GET', '/api/m/products?q=' + barcode, undefined, token)).body;
       assert.equal(listed.length, 1);
       assert.equal(listed[0].stock, -1000);
       const product =
           (await server.call('GET', '/api/m/products/' + listed[0].id, undefined, token)).body;
       const sales = product.moves.filter((move) => move.kind === 'satis');
       assert.equal(sales.length, 1);
       assert.equal(sales[0].qty, -1000);
       assert.ok(sales[0].doc_id);
     });

  it('makes one sale when the cashier pays again after the first reply was lost', async (t) => {
    if (!(await needs(t, server, PRODUCTS, SELLING, BRANCH, [['GET', '/api/docs']]))) return;
    const token = await session_token(page);
    await allow_negative_stock(server, token);
    await create_product(
        server, token, {name: 'Süt 1 lt', barcode: '8690000000031', sale_price: 3500});
    const sales_before = (await server.call('GET', '/api/docs?type=satis', undefined, token)).body;

    // The first sale reaches the server, but its reply never reaches the till.
    let dropped = false;
    await page.route('**/api/sales', async (route) => {
      if (dropped) return route.continue();
      dropped = true;
      await route.fetch();
      return route.abort('connectionreset');
    });
    await open_screen(page, 'Satış');
    await scan(page, '8690000000031');
    await page.getByTestId('total').filter({hasText: '35,00 ₺'}).waitFor();
    await pay_cash(page, '50');
    await see_alert(page, 'Sunucuya ulaşılamadı');
    await page.keyboard.press('Escape');
    await pay_cash(page, '50');
    await page.getByTestId('receipt-change').filter({hasText: '15,00 ₺'}).waitFor();
    await page.unroute('**/api/sales');
    await page.keyboard.press('Enter');

    const sales_after = (await server.call('GET', '/api/docs?type=satis', undefined, token)).body;
    assert.equal(sales_after.length, sales_before.length + 1);
  });

  it('sells part in cash and the rest on the customer\'s account in instalments, within the credit limit',
     async (t) => {
       if (!(await needs(t, server, PRODUCTS, SELLING, BRANCH, PARTIES))) return;
       const token = await session_token(page);
       await allow_negative_stock(server, token);
       await create_product(
           server, token, {name: 'Gübre 25 kg', barcode: '8690000000024', sale_price: 90000});
       const party = (await server.call(
                          'POST', '/api/m/parties',
                          {name: 'Mehmet Çiftçi', kind: 'musteri', credit_limit: 50000}, token))
                         .body;

       await open_screen(page, 'Satış');
       await scan(page, '8690000000024');
       await page.getByTestId('total').filter({hasText: '900,00 ₺'}).waitFor();

       // Without a customer the server refuses the credit part in its own words.
       await page.keyboard.press('F9');
       await page.getByRole('button', {name: 'Veresiye'}).click();
       await page.getByRole('button', {name: 'Satışı tamamla'}).click();
       await see_alert(page, 'Veresiye satış için müşteri (cari) seçin');
       await page.keyboard.press('Escape');

       await page.keyboard.press('F4');
       await page.getByLabel('Müşteri ara').fill('Mehmet');
       await page.getByRole('cell', {name: 'Mehmet Çiftçi'}).click();
       await page.locator('.till-side').getByText('Mehmet Çiftçi').waitFor();

       await page.keyboard.press('F9');
       await page.getByLabel('Alınan tutar').fill('100');
       await page.getByRole('button', {name: 'Nakit'}).click();
       await page.getByRole('button', {name: 'Veresiye'}).click();
       await page.getByLabel('Taksit sayısı').fill('2');
       await page.getByLabel('İlk vade (boşsa bugün)').fill('2026-01-31');
       await page.getByRole('button', {name: 'Satışı tamamla'}).click();
       await see_alert(page, 'Mehmet Çiftçi kredi limitini aşıyor (limit 500,00 ₺)');
       const raised = await server.call(
           'POST', '/api/m/parties', {id: party.id, name: party.name, credit_limit: 100000}, token);
       assert.equal(raised.status, 200, JSON.stringify(raised.body));
       await page.getByRole('button', {name: 'Satışı tamamla'}).click();
       await page.getByText('1. taksit · 31.01.2026').waitFor();
       await page.getByText('2. taksit · 28.02.2026').waitFor();
       assert.match(await page.locator('.receipt').innerText(), /Veresiye\s+800,00 ₺/);
       await page.keyboard.press('Enter');

       const saved =
           (await server.call('GET', '/api/m/parties/' + party.id, undefined, token)).body;
       assert.equal(saved.balance, 80000);
     });

  it('counts repeated scans, takes a typed multiplier, changes quantity and removes a line from the keyboard',
     async (t) => {
       if (!(await needs(t, server, PRODUCTS, SELLING))) return;
       const token = await session_token(page);
       await create_product(
           server, token, {name: 'Su 0,5 lt', barcode: '8690000000055', sale_price: 750});
       await open_screen(page, 'Satış');
       const line = page.locator('.basket tbody tr').first();
       await scan(page, '8690000000055');
       await scan(page, '8690000000055');
       await line.filter({hasText: '2 adet'}).waitFor();
       await scan(page, '3*8690000000055');
       await line.filter({hasText: '5 adet'}).waitFor();
       await page.getByTestId('total').filter({hasText: '37,50 ₺'}).waitFor();
       await page.keyboard.press('F2');
       await page.getByLabel('Miktar (adet)').fill('2,5');
       await page.keyboard.press('Enter');
       await line.filter({hasText: '2,5 adet'}).waitFor();
       await page.getByTestId('total').filter({hasText: '18,75 ₺'}).waitFor();
       await scan(page, '0000000000000');
       await see_alert(page, 'Ürün bulunamadı: 0000000000000');
       await page.locator('#scan:focus').waitFor();
       await page.keyboard.press('Delete');
       await page.getByText('Sepet boş. Ürün okutarak başlayın.').waitFor();
       await page.locator('#scan:focus').waitFor();
     });

  it('asks for the buyer data the server requires and sends it with the sale', async (t) => {
    if (!(await needs(t, server, PRODUCTS, SELLING, BRANCH))) return;
    const token = await session_token(page);
    const strict = (on) => server.call(
        'POST', '/api/branch', {settings: {mevzuat_kayit_zorunlu: on, eksi_stok: true}}, token);
    assert.equal((await strict(true)).status, 200);
    await create_product(server, token, {
      name: 'Amonyum sülfat',
      barcode: '8690000000048',
      sale_price: 50000,
      takip: 'gts',
      kind: 'gubre'
    });
    try {
      await open_screen(page, 'Satış');
      await scan(page, '8690000000048');
      await page.getByText('Sepette Bakanlık bildirimli ürün var').waitFor();
      await pay_cash(page, '500');
      await see_alert(page, 'Alıcının TC kimlik numarasını girin.');
      const tc = page.getByLabel('Alıcı TC kimlik no');
      assert.equal(await tc.evaluate((input) => input === document.activeElement), true);
      await tc.fill('12345678901');
      await page.getByRole('button', {name: 'Satışı tamamla'}).click();
      await see_alert(page, 'TC kimlik numarası geçersiz: 12345678901');
      await tc.fill(valid_tc('123456789'));
      await page.getByLabel('ÇKS no').fill('4455');
      await page.getByRole('button', {name: 'Satışı tamamla'}).click();
      await page.getByTestId('doc-total').filter({hasText: '500,00 ₺'}).waitFor();
      await page.keyboard.press('Enter');
    } finally {
      assert.equal((await strict(false)).status, 200);
    }
  });
});

describe('what each permission offers', () => {
  const shop = set_up_shop_for_suite();

  it('offers a cashier neither user management, nor price and discount changes, nor new products',
     async (t) => {
       const {server, token} = shop;
       if (!(await needs(t, server, USERS, PRODUCTS))) return;
       const cashier = {name: 'Can Kasiyer', role: 'cashier', pin: '1111'};
       await as_new_user(server, token, cashier, async (page) => {
         assert.deepEqual(await offered_screens(page), [
           'Başlangıç', 'Satış', 'Belgeler', 'Siparişler', 'Ürünler', 'Cariler', 'Kasa',
           'Cari ekstre', 'Çek / senet'
         ]);
         assert.equal(await page.getByRole('button', {name: /Fiyat|İndirim/}).count(), 0);
         assert.equal(await page.getByRole('button', {name: 'Miktar'}).count(), 1);
         await open_screen(page, 'Ürünler');
         await page.getByRole('heading', {name: 'Ürünler'}).waitFor();
         assert.equal(await page.getByRole('button', {name: 'Yeni ürün'}).count(), 0);
         await page.goto(server.url + '#/kullanicilar');
         await see_alert(page, 'Bu işlem için yetkiniz yok: Kullanıcı yönetimi');
       });
     });

  it('shows the server\'s refusal cleanly when a permission is withdrawn while its screen is open',
     async (t) => {
       const {server, token} = shop;
       if (!(await needs(t, server, USERS, PRODUCTS))) return;
       const manager = {name: 'Mine Müdür', role: 'manager', pin: '2222'};
       await as_new_user(server, token, manager, async (page, id) => {
         await open_screen(page, 'Ürünler');
         await page.getByRole('button', {name: 'Yeni ürün'}).click();
         await page.getByLabel('Ürün adı').fill('Çay 1 kg');
         await page.getByLabel('Barkod', {exact: true}).fill('8690000000031');
         const demoted = await server.call(
             'POST', '/api/users', {id, name: manager.name, role: 'cashier', active: true}, token);
         assert.equal(demoted.status, 200, JSON.stringify(demoted.body));
         await page.getByRole('button', {name: 'Kaydet'}).click();
         await see_alert(page, 'Bu işlem için yetkiniz yok: Ürün kartı düzenleme');
       });
     });
});
