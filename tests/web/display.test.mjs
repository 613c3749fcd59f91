// The customer display window shows what the till last posted to the shop computer.
import assert from 'node:assert/strict';
import {after, before, describe, it} from 'node:test';

import {TestBrowser} from './support/browser.mjs';
import {set_up_shop, SHOP} from './support/flows.mjs';
import {TestServer} from './support/server.mjs';

describe('the customer display', () => {
  let server;
  let browser;
  let token;
  before(async () => {
    server = await TestServer.start();
    browser = await TestBrowser.open(server);
    await set_up_shop(browser.page, server);
    const owner = (await server.call('GET', '/api/auth/users')).body[0];
    token = (await server.call('POST', '/api/auth/login', {user_id: owner.id, pin: SHOP.pin}))
                .body.token;
  });
  after(async () => {
    assert.deepEqual(browser.foreign_requests, []);
    assert.deepEqual(browser.page_errors.map(String), []);
    await browser.close();
    await server.stop();
  });

  it('welcomes the customer while no basket was posted', async () => {
    const page = browser.page;
    await page.goto(server.url + 'static/musteri.html');
    assert.equal(await page.title(), 'Müşteri Ekranı');
    await page.getByRole('heading', {name: 'Hoş geldiniz'}).waitFor();
    assert.equal(await page.locator('#total').innerText(), '0,00 ₺');
  });

  it('shows the posted basket with its last lines and total, and a message instead of it',
     async (t) => {
       if (!(await server.serves('POST', '/api/local/display'))) {
         return t.skip('the server has no POST /api/local/display');
       }
       const page = browser.page;
       await page.goto(server.url + 'static/musteri.html');
       const post = (state) => server.call('POST', '/api/local/display', state, token);
       assert.equal(
           (await post({
             shop: SHOP.name,
             lines: [
               {name: 'Ekmek', qty: 1000, total: 1000},
               {name: 'Ayran 300 ml', qty: 2000, total: 2500}
             ],
             total: 3500,
             discount: 250,
             message: '',
           })).status,
           200);
       await page.getByRole('heading', {name: SHOP.name}).waitFor();
       await page.locator('#total').filter({hasText: '35,00 ₺'}).waitFor();
       assert.match(
           await page.locator('#lines li').last().innerText(), /Ayran 300 ml\s+2\s+25,00 ₺/);
       assert.match(await page.locator('#discount').innerText(), /2,50 ₺/);
       assert.equal((await post({message: 'Teşekkür ederiz'})).status, 200);
       await page.getByText('Teşekkür ederiz').waitFor();
       assert.equal(await page.locator('#lines').isHidden(), true);
     });
});
