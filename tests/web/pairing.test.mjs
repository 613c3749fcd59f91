// A shop computer joins its cloud organisation: the owner, signed in at the shop, enters a
// pairing code issued by a cloud server started beside it; the top bar then shows the link's
// state, an immediate exchange reports its rows, a revoked computer shows as offline with the
// cloud's reason, and forgetting the pairing brings the unpaired state back.
import assert from 'node:assert/strict';
import {after, before, describe, it} from 'node:test';

import {close_checked, TestBrowser, with_browser} from './support/browser.mjs';
import {create_firm, FIRM} from './support/cloud_flows.mjs';
import {cloud_unavailable, OPERATOR, password_token, start_cloud_server} from './support/cloud_server.mjs';
import {assert_drawn} from './support/drawn.mjs';
import {open_screen, see_alert, set_up_shop, SHOP, sign_in_by_pin, start_screen} from './support/flows.mjs';
import {TestServer} from './support/server.mjs';
import {needs, read, saved} from './support/shop_api.mjs';

const LOCAL_PAIRING = [
  ['POST', '/api/local/pair-auth'], ['POST', '/api/local/unpair'], ['POST', '/api/local/sync-now']
];
const CLOUD_PAIRING = [['POST', '/api/org/devices'], ['POST', '/api/devices/pair']];

describe('pairing the shop computer with the cloud', {skip: cloud_unavailable()}, () => {
  let cloud;
  let shop;
  let browser;
  let page;
  before(async () => {
    cloud = await start_cloud_server();
    shop = await TestServer.start({MARKET_CLOUD_URL: cloud.url});
    browser = await TestBrowser.open(shop, {width: 1280, height: 760});
    page = browser.page;
  });
  after(async () => {
    try {
      await close_checked(browser);
    } finally {
      await shop.stop();
      await cloud.stop();
    }
  });

  // Filled in by the first story; the later ones go on from where it ended.
  let owner = '';
  let issued = null;
  const link = () => page.getByRole('status', {name: 'Bulut bağlantısı'});

  it('pairs by a code typed in small letters, shows the link in the top bar and syncs at once',
     async (t) => {
       if (!(await needs(t, shop, LOCAL_PAIRING)) || !(await needs(t, cloud, CLOUD_PAIRING)))
         return;
       await create_firm(cloud, await password_token(cloud, OPERATOR.email, OPERATOR.password));
       owner = await password_token(cloud, FIRM.email, FIRM.password);
       issued = await saved(cloud, owner, '/api/org/devices', {});

       await set_up_shop(page, shop);
       await sign_in_by_pin(page, SHOP.owner, SHOP.pin);
       await start_screen(page);
       await link().filter({hasText: 'Bulut bağlı değil'}).waitFor();

       await open_screen(page, 'Bulut');
       assert.equal(
           await page.getByLabel('Sunucu adresi').inputValue(), cloud.url.replace(/\/+$/, ''));
       await page.getByLabel('Eşleştirme kodu').fill(issued.code.toLowerCase());
       await page.getByRole('button', {name: 'Eşleştir'}).click();
       await page.getByRole('status')
           .filter({hasText: `Bu bilgisayar ${FIRM.name} · ${FIRM.branch} ile eşleşti.`})
           .waitFor();
       await link().filter({hasText: 'Çevrimiçi'}).waitFor();
       const [branch] = await read(cloud, owner, '/api/org/branches');
       assert.deepEqual(branch.devices.map((d) => [d.id, d.paired]), [[issued.device_id, true]]);
       assert_drawn(await browser.screenshot('bulut-eslesti'));

       await page.getByRole('button', {name: 'Şimdi senkronize et'}).click();
       await page.getByRole('status')
           .filter({hasText: /\d+ satır gönderildi, \d+ satır alındı\./})
           .waitFor();
     });

  it('shows the computer offline with the cloud\'s reason once the owner has revoked it',
     async (t) => {
       if (!issued) return t.skip('the computer was not paired');
       await saved(cloud, owner, `/api/org/devices/${issued.device_id}/revoke`, {});
       await page.getByRole('button', {name: 'Şimdi senkronize et'}).click();
       const revoked = 'Cihaz yetkisi iptal edilmiş — yeniden eşleştirin';
       await see_alert(page, 'Senkron başarısız: ' + revoked);
       // The background worker's next cycle meets the refusal too; it may be a while away.
       await link().filter({hasText: 'Çevrimdışı'}).filter({hasText: revoked}).waitFor({
         timeout: 90000
       });
       assert_drawn(await browser.screenshot('bulut-cevrimdisi'));
     });

  it('forgets the pairing and offers pairing again', async (t) => {
    if (!issued) return t.skip('the computer was not paired');
    await page.getByRole('button', {name: 'Eşleştirmeyi kaldır'}).click();
    await page.getByRole('dialog').getByRole('button', {name: 'Eşleştirmeyi kaldır'}).click();
    await link().filter({hasText: 'Bulut bağlı değil'}).waitFor();
    await page.getByRole('heading', {name: 'Bulutla eşleştir'}).waitFor();
  });

  it('sets a fresh shop computer up by pairing, after which the organisation\'s people sign in there',
     async (t) => {
       if (!issued) return t.skip('the organisation was not made');
       if (!(await needs(t, shop, [['POST', '/api/local/pair']]))) return;
       const fresh = await TestServer.start({MARKET_CLOUD_URL: cloud.url});
       try {
         const code = (await saved(cloud, owner, '/api/org/devices', {})).code;
         await with_browser(fresh, async (fresh_page, fresh_browser) => {
           await fresh_page.goto(fresh.url);
           await fresh_page.getByRole('button', {name: /Eşleştirme koduyla kurun/}).click();
           await fresh_page.getByLabel('Eşleştirme kodu').fill(code);
           assert_drawn(await fresh_browser.screenshot('kurulum-eslestirme'));
           await fresh_page.getByRole('button', {name: 'Eşleştir'}).click();
           await fresh_page.getByRole('button', {name: FIRM.owner}).waitFor();
         });
       } finally {
         await fresh.stop();
       }
     });
});
