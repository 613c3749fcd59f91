// Hash routes of the signed-in screens. A route names the permission it needs (a list when
// any one of them will do, nothing when everyone may), the only role or the only mode
// ("local", "cloud") it is for, and loads its screen module on first use, so the till does not
// wait for the back office.

const CASH_READ = ['cash.manage', 'cash.close_day', 'reports.view'];

export const ROUTES = [
  // First, so that the operator starts at the organisations.
  {
    path: 'firmalar',
    title: 'Firmalar',
    role: 'superadmin',
    mode: 'cloud',
    nav: true,
    load: () => import('./cloud/orgs.js')
  },
  {
    path: 'baslangic',
    title: 'Başlangıç',
    nav: true,
    load: () => import('./dashboard/dashboard.js')
  },
  {
    path: 'satis',
    title: 'Satış',
    perm: 'sale.make',
    nav: true,
    load: () => import('./till/till.js')
  },
  {path: 'urunler', title: 'Ürünler', nav: true, load: () => import('./back/products.js')},
  {path: 'cariler', title: 'Cariler', nav: true, load: () => import('./back/parties.js')},
  {path: 'belgeler', title: 'Belgeler', nav: true, load: () => import('./documents/documents.js')},
  {
    path: 'mal-kabul',
    title: 'Mal kabul',
    perm: 'purchase.make',
    nav: true,
    load: () => import('./receiving/receiving.js')
  },
  {
    path: 'siparisler',
    title: 'Siparişler',
    perm: 'sale.make',
    nav: true,
    load: () => import('./orders/orders.js')
  },
  {
    path: 'stok',
    title: 'Stok',
    perm: 'stock.manage',
    nav: true,
    load: () => import('./stock/stock.js')
  },
  {
    path: 'sayim',
    title: 'Sayım',
    perm: 'stock.manage',
    nav: true,
    load: () => import('./stock/counts.js')
  },
  {path: 'kasa', title: 'Kasa', perm: CASH_READ, nav: true, load: () => import('./cash/kasa.js')},
  {path: 'ekstre', title: 'Cari ekstre', nav: true, load: () => import('./cash/ekstre.js')},
  {path: 'cek-senet', title: 'Çek / senet', nav: true, load: () => import('./cash/checks.js')},
  {
    path: 'ayarlar',
    title: 'Ayarlar',
    perm: 'settings.manage',
    nav: true,
    load: () => import('./settings/settings.js')
  },
  {
    path: 'raporlar',
    title: 'Raporlar',
    perm: 'reports.view',
    nav: true,
    load: () => import('./reports/reports.js')
  },
  {
    path: 'kullanicilar',
    title: 'Kullanıcılar',
    perm: 'users.manage',
    nav: true,
    load: () => import('./back/users.js')
  },
  {
    path: 'subeler',
    title: 'Şubeler',
    perm: 'device.manage',
    mode: 'cloud',
    nav: true,
    load: () => import('./cloud/branches.js')
  },
  {
    path: 'bulut',
    title: 'Bulut',
    perm: 'device.manage',
    mode: 'local',
    nav: true,
    load: () => import('./local/pairing.js')
  },
];

// "#/urunler/abc" → {route, rest: ["abc"]}; an unknown or empty hash gives no route.
export function parse_hash(hash) {
  const parts = hash.replace(/^#\/?/, '').split('/').filter(Boolean).map(decodeURIComponent);
  const route = ROUTES.find((r) => r.path === parts[0]);
  return route ? {route, rest: parts.slice(1)} : null;
}

export function navigate(...parts) {
  const hash = '#/' + parts.map(encodeURIComponent).join('/');
  if (location.hash === hash)
    window.dispatchEvent(new HashChangeEvent('hashchange'));
  else
    location.hash = hash;
}
