// Hash routes of the signed-in screens. A route names the permission it needs (a list when
// any one of them will do, nothing when everyone may), the only role or the only mode
// ("local", "cloud") it is for, the group of the top bar's menu it is offered in, and loads
// its screen module on first use, so the till does not wait for the back office.

const CASH_READ = ['cash.manage', 'cash.close_day', 'reports.view'];

// The groups of the top bar's menu, in the order shown; within a group screens keep the
// order of the routes.
export const MENU = ['Başlangıç', 'Satış', 'Stok', 'Hesaplar', 'Raporlar', 'Yönetim'];

export const ROUTES = [
  // First, so that the operator starts at the organisations.
  {
    path: 'firmalar',
    title: 'Firmalar',
    role: 'superadmin',
    mode: 'cloud',
    menu: 'Yönetim',
    load: () => import('./cloud/orgs.js')
  },
  {
    path: 'baslangic',
    title: 'Başlangıç',
    menu: 'Başlangıç',
    load: () => import('./dashboard/dashboard.js')
  },
  {
    path: 'satis',
    title: 'Satış',
    perm: 'sale.make',
    menu: 'Satış',
    load: () => import('./till/till.js')
  },
  {path: 'urunler', title: 'Ürünler', menu: 'Stok', load: () => import('./back/products.js')},
  {path: 'cariler', title: 'Cariler', menu: 'Hesaplar', load: () => import('./back/parties.js')},
  {
    path: 'belgeler',
    title: 'Belgeler',
    menu: 'Satış',
    load: () => import('./documents/documents.js')
  },
  {
    path: 'mal-kabul',
    title: 'Mal kabul',
    perm: 'purchase.make',
    menu: 'Stok',
    load: () => import('./receiving/receiving.js')
  },
  {
    path: 'siparisler',
    title: 'Siparişler',
    perm: 'sale.make',
    menu: 'Satış',
    load: () => import('./orders/orders.js')
  },
  {
    path: 'stok',
    title: 'Stok',
    perm: 'stock.manage',
    menu: 'Stok',
    load: () => import('./stock/stock.js')
  },
  {
    path: 'sayim',
    title: 'Sayım',
    perm: 'stock.manage',
    menu: 'Stok',
    load: () => import('./stock/counts.js')
  },
  {
    path: 'kasa',
    title: 'Kasa',
    perm: CASH_READ,
    menu: 'Hesaplar',
    load: () => import('./cash/kasa.js')
  },
  {path: 'ekstre', title: 'Cari ekstre', menu: 'Hesaplar', load: () => import('./cash/ekstre.js')},
  {
    path: 'cek-senet',
    title: 'Çek / senet',
    menu: 'Hesaplar',
    load: () => import('./cash/checks.js')
  },
  {
    path: 'ayarlar',
    title: 'Ayarlar',
    perm: 'settings.manage',
    menu: 'Yönetim',
    load: () => import('./settings/settings.js')
  },
  {
    path: 'raporlar',
    title: 'Raporlar',
    perm: 'reports.view',
    menu: 'Raporlar',
    load: () => import('./reports/reports.js')
  },
  {
    path: 'kullanicilar',
    title: 'Kullanıcılar',
    perm: 'users.manage',
    menu: 'Yönetim',
    load: () => import('./back/users.js')
  },
  {
    path: 'subeler',
    title: 'Şubeler',
    perm: 'device.manage',
    mode: 'cloud',
    menu: 'Yönetim',
    load: () => import('./cloud/branches.js')
  },
  {
    path: 'bulut',
    title: 'Bulut',
    perm: 'device.manage',
    mode: 'local',
    menu: 'Yönetim',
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
