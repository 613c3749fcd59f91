// Steps on the cloud's web panel and the cloud's API shared by the cloud stories.
import {saved} from './shop_api.mjs';

export const FIRM = {
  name: 'Deniz Market',
  branch: 'Merkez',
  owner: 'Deniz Kaya',
  email: 'deniz@denizmarket.test',
  password: 'Deniz2468kaya'
};

export async function sign_in_by_password(page, server, email, password) {
  await page.goto(server.url);
  await page.getByLabel('E-posta').fill(email);
  await page.getByLabel('Şifre').fill(password);
  await page.getByRole('button', {name: 'Giriş'}).click();
  await page.getByRole('button', {name: 'Çıkış'}).waitFor();
}

// The organisation made by the operator through the API: {org_id, branch_id, owner_id}.
export function create_firm(server, operator_token, firm = FIRM) {
  return saved(server, operator_token, '/api/admin/orgs', {
    name: firm.name,
    branch_name: firm.branch,
    owner_name: firm.owner,
    owner_email: firm.email,
    owner_password: firm.password,
  });
}
