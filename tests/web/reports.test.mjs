// The reports: the catalogue, a report sorted by a click on a heading, its spreadsheet, its
// chart, and a list of ten thousand rows that stays light to scroll.
import assert from 'node:assert/strict';
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {before, describe, it} from 'node:test';

import {ARTEFACTS} from './support/browser.mjs';
import {copy_rows} from './support/bulk_rows.mjs';
import {assert_drawn} from './support/drawn.mjs';
import {open_screen, sell_at_till} from './support/flows.mjs';
import {load_screen} from './support/measure.mjs';
import {owner_shop_for_suite} from './support/owner_shop.mjs';
import {allow_negative_stock, create_product, needs, read} from './support/shop_api.mjs';
import {can_read_workbooks, is_zip, workbook_rows} from './support/workbook.mjs';

const REPORTS = [['GET', '/api/reports'], ['GET', '/api/reports/stok']];
const SHEETS = [['GET', '/api/reports/stok/xlsx']];
const BULK = 10000;

// Mininum stocks chosen so that their order as numbers differs from their order as text.
const CRITICAL = [['Çay 1 kg', 10000], ['Şeker 5 kg', 2000], ['Un 10 kg', 500]];

const column_texts = (page, n) =>
    page.locator(`table.report tbody tr:not(.spacer-row) td:nth-child(${n})`).allInnerTexts();

async function open_report(page, title) {
  await open_screen(page, 'Raporlar');
  await page.getByRole('link', {name: title, exact: true}).click();
  await page.locator('table.report tbody tr').first().waitFor();
}

describe('reports', () => {
  const shop = owner_shop_for_suite({width: 1280, height: 800});
  let products = [];

  before(async () => {
    const {server, token} = shop;
    if (!(await server.serves('GET', '/api/reports'))) return;
    await allow_negative_stock(server, token);
    products = [];
    for (const [name, min_stock] of CRITICAL)
      products.push(await create_product(server, token, {name, min_stock, sale_price: 1000}));
  });

  it('lists the catalogue and sorts a report by a click on a heading, as numbers', async (t) => {
    const {server, page} = shop;
    if (!(await needs(t, server, REPORTS))) return;
    await open_report(page, 'Kritik stok');
    assert.deepEqual((await column_texts(page, 1)).sort(), CRITICAL.map(([n]) => n).sort());
    const minimum = page.getByRole('columnheader', {name: 'Min.'});
    await minimum.click();
    assert.equal(await minimum.getAttribute('aria-sort'), 'ascending');
    assert.deepEqual(await column_texts(page, 1), ['Un 10 kg', 'Şeker 5 kg', 'Çay 1 kg']);
    assert.deepEqual(await column_texts(page, 6), ['0,5', '2', '10']);
    await minimum.click();
    assert.equal(await minimum.getAttribute('aria-sort'), 'descending');
    assert.deepEqual(await column_texts(page, 1), ['Çay 1 kg', 'Şeker 5 kg', 'Un 10 kg']);
    // A filter offered is one the report reads: the stock reports take a warehouse only.
    assert.equal(await page.getByLabel('Depo').count(), 1);
    assert.equal(await page.getByLabel('Başlangıç tarihi').count(), 0);
    assert_drawn(await shop.browser.screenshot('rapor-kritik-stok'));
    const figures = await load_screen(
        shop.browser, {cold: false, ready: 'table.report tbody td', mark: 'report-ready'});
    writeFileSync(join(ARTEFACTS, 'critical-report-load.json'), JSON.stringify(figures, null, 2));
    t.diagnostic(`the report was shown ${Math.round(figures.tti_ms)} ms after navigation`);
  });

  it('downloads the report in view as a spreadsheet', async (t) => {
    const {server, page, token} = shop;
    if (!(await needs(t, server, REPORTS, SHEETS))) return;
    await open_report(page, 'Kritik stok');
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', {name: 'Excel olarak indir'}).click(),
    ]);
    assert.equal(download.suggestedFilename(), 'kritik_stok.xlsx');
    const path = join(ARTEFACTS, 'kritik_stok.xlsx');
    await download.saveAs(path);
    assert.ok(is_zip(path), 'a workbook is a ZIP file');
    if (!can_read_workbooks()) {
      t.diagnostic('openpyxl is not installed: the cells were not read back');
      return;
    }
    const report = await read(server, token, '/api/reports/kritik_stok');
    const rows = workbook_rows(path);
    assert.equal(rows[0][0], report.title);
    assert.deepEqual(rows[2], report.columns.map((c) => c.label));
    assert.deepEqual(
        rows.slice(3, 3 + report.rows.length).map((r) => r[0]), report.rows.map((r) => r.name));
  });

  it('draws the daily sales as bars', async (t) => {
    const {server, page} = shop;
    if (!(await needs(t, server, REPORTS, [['GET', '/api/reports/satis_ozet']]))) return;
    await create_product(
        server, shop.token, {name: 'Ekmek', barcode: '8690000000031', sale_price: 1250});
    await sell_at_till(page, ['8690000000031'], '20');
    await open_report(page, 'Günlük satış özeti');
    assert.deepEqual(await column_texts(page, 2), ['1']);
    await page.locator('.chart canvas').waitFor();
    assert_drawn(await shop.browser.screenshot('rapor-satis-ozet'));
  });

  it('shows ten thousand rows with only those in view built, down to the last', async (t) => {
    const {server, page, token, browser} = shop;
    if (!(await needs(t, server, REPORTS))) return;
    copy_rows(server, 'products', products[0].id, BULK, 'Toplu ürün');
    const report = await read(server, token, '/api/reports/stok');
    assert.ok(report.rows.length >= BULK);
    await page.evaluate(() => {
      location.hash = '#/raporlar/stok';
    });
    const figures = await load_screen(
        browser, {cold: true, ready: 'table.report tbody td', mark: 'report-ready'});
    const built = () => page.locator('table.report tbody tr:not(.spacer-row)').count();
    assert.ok(await built() < 100, `${await built()} rows built`);
    const scroller = page.locator('.report-rows');
    await scroller.evaluate((node) => {
      node.scrollTop = node.scrollHeight;
    });
    const last = report.rows[report.rows.length - 1].name;
    await page.locator('table.report tbody td', {hasText: last}).waitFor();
    assert.ok(await built() < 100, `${await built()} rows built at the end`);
    await page.getByRole('columnheader', {name: 'Ürün'}).click();
    await page.getByRole('columnheader', {name: 'Ürün'}).click();
    assert.ok(await built() < 100, `${await built()} rows built after sorting`);
    assert_drawn(await browser.screenshot('rapor-stok-10000'));
    writeFileSync(join(ARTEFACTS, 'report-load.json'), JSON.stringify(figures, null, 2));
    t.diagnostic(
        `${report.rows.length} rows shown ${Math.round(figures.tti_ms)} ms after navigation`);
  });
});
