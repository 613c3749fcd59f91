// Hash routes of the signed-in screens. A route names the permission it needs (a list when
// any one of them will do, nothing when everyone may) and loads its screen module on first
// use, so the till does not wait for the back office.

const CASH_READ = ['cash.manage', 'cash.close_day', 'reports.view'];

export const ROUTES = [
  {
    path: 'satis',
    title: 'Satış',
    perm: 'sale.make',
    nav: true,
    load: () => import('./till/till.js')
  },
  {path: 'urunler', title: 'Ürünler', nav: true, load: () => import('./back/products.js')},
  {path: 'cariler', title: 'Cariler', nav: true, load: () => import('./back/parties.js')},
  {path: 'kasa', title: 'Kasa', perm: CASH_READ, nav: true, load: () => import('./cash/kasa.js')},
  {path: 'ekstre', title: 'Cari ekstre', nav: true, load: () => import('./cash/ekstre.js')},
  {path: 'cek-senet', title: 'Çek / senet', nav: true, load: () => import('./cash/checks.js')},
  {
    path: 'kullanicilar',
    title: 'Kullanıcılar',
    perm: 'users.manage',
    nav: true,
    load: () => import('./back/users.js')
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
