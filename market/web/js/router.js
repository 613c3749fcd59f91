// Hash routes of the signed-in screens. A route names the permission it needs (or none),
// the only role or the only mode ("local", "cloud") it is for, and loads its screen module
// on first use, so the till does not wait for the back office.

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
