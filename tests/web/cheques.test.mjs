// The cheque and note portfolio from the browser: a cheque received, endorsed to a supplier
// and bounced with both balances checked at each step, a given note paid from an account,
// each item offering only the events its state allows, and the server's refusal of a stale
// event shown in its words.
import assert from 'node:assert/strict';
import {after, before, describe, it} from 'node:test';

import {open_screen, see_alert} from './support/flows.mjs';
import {as_cashier, balance_of, close_shop, open_shop, pick_party, screenshot_shows} from './support/money_flows.mjs';

const CUSTOMER = 'Zeynep Bağcı';
const SUPPLIER = 'Ege Tarım Ltd';

function item_row(page, serial) { return page.getByRole('row').filter({hasText: serial}); }

async function action_labels(row) { return row.getByRole('button').allInnerTexts(); }

async function record_item(page, {party, amount, due, serial, direction = 'alinan', kind = 'cek'}) {
  await page.getByRole('button', {name: 'Yeni çek / senet'}).click();
  await pick_party(page, party);
  await page.getByLabel('Yön').selectOption(direction);
  await page.getByLabel('Tür').selectOption(kind);
  await page.getByLabel('Tutar (₺)').fill(amount);
  await page.getByLabel('Vade').fill(due);
  await page.getByLabel('Seri no').fill(serial);
  await page.getByRole('button', {name: 'Kaydet'}).click();
}

describe('the cheque portfolio', () => {
  let shop;
  let page;
  let call;
  let customer;
  let supplier;
  before(async () => {
    shop = await open_shop();
    ({page, call} = shop);
    customer = await call(
        'POST', '/api/m/parties', {name: CUSTOMER, kind: 'musteri', opening_balance: 800000});
    supplier = await call(
        'POST', '/api/m/parties', {name: SUPPLIER, kind: 'tedarikci', opening_balance: -500000});
    await open_screen(page, 'Çek / senet');
  });
  after(() => close_shop(shop));

  it('receives a cheque, endorses it and sees it bounce, with the balances at each step',
     async () => {
       await record_item(
           page, {party: CUSTOMER, amount: '5000', due: '2030-03-01', serial: 'A-1001'});
       await page.getByText('Çek kaydedildi: 5.000,00 ₺').waitFor();
       const row = item_row(page, 'A-1001');
       await row.filter({hasText: 'Portföyde'}).waitFor();
       assert.deepEqual(await action_labels(row), ['Tahsil', 'Ciro', 'Karşılıksız', 'İade']);
       assert.equal(await balance_of(call, customer.id), 300000);

       await row.getByRole('button', {name: 'Ciro'}).click();
       await page.getByLabel('Müşteri ara').fill(SUPPLIER);
       await page.getByRole('dialog').getByRole('row').filter({hasText: SUPPLIER}).click();
       await row.filter({hasText: 'Ciro edildi → ' + SUPPLIER}).waitFor();
       assert.deepEqual(await action_labels(row), ['Karşılıksız']);
       assert.equal(await balance_of(call, supplier.id), 0);
       await screenshot_shows(shop.browser, 'cek-ciro');

       await row.getByRole('button', {name: 'Karşılıksız'}).click();
       await page.getByRole('dialog').getByRole('button', {name: 'Evet'}).click();
       await row.filter({hasText: 'Karşılıksız'}).filter({hasNotText: 'Ciro edildi'}).waitFor();
       assert.deepEqual(await action_labels(row), []);
       assert.equal(await balance_of(call, supplier.id), -500000);
       assert.equal(await balance_of(call, customer.id), 800000);
     });

  it('pays a given note from the account chosen', async () => {
    await record_item(page, {
      party: SUPPLIER,
      amount: '1250,75',
      due: '2030-04-01',
      serial: 'S-77',
      direction: 'verilen',
      kind: 'senet'
    });
    const row = item_row(page, 'S-77');
    await row.filter({hasText: 'Verildi'}).waitFor();
    assert.deepEqual(await action_labels(row), ['Ödendi', 'İade']);
    assert.equal(await balance_of(call, supplier.id), -375000 + 75);

    await row.getByRole('button', {name: 'Ödendi'}).click();
    await page.getByRole('dialog').getByLabel('Hesap').selectOption(
        {label: 'Banka hesabı (Banka)'});
    await page.getByRole('dialog').getByRole('button', {name: 'Tamam'}).click();
    await row.filter({hasText: 'Ödendi'}).getByRole('button').first().waitFor({state: 'detached'});
    const accounts = await call('GET', '/api/m/cash_accounts');
    assert.equal(accounts.find((a) => a.name === 'Banka hesabı').balance, -125075);
  });

  it('lists the items of one status', async () => {
    await page.getByLabel('Durum').selectOption('karsiliksiz');
    await item_row(page, 'S-77').waitFor({state: 'detached'});
    await item_row(page, 'A-1001').waitFor();
    await screenshot_shows(shop.browser, 'cek-senet');
    await page.getByLabel('Durum').selectOption('');
  });

  it('shows the server\'s refusal of an event the item has already had', async () => {
    await record_item(page, {party: CUSTOMER, amount: '100', due: '2030-05-01', serial: 'B-5'});
    const row = item_row(page, 'B-5');
    await row.filter({hasText: 'Portföyde'}).waitFor();
    const item =
        (await call('GET', '/api/checks?status=portfoy')).find((c) => c.serial_no === 'B-5');
    await call('POST', `/api/checks/${item.id}/action`, {action: 'iade'});
    await row.getByRole('button', {name: 'İade'}).click();
    await page.getByRole('dialog').getByRole('button', {name: 'Evet'}).click();
    await see_alert(page, 'Bu çek/senet için bu işlem yapılamaz');
  });
});

describe('the portfolio without the permission', () => {
  it('lists the items but offers no events and no new item', async () => {
    const prepare = async (call) => {
      const party = await call('POST', '/api/m/parties', {name: CUSTOMER, kind: 'musteri'});
      await call(
          'POST', '/api/checks',
          {party_id: party.id, amount: 50000, due_date: '2030-06-01', serial_no: 'C-9'});
    };
    await as_cashier(prepare, async (page) => {
      await open_screen(page, 'Çek / senet');
      await item_row(page, 'C-9').filter({hasText: 'Portföyde'}).waitFor();
      assert.equal(await item_row(page, 'C-9').getByRole('button').count(), 0);
      assert.equal(await page.getByRole('button', {name: 'Yeni çek / senet'}).count(), 0);
    });
  });
});
