// The cloud's web panel: the operator creates an organisation and acts on it through the
// organisation chosen in the top bar; its owner adds a branch, issues a pairing code for a
// shop computer and moves between the branches' documents with the branch choice.
import assert from 'node:assert/strict';
import {after, before, describe, it} from 'node:test';

import {close_checked, TestBrowser} from './support/browser.mjs';
import {FIRM, sign_in_by_password} from './support/cloud_flows.mjs';
import {cloud_unavailable, OPERATOR, password_token, start_cloud_server} from './support/cloud_server.mjs';
import {assert_drawn} from './support/drawn.mjs';
import {open_screen, see_alert} from './support/flows.mjs';
import {create_product, needs, saved} from './support/shop_api.mjs';

const ORGS = [['GET', '/api/admin/orgs'], ['POST', '/api/admin/orgs']];
const BRANCHES = [['GET', '/api/org/branches'], ['POST', '/api/org/branches']];
const DEVICES = [['POST', '/api/org/devices'], ['POST', '/api/org/devices/x/revoke']];
const DOCUMENTS = [['POST', '/api/purchases'], ['GET', '/api/docs'], ['POST', '/api/m/products']];

describe('the cloud panel', {skip: cloud_unavailable()}, () => {
  let server;
  let browser;
  let page;
  before(async () => {
    server = await start_cloud_server();
    browser = await TestBrowser.open(server, {width: 1280, height: 760});
    page = browser.page;
  });
  after(async () => {
    try {
      await close_checked(browser);
    } finally {
      await server.stop();
    }
  });

  it('lets the operator create an organisation, edit it and act on it once it is chosen in the top bar',
     async (t) => {
       if (!(await needs(t, server, ORGS, BRANCHES))) return;
       await sign_in_by_password(page, server, OPERATOR.email, OPERATOR.password);
       await page.getByRole('heading', {name: 'Firmalar'}).waitFor();

       await page.getByRole('button', {name: 'Yeni firma'}).click();
       await page.getByLabel('Firma adı').fill(FIRM.name);
       await page.getByLabel('İlk şubenin adı').fill(FIRM.branch);
       await page.getByLabel('Sahibin adı').fill(FIRM.owner);
       await page.getByLabel('Sahibin e-postası').fill(FIRM.email);
       await page.getByRole('button', {name: 'Kaydet'}).click();
       await see_alert(page, 'Firma adı, sahibin e-postası ve şifresi zorunlu');
       await page.getByLabel('Sahibin şifresi').fill(FIRM.password);
       await page.getByRole('button', {name: 'Kaydet'}).click();
       const row = page.getByRole('row').filter({hasText: FIRM.name});
       await row.waitFor();
       assert.deepEqual((await row.locator('td').allInnerTexts()).slice(2), ['1', '0', '—', '0']);
       assert_drawn(await browser.screenshot('bulut-firmalar'));

       await row.click();
       await page.getByLabel('Vergi no').fill('1234567890');
       await page.getByRole('button', {name: 'Kaydet'}).click();
       await page.getByRole('heading', {name: 'Firmalar'}).waitFor();
       const operator = await password_token(server, OPERATOR.email, OPERATOR.password);
       const [firm] = (await server.call('GET', '/api/admin/orgs', undefined, operator)).body;
       assert.equal(firm.tax_no, '1234567890');

       // Without a chosen organisation the owner's screens are refused in the server's words.
       await open_screen(page, 'Şubeler');
       await see_alert(page, 'Firma seçin');
       await page.getByLabel('Firma').selectOption({label: FIRM.name});
       await page.getByRole('heading', {name: FIRM.branch}).waitFor();
       await page.getByRole('button', {name: 'Çıkış'}).click();
     });

  it('lets the owner add a branch, issue a pairing code shown with its expiry, revoke it and switch branches',
     async (t) => {
       if (!(await needs(t, server, ORGS, BRANCHES, DEVICES, DOCUMENTS))) return;
       const owner = await password_token(server, FIRM.email, FIRM.password);
       const product = await create_product(server, owner, {name: 'Çay 1 kg', sale_price: 25000});
       const purchase = await saved(
           server, owner, '/api/purchases',
           {lines: [{product_id: product.id, qty: 4, price: 18000}]});

       await sign_in_by_password(page, server, FIRM.email, FIRM.password);
       await open_screen(page, 'Şubeler');
       await page.getByRole('heading', {name: FIRM.branch}).waitFor();
       assert.equal(
           await page.getByLabel('Şube', {exact: true}).count(), 0, 'one branch, no choice');
       await page.getByRole('button', {name: 'Yeni şube'}).click();
       await page.getByLabel('Şube adı').fill('Kadıköy');
       await page.getByLabel('Şehir').fill('İstanbul');
       await page.getByRole('button', {name: 'Şubeyi ekle'}).click();
       const kadikoy = page.getByRole('region', {name: 'Kadıköy'});
       await kadikoy.waitFor();
       await page.getByLabel('Şube', {exact: true}).waitFor();

       await kadikoy.getByRole('button', {name: 'Eşleştirme kodu al'}).click();
       const code = await page.getByTestId('pair-code').innerText();
       assert.match(code, /^[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}$/);
       assert.match(
           await page.getByTestId('pair-expires').innerText(),
           /^30 dakika geçerli; son kullanma: \d{2}\.\d{2}\.\d{4} \d{2}:\d{2}\./);
       assert_drawn(await browser.screenshot('bulut-eslestirme-kodu'));
       await page.getByRole('button', {name: 'Tamam'}).click();
       const waiting = kadikoy.getByRole('row').filter({hasText: 'Dükkan bilgisayarı'});
       await waiting.filter({hasText: 'Kod bekliyor'}).waitFor();
       assert_drawn(await browser.screenshot('bulut-subeler'));
       await waiting.getByRole('button', {name: 'Yetkiyi kaldır'}).click();
       await page.getByRole('dialog').getByRole('button', {name: 'Yetkiyi kaldır'}).click();
       await kadikoy.getByText('Bu şubede eşleştirilmiş bilgisayar yok.').waitFor();
       const paired = await server.call('POST', '/api/devices/pair', {code}, '');
       assert.equal(paired.status, 400, 'a revoked device\'s code pairs nothing');

       const branch_choice = page.getByLabel('Şube', {exact: true});
       await open_screen(page, 'Belgeler');
       const purchase_row = page.getByRole('row').filter({hasText: purchase.no});
       await purchase_row.waitFor();
       await branch_choice.selectOption({label: 'Kadıköy'});
       await page.getByRole('cell', {name: 'Kayıt yok.'}).waitFor();
       assert_drawn(await browser.screenshot('bulut-sube-secimi'));
       await branch_choice.selectOption({label: FIRM.branch});
       await purchase_row.waitFor();
     });
});
