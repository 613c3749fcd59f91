// Stock: its movements, single-product movements (opening stock, corrections, wastage and
// destruction) and transfers between warehouses, one tab each.
import {show_load_failure} from '../back/editor.js';
import {clear, h} from '../dom.js';
import {navigate} from '../router.js';

import {adjust_tab} from './adjust.js';
import {moves_tab} from './moves.js';
import {transfer_tab} from './transfer.js';

const TABS = [
  ['hareketler', 'Hareketler', moves_tab], ['giris', 'Giriş / düzeltme / fire', adjust_tab],
  ['transfer', 'Depolar arası transfer', transfer_tab]
];

export function mount(root, [tab = 'hareketler']) {
  const current = TABS.find(([key]) => key === tab) || TABS[0];
  const area = h('div', {class: 'stack'});
  clear(
      root,
      h('div', {class: 'row'}, h('h1', {class: 'spacer', text: 'Stok'}),
        h('div', {class: 'tabs'},
          TABS.map(
              ([key, label]) =>
                  h('button', {
                    type: 'button',
                    class: key === current[0] ? 'active' : '',
                    onclick: () => navigate('stok', key)
                  },
                    label)))),
      area);
  current[2](area).catch((error) => show_load_failure(area, error));
  return undefined;
}
