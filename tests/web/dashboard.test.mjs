// The start screen: the owner's figures leading to the lists behind them, a cashier's
// without the figures the server keeps from them, and what the screen costs to load.
import assert from 'node:assert/strict';
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {before, describe, it} from 'node:test';

import {ARTEFACTS, with_browser} from './support/browser.mjs';
import {assert_drawn} from './support/drawn.mjs';
import {offered_screens, open_screen, sell_at_till, sign_in_by_pin, start_screen} from './support/flows.mjs';
import {assert_own_and_within, load_screen} from './support/measure.mjs';
import {owner_shop_for_suite} from './support/owner_shop.mjs';
import {allow_negative_stock, create_product, needs, read, saved} from './support/shop_api.mjs';

const DASHBOARD = [['GET', '/api/dashboard'], ['GET', '/api/reports/kritik_stok']];
const BUDGET_BYTES = 250 * 1024;
const OWNER_ONLY = ['Bu ay', 'Alacak', 'Vadesi geçen alacak'];

const tile = (page, label) => page.locator(`[data-figure="${label}"]`);
const tile_labels = (page) =>
    page.locator('.figure-tile').evaluateAll((nodes) => nodes.map((n) => n.dataset.figure));

describe('the start screen', () => {
  const shop = owner_shop_for_suite({width: 1280, height: 800});

  before(async () => {
    const {server, page, token} = shop;
    if (!(await server.serves('GET', '/api/dashboard'))) return;
    await allow_negative_stock(server, token);
    await create_product(
        server, token, {name: 'Ayran 300 ml', barcode: '8690000000024', sale_price: 1250});
    await create_product(server, token, {name: 'Tuz 1 kg', min_stock: 5000, sale_price: 900});
    // From another screen, so the till starts afresh before the scan.
    await open_screen(page, 'Başlangıç');
    await start_screen(page);
    await sell_at_till(page, ['8690000000024'], '20');
  });

  it('shows the owner the day, the month, the receivables and the accounts, each leading to its list',
     async (t) => {
       const {server, page, browser} = shop;
       if (!(await needs(t, server, DASHBOARD))) return;
       await open_screen(page, 'Başlangıç');
       await start_screen(page);
       await tile(page, 'Bugünkü satış').filter({hasText: '12,50 ₺'}).waitFor();
       await tile(page, 'Bu ay').filter({hasText: '1 fiş'}).waitFor();
       for (const label of OWNER_ONLY) assert.equal(await tile(page, label).count(), 1, label);
       assert.match(await tile(page, 'Kritik stok').innerText(), /\b1\b/);
       await page.getByRole('heading', {name: 'Hesaplar'}).waitFor();
       await page.locator('.chart canvas').waitFor();
       assert_drawn(await browser.screenshot('baslangic-sahip'));

       await tile(page, 'Kritik stok').click();
       await page.getByRole('heading', {name: /Kritik stok/}).waitFor();
       assert.deepEqual(
           await page.locator('table.report tbody tr:not(.spacer-row) td:first-child')
               .allInnerTexts(),
           ['Tuz 1 kg']);
       await open_screen(page, 'Başlangıç');
       await tile(page, 'SKT yaklaşan parti').click();
       await page.getByRole('heading', {name: 'Son kullanma tarihi takibi (90 gün)'}).waitFor();
     });

  it('keeps the chart inside its box on a narrow shop screen', async (t) => {
    const {server, page} = shop;
    if (!(await needs(t, server, DASHBOARD))) return;
    await page.setViewportSize({width: 1024, height: 680});
    try {
      await open_screen(page, 'Başlangıç');
      await start_screen(page);
      await page.locator('.chart canvas').waitFor();
      // The chart follows its box once the box has its final width.
      await page.waitForFunction(() => {
        const chart = document.querySelector('.chart .uplot').getBoundingClientRect();
        const box = document.querySelector('.chart').closest('.box').getBoundingClientRect();
        return chart.right <= box.right;
      });
      const overlap = await page.evaluate(() => {
        const chart = document.querySelector('.chart .uplot').getBoundingClientRect();
        const others = [...document.querySelectorAll('.dashboard-parts > *')].filter(
            (part) => !part.contains(document.querySelector('.chart')));
        return others.some((part) => {
          const box = part.getBoundingClientRect();
          return box.left < chart.right && chart.left < box.right && box.top < chart.bottom &&
              chart.top < box.bottom;
        });
      });
      assert.equal(overlap, false);
    } finally {
      await page.setViewportSize({width: 1280, height: 800});
    }
  });

  it('shows a cashier only the figures the server gives them, none of them as zero', async (t) => {
    const {server, token} = shop;
    if (!(await needs(t, server, DASHBOARD))) return;
    await saved(server, token, '/api/users', {name: 'Can Kasiyer', role: 'cashier', pin: '1111'});
    await with_browser(server, async (page, browser) => {
      await page.goto(server.url);
      await sign_in_by_pin(page, 'Can Kasiyer', '1111');
      await start_screen(page);
      await page.locator('.figure-tile').first().waitFor();
      const cashier_token = await page.evaluate(() => sessionStorage.getItem('market_token'));
      const figures = await read(server, cashier_token, '/api/dashboard');
      const shown = await tile_labels(page);
      for (const label of OWNER_ONLY) assert.ok(!shown.includes(label), label);
      assert.equal(figures.receivable, null);
      assert.equal(await page.getByRole('heading', {name: 'Hesaplar'}).count(), 0);
      assert.ok(!(await offered_screens(page)).includes('Raporlar'));
      // A figure whose list the cashier may not open is no link.
      assert.equal(await page.locator('a[data-figure="Kritik stok"]').count(), 0);
      assert.equal(await tile(page, 'Kritik stok').count(), 1);
      assert_drawn(await browser.screenshot('baslangic-kasiyer'));
    });
  });

  it('loads under 250 KB from an empty cache', async (t) => {
    const {server, page, browser} = shop;
    if (!(await needs(t, server, DASHBOARD))) return;
    await open_screen(page, 'Başlangıç');
    await start_screen(page);
    const figures = await load_screen(
        browser,
        {cold: true, ready: '.figure-tile', mark: 'dashboard-ready', settled: '.chart canvas'});
    const warm = await load_screen(
        browser,
        {cold: false, ready: '.figure-tile', mark: 'dashboard-ready', settled: '.chart canvas'});
    writeFileSync(join(ARTEFACTS, 'dashboard-load.json'), JSON.stringify({figures, warm}, null, 2));
    t.diagnostic(`${figures.file_bytes} bytes of files, ${figures.api_bytes} of replies; tiles ${
        Math.round(figures.tti_ms)} ms (cold), ${Math.round(warm.tti_ms)} ms (cached)`);
    assert_own_and_within(figures, server, BUDGET_BYTES);
  });
});
