// First run, sign-in and sign-out in headless Chromium against the real server.
import assert from 'node:assert/strict';
import {existsSync, readdirSync, readFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, describe, it} from 'node:test';

import {TestBrowser, with_browser} from './support/browser.mjs';
import {fill_setup, open_screen, open_till, see_alert, session_token, set_up_shop, SHOP, sign_in_by_pin, start_screen} from './support/flows.mjs';
import {TestServer} from './support/server.mjs';

describe('a shop computer that was never set up', () => {
  let server;
  before(async () => {
    server = await TestServer.start();
  });
  after(() => server.stop());

  it('offers set-up, shows each refusal of the server as it comes and stores nothing refused',
     async () => {
       await with_browser(server, async (page) => {
         await page.goto(server.url);
         await page.getByRole('button', {name: 'Kurulumu tamamla'}).waitFor();
         const alert = page.getByRole('alert');
         const refusals = [
           [{...SHOP, pin: '12'}, 'PIN en az 4 rakam olmalı'],
           [{...SHOP, pin: '12a4'}, 'Dükkan adı, adınız ve rakamlardan oluşan PIN zorunlu'],
           [{...SHOP, name: '   '}, 'Dükkan adı, adınız ve rakamlardan oluşan PIN zorunlu'],
           [{...SHOP, owner: ''}, 'Dükkan adı, adınız ve rakamlardan oluşan PIN zorunlu'],
           [{...SHOP, pin_again: '2469'}, 'İki PIN birbirini tutmuyor.'],
         ];
         for (const [input, text] of refusals) {
           await fill_setup(page, input);
           await assert.doesNotReject(alert.filter({hasText: text}).waitFor(), text);
         }
         assert.equal((await server.call('GET', '/api/local/status')).body.setup_done, false);

         await fill_setup(page, {...SHOP, email: 'Ayse@Example.com '});
         const tile = page.getByRole('button', {name: SHOP.owner});
         await tile.waitFor();
         assert.match(await tile.innerText(), /İşletme Sahibi/);
         await page.getByText('Kurulum tamamlandı. PIN\'inizle giriş yapın.').waitFor();
       });
       assert.equal((await server.call('GET', '/api/local/status')).body.setup_done, true);
     });
});

describe('a shop computer that is set up', () => {
  let server;
  before(async () => {
    server = await TestServer.start();
    await with_browser(server, (page) => set_up_shop(page, server));
  });
  after(() => server.stop());

  it('signs in by PIN from the keyboard after showing a wrong PIN refused in the server\'s words',
     async () => {
       await with_browser(server, async (page) => {
         await page.goto(server.url);
         await sign_in_by_pin(page, SHOP.owner, '1111');
         await see_alert(page, 'Kullanıcı adı / şifre hatalı');
         await page.keyboard.type(SHOP.pin);
         await page.keyboard.press('Enter');
         await start_screen(page);
         assert.match(
             await page.locator('header.topbar').innerText(),
             /Ayşe Yıldız[\s\S]*İşletme Sahibi/);
         assert.match(await page.locator('header.topbar').innerText(), /Yıldız Market/);
       });
     });

  it('signs in with the on-screen PIN pad', async () => {
    await with_browser(server, async (page) => {
      await page.goto(server.url);
      await page.getByRole('button', {name: SHOP.owner}).click();
      for (const digit of SHOP.pin)
        await page.getByRole('button', {name: digit, exact: true}).click();
      await page.getByRole('button', {name: 'Sil'}).click();
      await page.getByRole('button', {name: SHOP.pin.at(-1), exact: true}).click();
      await page.getByRole('button', {name: 'Giriş'}).click();
      await start_screen(page);
    });
  });

  it('signs in by tapping the PIN pad on a touch screen', async () => {
    const browser = await TestBrowser.open(server, {touch: true});
    try {
      const page = browser.page;
      await page.goto(server.url);
      await page.getByRole('button', {name: SHOP.owner}).tap();
      for (const digit of SHOP.pin)
        await page.getByRole('button', {name: digit, exact: true}).tap();
      await page.getByRole('button', {name: 'Giriş'}).tap();
      await start_screen(page);
      assert.deepEqual(browser.page_errors.map(String), []);
    } finally {
      await browser.close();
    }
  });

  it('signs out to the PIN screen and keeps nobody signed in across a reload', async () => {
    await with_browser(server, async (page) => {
      await page.goto(server.url);
      await sign_in_by_pin(page, SHOP.owner, SHOP.pin);
      await open_till(page);
      await page.getByRole('button', {name: 'Çıkış'}).click();
      await page.getByRole('button', {name: SHOP.owner}).waitFor();
      assert.equal(await session_token(page), null);
      await page.reload();
      await page.getByRole('button', {name: SHOP.owner}).waitFor();
      assert.equal(await page.locator('#scan').count(), 0);
    });
  });

  it('keeps the person signed in across a reload of the page', async () => {
    await with_browser(server, async (page) => {
      await page.goto(server.url);
      await sign_in_by_pin(page, SHOP.owner, SHOP.pin);
      await open_till(page);
      await page.reload();
      await page.locator('#scan:focus').waitFor();
    });
  });

  it('sends the person back to sign-in with the server\'s reason once the token is refused',
     async () => {
       await with_browser(server, async (page) => {
         await page.goto(server.url);
         await sign_in_by_pin(page, SHOP.owner, SHOP.pin);
         await open_till(page);
         // A PIN change elsewhere makes every earlier token of the user invalid.
         const changed = await server.call(
             'POST', '/api/auth/password', {old: SHOP.pin, pin: '1357'}, await session_token(page));
         assert.equal(changed.status, 200);
         // The next signed-in call finds out: the screen's own, or one the till or the top
         // bar makes on its own first, which leaves no menu to click. Signed in again, the
         // person is back at the screen they were last sent to.
         const moved =
             await open_screen(page, 'Ürünler', {timeout: 5000}).then(() => true, () => false);
         await page.getByText('Oturum süresi doldu, yeniden giriş yapın').waitFor();
         await page.getByRole('button', {name: SHOP.owner}).waitFor();
         assert.equal(await session_token(page), null);
         await sign_in_by_pin(page, SHOP.owner, '1357');
         if (moved)
           await page.getByRole('heading', {name: 'Ürünler'}).waitFor();
         else
           await page.locator('#scan:focus').waitFor();
         const back = await server.call(
             'POST', '/api/auth/password', {old: '1357', pin: SHOP.pin}, await session_token(page));
         assert.equal(back.status, 200);
       });
     });

  it('also shows the refusal when the page is opened again with a refused token', async () => {
    await with_browser(server, async (page) => {
      await page.goto(server.url);
      // The first start clears a missing token when it shows the sign-in; the refused token
      // goes in only after that, or the start would clear it again.
      await page.getByRole('button', {name: SHOP.owner}).waitFor();
      await page.evaluate(() => sessionStorage.setItem('market_token', 'bozuk.jeton.degeri'));
      await page.reload();
      await page.getByText('Oturum süresi doldu, yeniden giriş yapın').waitFor();
      await page.getByRole('button', {name: SHOP.owner}).waitFor();
    });
  });

  it('records a failure the page did not catch as a crash report of the interface', async () => {
    const folder = join(server.data_dir, 'hata-raporlari');
    const reports = () =>
        (existsSync(folder) ? readdirSync(folder).filter((f) => f.endsWith('.json')) : []);
    const before_count = reports().length;
    const browser = await TestBrowser.open(server);
    try {
      await browser.page.goto(server.url);
      await browser.page.getByRole('button', {name: SHOP.owner}).waitFor();
      await browser.page.evaluate(() => setTimeout(() => {
                                    throw new Error('arayüz deneme hatası');
                                  }, 0));
      await browser.page.waitForResponse(
          (r) => r.url().endsWith('/api/local/ui-error') && r.status() === 200);
    } finally {
      await browser.close();
    }
    const added =
        reports().slice(before_count).map((f) => JSON.parse(readFileSync(join(folder, f), 'utf8')));
    const report = added.find((r) => JSON.stringify(r).includes('arayüz deneme hatası'));
    assert.ok(report, 'no crash report names the failure');
    assert.equal(report.kind, 'arayuz');
  });
});

describe('the cloud web panel', () => {
  let server;
  before(async () => {
    server = await TestServer.start({
      MARKET_MODE: 'cloud',
      JWT_SECRET: 'web-panel-test-secret-that-is-long-enough-0123456789',
      SUPERADMIN_EMAIL: 'operator@example.com',
      SUPERADMIN_PASSWORD: 'gizli-parola-42',
    });
  });
  after(() => server.stop());

  it('signs in by e-mail and password under the content security policy, never by PIN',
     async () => {
       await with_browser(server, async (page) => {
         const violations = [];
         page.on('console', (message) => {
           if (/Content Security Policy/i.test(message.text())) violations.push(message.text());
         });
         const start = await page.goto(server.url);
         assert.match(start.headers()['content-security-policy'], /script-src 'self'/);
         await page.getByRole('heading', {name: 'Web paneline giriş'}).waitFor();
         assert.equal(await page.locator('.tile, .pin-pad').count(), 0);
         await page.getByLabel('E-posta').fill('operator@example.com');
         await page.getByLabel('Şifre').fill('yanlış-parola');
         await page.getByRole('button', {name: 'Giriş'}).click();
         await see_alert(page, 'Kullanıcı adı / şifre hatalı');
         await page.getByLabel('Şifre').fill('gizli-parola-42');
         await page.getByRole('button', {name: 'Giriş'}).click();
         await page.getByRole('button', {name: 'Çıkış'}).waitFor();
         assert.match(await page.locator('header.topbar').innerText(), /Tavilor Yönetici/);
         assert.deepEqual(violations, []);
       });
     });
});
