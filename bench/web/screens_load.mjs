// Load driver: how fast every screen a shop owner uses becomes usable on a big shop (100,000
// products, 200,000 documents), in headless Chromium on loopback. Starts the real server
// (MARKET_SERVER, a release build) on a copy of the shop that MARKET_SCREEN_SHOP writes, signs
// the owner in, then loads each screen RUNS times from an empty cache: the time from the
// start of navigation to the screen's ready mark, and the bytes loaded. Then the big reports:
// from navigation to their rows shown, and from a scroll to the end to the last row shown.
//   MARKET_SERVER=build/release/market-server \
//   MARKET_SCREEN_SHOP=build/release/market-screen-shop node bench/web/screens_load.mjs
// SCREENS=urunler,stok measures only the screens whose hash starts so. Needs the web tests'
// tools (scripts/install-deps). The first run generates the shop (some minutes).
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {TestBrowser} from '../../tests/web/support/browser.mjs';
import {SHOP, sign_in_by_pin} from '../../tests/web/support/flows.mjs';
import {load_screen} from '../../tests/web/support/measure.mjs';
import {TestServer} from '../../tests/web/support/server.mjs';

const RUNS = Number(process.env.RUNS || 10);
const ONLY = (process.env.SCREENS || '').split(',').filter(Boolean);

// The hash of each screen, the mark it sets once its first data is shown and it takes input,
// and what it draws later, waited for so that the bytes count everything the screen loads.
// The shop's documents are of 2026; the reports are asked about its last days.
const SCREENS = [
  ['baslangic', 'dashboard-ready', '.chart canvas'],
  ['satis', 'till-ready'],
  ['urunler', 'products-ready'],
  ['cariler', 'parties-ready'],
  ['belgeler', 'documents-ready'],
  ['belgeler/d-199990', 'document-ready'],
  ['mal-kabul', 'receiving-ready'],
  ['siparisler', 'orders-ready'],
  ['stok', 'stock-moves-ready'],
  ['sayim', 'counts-ready'],
  ['kasa', 'accounts-ready'],
  ['kasa/gun-sonu', 'day-ready'],
  ['ekstre/taksitler', 'installments-ready'],
  ['cek-senet', 'cheques-ready'],
  ['raporlar', 'report-ready'],
  ['raporlar/satis_ozet/date_from=2026-12-01&date_to=2026-12-31', 'report-ready', '.chart canvas'],
  ['ayarlar', 'settings-ready'],
  ['kullanicilar', 'users-ready'],
  ['bulut', 'pairing-ready'],
];

// Reports of many rows: product sales over the last three days (some 10,000 products) and the
// stock list (every product).
const BIG_REPORTS = [
  'raporlar/urun_satis/date_from=2026-12-29&date_to=2026-12-31',
  'raporlar/stok',
];

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

const fixed = (x) => x.toFixed(1).padStart(8);
const kb = (bytes) => (bytes / 1024).toFixed(1).padStart(8);

function line(name, times, extra = '') {
  const sorted = [...times].sort((a, b) => a - b);
  console.log(`${name.padEnd(62)} median ${fixed(percentile(sorted, 50))} ms  p90 ${
      fixed(percentile(sorted, 90))} ms${extra}`);
}

const median = (list) => percentile([...list].sort((a, b) => a - b), 50);

// How long the load waited for API replies: the union of the time their requests were open.
function api_wait(figures) {
  const spans = figures.responses.filter((r) => new URL(r.url).pathname.startsWith('/api/'))
                    .map((r) => [r.started, r.ended])
                    .sort((a, b) => a[0] - b[0]);
  let total = 0;
  let end = -Infinity;
  for (const [from, to] of spans) {
    total += Math.max(0, to - Math.max(from, end));
    end = Math.max(end, to);
  }
  return total;
}

async function start_big_shop() {
  const data_dir = mkdtempSync(join(tmpdir(), 'market-screens-'));
  const writer = process.env.MARKET_SCREEN_SHOP;
  if (!writer) throw new Error('MARKET_SCREEN_SHOP must name the market-screen-shop program');
  execFileSync(writer, [data_dir], {stdio: 'inherit'});
  const server = await TestServer.start({MARKET_DATA_DIR: data_dir, HOME: data_dir});
  server.after_stop.push(() => rmSync(data_dir, {recursive: true, force: true}));
  return server;
}

async function go(page, hash) {
  await page.evaluate((h) => {
    location.hash = '#/' + h;
  }, hash);
}

async function measure_screen(browser, hash, mark, settled) {
  await go(browser.page, hash);
  const times = [];
  const waits = [];
  let figures = null;
  for (let run = 0; run < RUNS; ++run) {
    figures = await load_screen(browser, {cold: true, ready: 'main', mark, settled});
    times.push(figures.tti_ms);
    waits.push(api_wait(figures));
  }
  line(
      hash, times,
      `  files ${kb(figures.file_bytes)} KB  replies ${kb(figures.api_bytes)} KB  in replies ${
          fixed(median(waits))} ms`);
}

// A party's statement is opened by choosing the party: from the choice to the statement.
async function measure_statement(page) {
  const times = [];
  for (let run = 0; run < RUNS; ++run) {
    await go(page, 'baslangic');
    await go(page, 'ekstre');
    await page.getByRole('button', {name: 'Cari seç'}).click();
    const search = page.getByLabel('Müşteri ara');
    await search.fill(`Cari ${1 + run * 10}`);
    await page.locator('.picker-list tbody tr').first().waitFor();
    await page.evaluate(() => performance.clearMarks('statement-ready'));
    const chosen = await page.evaluate(() => performance.now());
    await search.press('Enter');
    await page.waitForFunction(() => performance.getEntriesByName('statement-ready').length > 0);
    times.push(await page.evaluate(
        (t0) => performance.getEntriesByName('statement-ready')[0].startTime - t0, chosen));
  }
  line('ekstre (from the choice of a party)', times);
}

// From navigation to the rows shown, then from a scroll to the end to the last row shown.
async function measure_big_report(browser, hash) {
  const page = browser.page;
  await go(page, hash);
  const shown = [];
  const scrolled = [];
  const waits = [];
  let facts = null;
  for (let run = 0; run < RUNS; ++run) {
    const figures =
        await load_screen(browser, {cold: true, ready: '.report-rows', mark: 'report-ready'});
    shown.push(figures.tti_ms);
    waits.push(api_wait(figures));
    facts = await page.evaluate(
        () => ({
          rows_in_page: document.querySelectorAll('.report-rows tbody tr:not(.spacer-row)').length,
          reply: performance.getEntriesByType('resource')
                     .filter((e) => e.name.includes('/api/reports/'))
                     .map((e) => e.decodedBodySize)[0],
        }));
    scrolled.push(await page.evaluate(() => new Promise((resolve) => {
                                        const scroller = document.querySelector('.report-rows');
                                        const start = performance.now();
                                        scroller.scrollTop = scroller.scrollHeight;
                                        const check = () => {
                                          const rows = scroller.querySelectorAll('tbody tr');
                                          const last = rows[rows.length - 1];
                                          if (last && !last.classList.contains('spacer-row'))
                                            requestAnimationFrame(
                                                () => resolve(performance.now() - start));
                                          else
                                            requestAnimationFrame(check);
                                        };
                                        check();
                                      })));
  }
  const total = await page.evaluate(() => document.querySelector('.report-rows').scrollHeight / 34);
  line(
      `${hash} (~${Math.round(total)} rows): shown`, shown,
      `  reply ${kb(facts.reply)} KB in ${fixed(median(waits))} ms, ${
          facts.rows_in_page} rows in the page`);
  line(`${hash}: scrolled to the end`, scrolled);
}

const server = await start_big_shop();
const browser = await TestBrowser.open(server, {width: 1280, height: 800});
try {
  const page = browser.page;
  await page.goto(server.url);
  await sign_in_by_pin(page, SHOP.owner, SHOP.pin);
  await page.getByRole('heading', {name: 'Başlangıç'}).waitFor();
  const wanted = (hash) => !ONLY.length || ONLY.some((prefix) => hash.startsWith(prefix));
  for (const [hash, mark, settled = null] of SCREENS)
    if (wanted(hash)) await measure_screen(browser, hash, mark, settled);
  if (wanted('ekstre')) await measure_statement(page);
  for (const hash of BIG_REPORTS)
    if (wanted(hash)) await measure_big_report(browser, hash);
  if (browser.foreign_requests.length)
    console.log('requests to other addresses:', browser.foreign_requests);
  if (browser.page_errors.length) console.log('page errors:', browser.page_errors.map(String));
} finally {
  await browser.close();
  await server.stop();
}
