// Stock counts: the recent counts, starting one, and the count being entered.
import {get, post} from '../api.js';
import {show_load_failure} from '../back/editor.js';
import {COUNT_STATUSES} from '../documents/labels.js';
import {table} from '../documents/parts.js';
import {clear, h} from '../dom.js';
import {fmt_date} from '../format.js';
import {navigate} from '../router.js';
import {error_line, field, run_guarded} from '../ui/form.js';
import {warehouse_select} from '../ui/warehouse_select.js';

import {count_sheet} from './count_sheet.js';

async function counts_screen(root) {
  const [counts, warehouse] = await Promise.all([get('/api/stock/counts'), warehouse_select()]);
  const note = h('input', {});
  const message = error_line();
  const start = h('button', {type: 'button', class: 'primary'}, 'Sayımı başlat');
  start.addEventListener(
      'click', () => run_guarded(start, message, async () => {
                 const count = await post(
                     '/api/stock/counts',
                     {warehouse_id: warehouse.select.value || undefined, note: note.value.trim()});
                 navigate('sayim', count.id);
               }));
  clear(
      root,
      h('div', {class: 'stack'}, h('h1', {text: 'Sayım'}),
        h('fieldset', {}, h('legend', {text: 'Yeni sayım'}),
          h('div', {class: 'row'}, field('Depo', warehouse.select), field('Not', note), start),
          message),
        table(
            [['Başlangıç'], ['Depo'], ['Durum'], ['Kalem', true], ['Sayan'], ['Not']],
            counts.length ?
                counts.map(
                    (c) =>
                        h('tr', {class: 'clickable', onclick: () => navigate('sayim', c.id)},
                          h('td', {text: fmt_date(c.date)}),
                          h('td', {text: warehouse.name(c.warehouse_id)}),
                          h('td', {text: COUNT_STATUSES[c.status] || c.status}),
                          h('td', {class: 'num', text: String(c.line_count)}),
                          h('td', {text: c.user_name || ''}), h('td', {text: c.note || ''}))) :
                h('tr', {}, h('td', {colspan: '6', class: 'muted', text: 'Henüz sayım yok.'})))));
  performance.mark('counts-ready');
}

export function mount(root, [id]) {
  (id ? count_sheet(root, id) : counts_screen(root))
      .catch((error) => show_load_failure(root, error));
  return undefined;
}
