// Documents from the browser: goods received in two lots by scanning, sold from the earlier
// lot at the till, one unit returned from the sale's document, another sale cancelled with a
// reason, and the server's refusals shown in its words.
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {with_browser} from './support/browser.mjs';
import {assert_drawn} from './support/drawn.mjs';
import {open_screen, open_till, scan_into, see_alert, sell_at_till, sign_in_by_pin} from './support/flows.mjs';
import {owner_shop_for_suite} from './support/owner_shop.mjs';
import {create_product, needs, owner_token, read, saved} from './support/shop_api.mjs';

const ENDPOINTS = [
  ['POST', '/api/purchases'], ['GET', '/api/docs'], ['GET', '/api/scan?code=1'],
  ['POST', '/api/sales'], ['POST', '/api/docs/x/return'], ['POST', '/api/docs/x/cancel']
];
const BARCODE = '8690000000123';
const lot_code = (lot, expiry) => `(01)0${BARCODE}(10)${lot}(17)${expiry}`;

async function stock_of(server, token, product_id) {
  return (await read(server, token, '/api/m/products/' + product_id)).stock;
}

async function open_document(page, doc_no) {
  await open_screen(page, 'Belgeler');
  await page.getByRole('heading', {name: 'Belgeler'}).waitFor();
  await page.getByLabel('Ara').fill(doc_no);
  await page.getByRole('cell', {name: doc_no}).click();
  await page.getByRole('heading', {name: new RegExp(doc_no)}).waitFor();
}

describe('documents from the browser', () => {
  let product;
  const shop = owner_shop_for_suite();

  it('receives goods in two lots by scanning, with cost per line and a part paid to the supplier',
     async (t) => {
       const {server, page, token} = shop;
       if (!(await needs(t, server, ENDPOINTS))) return;
       product = await create_product(
           server, token,
           {name: 'Yoğurt 1 kg', barcode: BARCODE, sale_price: 6000, track_lot: true});
       await saved(server, token, '/api/m/parties', {name: 'Toptan Gıda', kind: 'tedarikci'});

       await open_screen(page, 'Mal kabul');
       await page.getByRole('button', {name: 'Tedarikçi seç'}).click();
       await page.getByLabel('Tedarikçi ara').fill('Toptan');
       await page.getByRole('cell', {name: 'Toptan Gıda'}).click();
       await scan_into(page, lot_code('A1', '270331'));
       await scan_into(page, lot_code('A1', '270331'));
       await scan_into(page, lot_code('B2', '270630'));
       const rows = page.locator('table.edit-lines tbody tr');
       await rows.nth(1).waitFor();
       assert.equal(await rows.count(), 2);
       assert.equal(await rows.nth(0).getByLabel('Miktar').inputValue(), '2');
       assert.equal(await rows.nth(0).getByLabel('Parti').inputValue(), 'A1');
       assert.equal(await rows.nth(1).getByLabel('SKT').inputValue(), '2027-06-30');
       await rows.nth(0).getByLabel('Birim maliyet').fill('40');
       await rows.nth(1).getByLabel('Birim maliyet').fill('42,50');
       await page.getByTestId('receipt-total').filter({hasText: '122,50 ₺'}).waitFor();
       await page.getByLabel('Ödenen tutar (₺)').fill('100');
       assert_drawn(await shop.browser.screenshot('mal-kabul'));
       await page.getByRole('button', {name: 'Mal kabulü kaydet'}).click();

       await page.getByRole('heading', {name: /^Alış \(mal kabul\) IRS/}).waitFor();
       const lines = page.getByTestId('doc-lines');
       await lines.getByRole('cell', {name: 'A1'}).waitFor();
       await lines.getByRole('cell', {name: 'B2'}).waitFor();
       assert.match(await page.locator('.doc-sums').innerText(), /Ödenen\s+100,00 ₺/);
       assert.match(await page.locator('.doc-sums').innerText(), /Açık hesaba\s+22,50 ₺/);
       assert_drawn(await shop.browser.screenshot('belge-alis'));
       assert.equal(await stock_of(server, token, product.id), 3000);
     });

  it('sells from the earlier lot, returns one unit from the sale\'s document and links the two',
     async (t) => {
       const {server, page, token} = shop;
       if (!(await needs(t, server, ENDPOINTS)) || !product) return;
       const sale_no = await sell_at_till(page, [BARCODE, BARCODE], '120');
       const [sale] = await read(server, token, '/api/docs?type=satis&q=' + sale_no);
       const full = await read(server, token, '/api/docs/' + sale.id);
       assert.equal(full.lines[0].lot, 'A1');

       await open_document(page, sale_no);
       await page.getByTestId('doc-lines').getByRole('cell', {name: 'A1'}).waitFor();
       await page.getByRole('button', {name: 'İade al'}).click();
       await page.getByLabel('İade miktarı: Yoğurt 1 kg').fill('1');
       await page.getByLabel('İade yöntemi').selectOption('nakit');
       assert_drawn(await shop.browser.screenshot('belge-iade'));
       await page.getByRole('button', {name: 'İadeyi kaydet'}).click();
       await page.getByRole('heading', {name: /^Satış iadesi SI/}).waitFor();
       await page.getByRole('cell', {name: 'İade edilen belge'}).waitFor();
       assert.equal(await stock_of(server, token, product.id), 2000);

       // The sale now names its return, and a cancellation is refused while the return stands.
       await page.getByRole('button', {name: sale_no}).click();
       await page.getByRole('heading', {name: 'Satış ' + sale_no}).waitFor();
       await page.getByRole('cell', {name: 'İadesi'}).waitFor();
       await page.getByRole('button', {name: 'İptal et'}).click();
       await page.getByLabel('İptal sebebi').fill('Yanlış satış');
       await page.getByRole('button', {name: 'Belgeyi iptal et'}).click();
       await see_alert(page, 'Bu belgenin iadesi var');
       await page.keyboard.press('Escape');
     });

  it('cancels another sale with the reason the server asks for', async (t) => {
    const {server, page, token} = shop;
    if (!(await needs(t, server, ENDPOINTS)) || !product) return;
    const sale_no = await sell_at_till(page, [BARCODE], '60');
    assert.equal(await stock_of(server, token, product.id), 1000);
    await open_document(page, sale_no);
    await page.getByRole('button', {name: 'İptal et'}).click();
    await page.getByRole('button', {name: 'Belgeyi iptal et'}).click();
    await see_alert(page, 'İptal sebebi yazın');
    await page.getByLabel('İptal sebebi').fill('Müşteri vazgeçti');
    await page.getByRole('button', {name: 'Belgeyi iptal et'}).click();
    await page.locator('h1 + .badge').filter({hasText: 'İptal'}).waitFor();
    await page.getByText('İPTAL: Müşteri vazgeçti').waitFor();
    assert.equal(await page.getByRole('button', {name: 'İptal et'}).count(), 0);
    assert.equal(await stock_of(server, token, product.id), 2000);

    await open_screen(page, 'Belgeler');
    await page.getByLabel('Durum').selectOption('iptal');
    await page.getByRole('cell', {name: sale_no}).waitFor();
    await page.locator('tbody tr').filter({hasNotText: 'İptal'}).first().waitFor({
      state: 'detached'
    });
    assert.equal(await page.locator('tbody tr').count(), 1);
    await page.getByLabel('Belge türü').selectOption('alis');
    await page.getByLabel('Durum').selectOption('');
    await page.getByRole('cell', {name: 'Toptan Gıda'}).waitFor();
    assert_drawn(await shop.browser.screenshot('belgeler'));
  });

  it('offers a cashier the documents but neither return nor cancellation', async (t) => {
    const {server, page, token} = shop;
    if (!(await needs(t, server, ENDPOINTS)) || !product) return;
    const owner = await owner_token(server);
    await saved(server, owner, '/api/users', {name: 'Can Kasiyer', role: 'cashier', pin: '1111'});
    const [sale] = await read(server, owner, '/api/docs?type=satis&status=tamam');
    await with_browser(server, async (cashier) => {
      await cashier.goto(server.url);
      await sign_in_by_pin(cashier, 'Can Kasiyer', '1111');
      await open_till(cashier);
      await open_document(cashier, sale.no);
      assert.equal(await cashier.getByRole('button', {name: /İade al|İptal et/}).count(), 0);
    });
  });

  it('shows the Ministry data a fertiliser sale carries on its document', async (t) => {
    const {server, page, token} = shop;
    if (!(await needs(t, server, ENDPOINTS))) return;
    const fertiliser = await create_product(server, token, {
      name: 'Amonyum sülfat',
      barcode: '8690000000185',
      sale_price: 50000,
      takip: 'gts',
      kind: 'gubre'
    });
    await saved(
        server, token, '/api/stock/adjust', {product_id: fertiliser.id, kind: 'acilis', qty: 2});
    const sale = await saved(server, token, '/api/sales', {
      lines: [{product_id: fertiliser.id, qty: 1}],
      payments: [{method: 'nakit', amount: 50000}],
      regulatory: {cks_no: '4455', crop: 'Buğday', area_dekar: 12.5},
    });
    await open_document(page, sale.no);
    const facts = page.getByRole('group', {name: 'Bakanlık bildirimi (BKÜ / GTS)'});
    assert.match(
        await facts.innerText(),
        /ÇKS no\s+4455\s+Ürün \(ekili bitki\)\s+Buğday\s+Alan \(dekar\)\s+12.5\s+GTS\s+Bildirim bekliyor/);
  });
});
