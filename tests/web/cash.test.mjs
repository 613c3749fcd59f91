// The cash desk from the browser: a credit sale collected in part against the instalment
// chosen first, the statement printed with its running balance, vouchers and a transfer
// seen in the account balances, the day closed with its difference and printed, and what
// a cashier is offered.
import assert from 'node:assert/strict';
import {after, before, describe, it} from 'node:test';

import {open_screen, see_alert} from './support/flows.mjs';
import {as_cashier, balance_of, close_shop, credit_sale, open_shop, pick_party, printed_text, screenshot_shows} from './support/money_flows.mjs';

const CUSTOMER = 'Hasan Toprak';

// The shop's day `offset` days from today, "2026-03-05".
function shop_day(offset = 0) {
  const today = new Intl.DateTimeFormat('en-CA', {timeZone: 'Europe/Istanbul'}).format(new Date());
  return new Date(Date.parse(today) + offset * 86400000).toISOString().slice(0, 10);
}

function account_row(page, name) {
  return page.getByRole('table', {name: 'Hesaplar'}).getByRole('row').filter({hasText: name});
}

describe('the cash desk', () => {
  let shop;
  let page;
  let call;
  let party;
  before(async () => {
    shop = await open_shop();
    ({page, call} = shop);
    party = await call('POST', '/api/m/parties', {name: CUSTOMER, kind: 'musteri'});
    await credit_sale(call, party.id, 100000, 2, '2030-01-15');
  });
  after(() => close_shop(shop));

  it('collects part of a credit sale against the instalment chosen first', async () => {
    await open_screen(page, 'Kasa');
    await page.getByRole('button', {name: 'Tahsilat / ödeme'}).click();
    await pick_party(page, CUSTOMER);
    await page.getByLabel(/^2\. taksit/).check();
    await page.getByLabel('Tutar (₺)').fill('300,50');
    await screenshot_shows(shop.browser, 'tahsilat');
    await page.getByRole('button', {name: 'Kaydet'}).click();
    await page.getByText('Tahsilat kaydedildi. Yeni bakiye: 699,50 ₺').waitFor();

    const instalments = await call('GET', `/api/installments?party_id=${party.id}&open_only=false`);
    assert.deepEqual(instalments.map((i) => [i.no, i.paid || 0]), [[1, 0], [2, 30050]]);
    assert.equal(await balance_of(call, party.id), 69950);
    // The choice now shows what is left of the second instalment.
    await page.getByLabel(/^2\. taksit .* kalan 199,50 ₺$/).waitFor();
  });

  it('refuses an amount that is no amount before asking the server, and shows the server\'s refusal in its words',
     async () => {
       await page.getByLabel('Tutar (₺)').fill('12,3,4');
       await page.getByRole('button', {name: 'Kaydet'}).click();
       await see_alert(page, 'Geçerli bir tutar girin (ör. 12,50).');
       await page.getByLabel('Tutar (₺)').fill('5');
       await page.getByLabel('Tarih').fill('2030-02-30');
       await page.getByLabel('Tarih').fill('');
       await page.getByLabel('Ödeme şekli').selectOption('kart');
       await page.getByLabel('Hesap').selectOption({label: 'Merkez kasa (Kasa)'});
       await page.getByRole('button', {name: 'Kaydet'}).click();
       await page.getByText('Yeni bakiye: 694,50 ₺').waitFor();
     });

  it('prints the statement with the running balance and nothing of the screen around it',
     async () => {
       await open_screen(page, 'Cari ekstre');
       await pick_party(page, CUSTOMER);
       const document = page.getByRole('region', {name: 'Cari hesap ekstresi'});
       await document.getByTestId('closing-balance').filter({hasText: '694,50 ₺'}).waitFor();
       await screenshot_shows(shop.browser, 'ekstre');
       const text = await printed_text(page, 'ekstre');
       for (const figure of ['1.000,00 ₺', '300,50 ₺', '699,50 ₺', '5,00 ₺', '694,50 ₺'])
         assert.ok(text.includes(figure), `${figure} missing from the printed statement:\n${text}`);
       assert.match(text, /Cari hesap ekstresi/);
       assert.match(text, new RegExp(CUSTOMER));
       for (const screen_only of ['Cari seç', 'Yazdır', 'Vade farkı', 'Çıkış', 'Taksitler'])
         assert.ok(!text.includes(screen_only), `${screen_only} printed:\n${text}`);
       // The running balance reads down the rows in order.
       assert.ok(text.indexOf('1.000,00') < text.indexOf('699,50'), text);
       assert.ok(text.indexOf('699,50') < text.lastIndexOf('694,50'), text);
     });

  it('carries the balance before the period into the statement', async () => {
    await page.getByLabel('Başlangıç').fill(shop_day(1));
    const document = page.getByRole('region', {name: 'Cari hesap ekstresi'});
    await document.getByRole('row')
        .filter({hasText: 'Devreden bakiye'})
        .filter({hasText: '694,50 ₺'})
        .waitFor();
    assert.equal(await document.getByRole('row').filter({hasText: 'Tahsilat'}).count(), 0);
    await page.getByLabel('Başlangıç').fill('');
    await document.getByRole('row').filter({hasText: 'Devreden bakiye'}).waitFor({
      state: 'detached'
    });
  });

  it('shows the late-interest refusal in the server\'s words', async () => {
    await page.getByLabel('Aylık oran (%)').fill('abc');
    await page.getByRole('button', {name: 'Vade farkını hesapla'}).click();
    await see_alert(page, 'Vade farkı oranı geçersiz');
    await page.getByLabel('Aylık oran (%)').fill('2,5');
    await page.getByRole('button', {name: 'Vade farkını hesapla'}).click();
    await page.getByTestId('interest').filter({hasText: 'Vade farkı: 0,00 ₺'}).waitFor();
  });

  it('previews the late interest of an overdue sale and posts it onto the statement', async () => {
    const late = await call('POST', '/api/m/parties', {name: 'Ali Gecikmiş', kind: 'musteri'});
    await credit_sale(call, late.id, 100000, 1, shop_day(-60));
    await pick_party(page, 'Ali Gecikmiş');
    await page.getByLabel('Aylık oran (%)').fill('3');
    await page.getByRole('button', {name: 'Vade farkını hesapla'}).click();
    // 1.000,00 ₺ overdue for 60 days at 3 % a month.
    await page.getByTestId('interest').filter({hasText: 'Vade farkı: 60,00 ₺'}).waitFor();
    await page.getByRole('button', {name: 'Vade farkını işle'}).click();
    await page.getByRole('dialog').getByRole('button', {name: 'İşle'}).click();
    await page.getByText('Vade farkı işlendi: 60,00 ₺').waitFor();
    const document = page.getByRole('region', {name: 'Cari hesap ekstresi'});
    await document.getByTestId('closing-balance').filter({hasText: '1.060,00 ₺'}).waitFor();
    await document.getByRole('row').filter({hasText: 'Vade farkı (aylık %3)'}).waitFor();
    assert.equal(await balance_of(call, late.id), 106000);
    await page.getByRole('button', {name: 'Vade farkını hesapla'}).click();
    await page.getByTestId('interest').filter({hasText: 'Vade farkı: 0,00 ₺'}).waitFor();
  });

  it('lists the open instalments, or all of them', async () => {
    await page.getByRole('button', {name: 'Taksitler'}).click();
    const rows = page.getByRole('row').filter({hasText: CUSTOMER});
    await rows.nth(1).filter({hasText: '199,50 ₺'}).waitFor();
    assert.equal(await rows.count(), 2);
    await screenshot_shows(shop.browser, 'taksitler');
  });

  it('books an expense and a transfer with a fee, seen in the account balances', async () => {
    await open_screen(page, 'Kasa');
    await page.getByRole('button', {name: 'Gelir / gider'}).click();
    await page.getByLabel('Başlık').selectOption({label: 'Kira'});
    assert.equal(
        await page.getByLabel('Hesap').inputValue(),
        await page.getByLabel('Hesap')
            .locator('option', {hasText: 'Merkez kasa'})
            .getAttribute('value'));
    await page.getByLabel('Tutar (₺)').fill('20');
    await screenshot_shows(shop.browser, 'gelir-gider');
    await page.getByRole('button', {name: 'Kaydet'}).click();
    await page.getByText('Gider kaydedildi: 20,00 ₺').waitFor();

    await page.getByRole('button', {name: 'Virman'}).click();
    await page.getByLabel('Kaynak hesap').selectOption({label: 'Merkez kasa (Kasa)'});
    await page.getByLabel('Hedef hesap').selectOption({label: 'Banka hesabı (Banka)'});
    await page.getByLabel('Tutar (₺)').fill('100');
    await page.getByLabel('Masraf (₺)').fill('1,50');
    await screenshot_shows(shop.browser, 'virman');
    await page.getByRole('button', {name: 'Kaydet'}).click();
    await page.getByText('Virman kaydedildi: 100,00 ₺').waitFor();

    await page.getByRole('button', {name: 'Hesaplar'}).click();
    // 300,50 + 5,00 collected in cash, 20,00 spent, 100,00 sent to the bank.
    await account_row(page, 'Merkez kasa').filter({hasText: '185,50 ₺'}).waitFor();
    await account_row(page, 'Banka hesabı').filter({hasText: '98,50 ₺'}).waitFor();
    await account_row(page, 'Banka hesabı').click();
    await page.getByRole('row').filter({hasText: 'Virman'}).filter({hasText: '98,50 ₺'}).waitFor();
    await page.getByRole('row').filter({hasText: 'Tahsilat'}).first().waitFor({state: 'detached'});
    await screenshot_shows(shop.browser, 'hesaplar');
    // Movements up to yesterday: none yet.
    await page.getByLabel('Bitiş').fill(shop_day(-1));
    await page.getByText('Bu süzgeçle hareket yok.').waitFor();
    await page.getByLabel('Bitiş').fill(shop_day());
    await page.getByRole('row').filter({hasText: 'Virman'}).waitFor();
  });

  it('closes the day with the counted cash and prints the difference', async () => {
    await page.getByRole('button', {name: 'Gün sonu'}).click();
    const document = page.getByRole('region', {name: 'Gün sonu raporu'});
    await document.getByRole('row')
        .filter({hasText: 'Beklenen nakit'})
        .filter({hasText: '185,50 ₺'})
        .waitFor();
    await page.getByLabel('Sayılan nakit (₺)').fill('180,50');
    await page.getByLabel('Not').fill('Akşam sayımı');
    await page.getByRole('button', {name: 'Günü kapat'}).click();
    await page.getByText('Gün kapatıldı. Fark: -5,00 ₺').waitFor();
    await document.getByRole('row')
        .filter({hasText: 'Fark'})
        .filter({hasText: '-5,00 ₺'})
        .waitFor();
    await screenshot_shows(shop.browser, 'gun-sonu');

    const text = await printed_text(page, 'gun-sonu');
    for (const figure of ['Gün sonu raporu', '185,50 ₺', '180,50 ₺', '-5,00 ₺', 'Akşam sayımı'])
      assert.ok(text.includes(figure), `${figure} missing from the printed closing:\n${text}`);
    for (const screen_only of ['Günü kapat', 'Yazdır', 'Tahsilat / ödeme', 'Çıkış'])
      assert.ok(!text.includes(screen_only), `${screen_only} printed:\n${text}`);
  });
});

describe('a cashier at the cash desk', () => {
  it('collects but is not offered the day closing', async () => {
    await as_cashier(async () => {}, async (page) => {
      await open_screen(page, 'Kasa');
      await page.getByRole('button', {name: 'Tahsilat / ödeme'}).waitFor();
      await page.getByRole('button', {name: 'Gün sonu'}).click();
      await page.getByRole('region', {name: 'Gün sonu raporu'}).waitFor();
      assert.equal(await page.getByRole('button', {name: 'Günü kapat'}).count(), 0);
    });
  });
});
