// A notice hides nothing: at the till it stays clear of every button, so the cashier can
// pay or change the basket while it shows.
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {owner_shop_for_suite} from './support/owner_shop.mjs';

// Shows a notice through the page's own notice function, as a screen does.
function show_notice(page, text) {
  return page.evaluate(async (message) => {
    const link = document.querySelector('link[href$="/js/ui/dialog.js"]');
    (await import(link.href)).notice(message);
  }, text);
}

function overlap(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

describe('notices', () => {
  const shop = owner_shop_for_suite();

  for (const [width, height] of [[1024, 680], [1366, 768]]) {
    it(`leave every button of the till free at ${width} × ${height}`, async () => {
      const page = shop.page;
      await page.setViewportSize({width, height});
      const text = `Ürün kaydedildi: Ayran 300 ml, raf ${width}`;
      await show_notice(page, text);
      const toast = page.getByRole('status').filter({hasText: text});
      await toast.waitFor();
      const box = await toast.boundingBox();
      assert.ok(box.y >= 0 && box.y + box.height <= height, 'the notice is in view');
      const buttons = await page.locator('.till button').all();
      assert.ok(buttons.length > 5);
      for (const button of buttons) {
        const other = await button.boundingBox();
        assert.ok(
            !other || !overlap(box, other), `the notice covers "${await button.innerText()}"`);
      }
    });
  }
});
