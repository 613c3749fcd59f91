// One count: products scanned in, the running list of counted, expected and difference
// quantities the server works out after each scan, and applying it.
import {get, post} from '../api.js';
import {COUNT_STATUSES} from '../documents/labels.js';
import {table_head} from '../documents/parts.js';
import {clear, h} from '../dom.js';
import {fmt_date, fmt_qty, parse_qty} from '../format.js';
import {navigate} from '../router.js';
import {confirm_action, notice, prompt_value} from '../ui/dialog.js';
import {error_line, run_guarded} from '../ui/form.js';
import {poster} from '../ui/retry_key.js';
import {scan_field} from '../ui/scan_field.js';

import {CountLines} from './count_lines.js';

const send = poster();

function diff_cell(row) {
  const kind = row.diff < 0 ? 'bad' : row.diff > 0 ? 'warn' : 'good';
  return h('td', {class: 'num ' + kind, text: (row.diff > 0 ? '+' : '') + fmt_qty(row.diff)});
}

export async function count_sheet(root, id) {
  const path = '/api/stock/counts/' + encodeURIComponent(id);
  let detail = await get(path);
  const lines = new CountLines(detail.rows);
  const body = h('tbody');
  const summary = h('p', {class: 'muted', 'data-testid': 'count-summary'});
  const message = error_line();
  const open = () => detail.status === 'acik';

  const render = () => {
    clear(
        body,
        detail.rows.map(
            (row) =>
                h('tr', {class: open() ? 'clickable' : '', onclick: () => edit(row)},
                  h('td', {text: row.name}), h('td', {text: row.lot || '—'}),
                  h('td', {class: 'num', text: fmt_qty(row.counted) + ' ' + row.unit}),
                  h('td', {class: 'num', text: fmt_qty(row.expected)}), diff_cell(row),
                  h('td', {},
                    open() ? h('button', {
                      type: 'button',
                      class: 'link',
                      'aria-label': 'Satırı sil',
                      onclick: (event) => {
                        event.stopPropagation();
                        lines.remove(row.product_id, row.lot);
                        save();
                      }
                    },
                               '×') :
                             null))));
    const differing = detail.rows.filter((r) => r.diff !== 0).length;
    summary.textContent = `${detail.rows.length} kalem sayıldı, ${differing} kalemde fark var.`;
  };
  const save = async () => {
    try {
      detail = await post(path, lines.request());
    } catch (error) {
      if (error.name !== 'ApiError') throw error;
      message.textContent = error.detail;
      return;
    }
    render();
  };
  async function edit(row) {
    if (!open()) return;
    const counted = await prompt_value('Sayılan: ' + row.name, {
      label: 'Sayılan miktar (' + row.unit + ')',
      value: fmt_qty(row.counted).replace(/\./g, ''),
      check: (text) => {
        const qty = parse_qty(text);
        return qty === null ? 'Geçerli bir miktar girin (ör. 1,5).' : qty;
      },
    });
    if (counted === undefined) return;
    lines.set(row.product_id, row.lot, counted);
    await save();
  }

  const scan = scan_field({
    on_found: async (product, info) => {
      const lot = info.is_gs1 ? info.lot || '' : '';
      const qty = info.scale && info.scale.qty ? info.scale.qty : 1000;
      const refusal = lines.add(product, lot, qty);
      if (refusal) return refusal;
      await save();
      return undefined;
    },
  });
  const zero_missing = h('input', {type: 'checkbox'});
  const apply = h('button', {type: 'button', class: 'primary'}, 'Sayımı uygula');
  apply.addEventListener('click', async () => {
    const sure = await confirm_action(
        'Sayımı uygula', 'Farklar stok hareketi olarak yazılır; sayım bundan sonra değiştirilemez.',
        'Uygula');
    if (!sure) return;
    await run_guarded(apply, message, async () => {
      detail = await send(path + '/apply', {zero_missing: zero_missing.checked});
      notice('Sayım uygulandı.');
      count_sheet(root, id);
    });
  });
  render();
  clear(
      root,
      h('div', {class: 'stack'},
        h('div', {class: 'row'},
          h('h1', {class: 'spacer', text: 'Sayım · ' + fmt_date(detail.date)}),
          h('span', {class: 'badge', text: COUNT_STATUSES[detail.status] || detail.status}),
          h('button', {type: 'button', onclick: () => navigate('sayim')}, '← Sayımlar')),
        open() ? scan.element : null, message,
        h('table', {class: 'count-rows'},
          table_head(
              [['Ürün'], ['Parti'], ['Sayılan', true], ['Beklenen', true], ['Fark', true], ['']]),
          body),
        summary,
        open() ? h('div', {class: 'actions'},
                   h('label', {class: 'field check'}, zero_missing,
                     h('span', {text: 'Sayılmayan ürünlerin stoğunu sıfırla'})),
                   apply) :
                 null));
  if (open()) scan.input.focus();
}
