// Party accounts: the printable statement with late interest, and the instalments.
import {tabbed_screen} from './layout.js';

const VIEWS = [
  {key: 'ekstre', label: 'Ekstre', load: () => import('./statement.js')},
  {key: 'taksitler', label: 'Taksitler', load: () => import('./installments.js')},
];

export function mount(root, [key]) {
  tabbed_screen(root, {title: 'Cari ekstre', route: 'ekstre', views: VIEWS, key});
}
