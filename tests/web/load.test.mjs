// The till's load: nothing but this server is asked, and what it loads stays small.
// Its speed is measured by bench/web/till_load.mjs, not asserted here.
import assert from 'node:assert/strict';
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, describe, it} from 'node:test';

import {ARTEFACTS, TestBrowser} from './support/browser.mjs';
import {open_till, set_up_shop, SHOP, sign_in_by_pin} from './support/flows.mjs';
import {assert_own_and_within, load_till} from './support/measure.mjs';
import {TestServer} from './support/server.mjs';

const BUDGET_BYTES = 200 * 1024;

describe('loading the till', () => {
  let server;
  let browser;
  before(async () => {
    server = await TestServer.start();
    browser = await TestBrowser.open(server);
    await set_up_shop(browser.page, server);
    await sign_in_by_pin(browser.page, SHOP.owner, SHOP.pin);
    await open_till(browser.page);
  });
  after(async () => {
    await browser.close();
    await server.stop();
  });

  it('asks nothing of any other address and loads under 200 KB from an empty cache', async () => {
    const figures = await load_till(browser, {cold: true});
    await browser.screenshot('kasa-bos');
    writeFileSync(join(ARTEFACTS, 'till-load.json'), JSON.stringify(figures, null, 2));
    assert.deepEqual(browser.foreign_requests, []);
    assert_own_and_within(figures, server, BUDGET_BYTES);
    // Scripts and styles come through the long-cached versioned path.
    const assets = figures.responses.filter((r) => /\.(js|css)$/.test(new URL(r.url).pathname));
    assert.ok(assets.length > 0);
    for (const asset of assets)
      assert.match(new URL(asset.url).pathname, /^\/s\/[^/]+\/(js|css)\//);
  });

  it('fits the till into 1024 × 680 with the scan field and the payment button in view',
     async () => {
       const page = browser.page;
       const fits = await page.evaluate(() => {
         const inside = (selector) => {
           const box = document.querySelector(selector).getBoundingClientRect();
           return box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight &&
               box.right <= innerWidth;
         };
         return {
           no_scroll: document.documentElement.scrollWidth <= innerWidth &&
               document.documentElement.scrollHeight <= innerHeight,
           scan: inside('#scan'),
           pay: inside('.pay-buttons .primary'),
           tools: inside('.line-tools'),
         };
       });
       assert.deepEqual(fits, {no_scroll: true, scan: true, pay: true, tools: true});
     });

  it('takes every file from the browser cache on the next load', async () => {
    const figures = await load_till(browser, {cold: false});
    const refetched = figures.responses.filter(
        (r) => /^\/s\//.test(new URL(r.url).pathname) && r.transferred > 0);
    assert.deepEqual(refetched.map((r) => r.url), []);
  });
});
