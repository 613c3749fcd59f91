// The cash desk: accounts and their movements, collections and payments, income and
// expense vouchers, transfers and the day closing, each offered by permission.
import {can} from '../session.js';

import {tabbed_screen} from './layout.js';

const VIEWS = [
  {key: 'hesaplar', label: 'Hesaplar', load: () => import('./accounts.js')},
  {
    key: 'tahsilat',
    label: 'Tahsilat / ödeme',
    perm: 'cash.manage',
    load: () => import('./collect.js')
  },
  {
    key: 'gelir-gider',
    label: 'Gelir / gider',
    perm: 'cash.manage',
    load: () => import('./expense.js')
  },
  {key: 'virman', label: 'Virman', perm: 'cash.manage', load: () => import('./transfer.js')},
  {key: 'gun-sonu', label: 'Gün sonu', load: () => import('./day.js')},
];

export function mount(root, [key, ...rest]) {
  const views = VIEWS.filter((view) => !view.perm || can(view.perm));
  tabbed_screen(root, {title: 'Kasa', route: 'kasa', views, key, rest});
}
