// The form of a quote or order: the party, dates, note and the lines scanned or picked, with
// quantity, price and discount each.
import {doc_type_label} from '../documents/labels.js';
import {table_head} from '../documents/parts.js';
import {clear, h} from '../dom.js';
import {fmt_pct, fmt_qty, fmt_tl, kurus_input, parse_kurus, parse_pct, parse_qty, qty_text} from '../format.js';
import {calc_line} from '../money.js';
import {cell_input, remove_cell} from '../receiving/lines_table.js';
import {navigate} from '../router.js';
import {notice} from '../ui/dialog.js';
import {error_line, field, run_guarded} from '../ui/form.js';
import {party_field} from '../ui/party_field.js';
import {poster} from '../ui/retry_key.js';
import {scan_field} from '../ui/scan_field.js';

import {ORDER_KINDS} from './kinds.js';

const send = poster();

function line_total(line) {
  return calc_line(line.price, line.qty, line.discount_pct, line.product.kdv_rate).total;
}

// Lines of a stored order carry their product's name only; the form needs the VAT rate.
function stored_lines(order) {
  return (order ? order.lines : [])
      .map((l) => ({
             product: {id: l.product_id, name: l.name, kdv_rate: l.kdv_rate},
             qty: l.qty,
             price: l.price,
             discount_pct: l.discount_pct || 0,
           }));
}

export async function order_editor(root, type, order) {
  const kind = ORDER_KINDS[type];
  let lines = stored_lines(order);
  const party = party_field({
    kind: kind.party_kind,
    label: 'Cari',
    party: order && order.party_id ? {id: order.party_id, name: order.party_name} : null
  });
  const inputs = {
    party_name: h('input', {value: order && !order.party_id ? order.party_name : ''}),
    valid_until: h('input', {type: 'date', value: (order && order.valid_until) || ''}),
    due_date: h('input', {type: 'date', value: (order && order.due_date) || ''}),
    note: h('input', {value: (order && order.note) || ''}),
  };
  const body = h('tbody');
  const total = h('strong', {'data-testid': 'order-total'});
  const show_total = () => {
    total.textContent = fmt_tl(lines.reduce((sum, l) => sum + line_total(l), 0));
  };
  const numeric = (label, value, read) =>
      cell_input(label, value, read, render_totals, {inputmode: 'decimal'});
  function render_totals() {
    for (const [i, row] of [...body.children].entries()) {
      if (lines[i]) row.querySelector('.line-total').textContent = fmt_tl(line_total(lines[i]));
    }
    show_total();
  }
  // Each reader stores what its text means in the line and says whether the text read.
  const readers = (line) => ({
    qty: (text) => {
      const qty = parse_qty(text);
      if (qty) line.qty = qty;
      return Boolean(qty);
    },
    price: (text) => {
      const price = parse_kurus(text);
      if (price !== null && price >= 0) line.price = price;
      return price !== null && price >= 0;
    },
    discount: (text) => {
      const pct = parse_pct(text);
      if (pct !== null) line.discount_pct = pct;
      return pct !== null;
    },
  });
  const row = (line) => {
    const read = readers(line);
    return h(
        'tr', {}, h('td', {text: line.product.name}),
        numeric('Miktar', fmt_qty(line.qty).replace(/\./g, ''), read.qty),
        numeric('Birim fiyat', kurus_input(line.price), read.price),
        numeric('İndirim (%)', line.discount_pct ? fmt_pct(line.discount_pct) : '', read.discount),
        h('td', {class: 'num line-total', text: fmt_tl(line_total(line))}), remove_cell(() => {
          lines = lines.filter((l) => l !== line);
          render();
        }));
  };
  const render = () => {
    clear(body, lines.map(row));
    show_total();
  };
  const scan = scan_field({
    on_found: (product) => {
      const same = lines.find((l) => l.product.id === product.id);
      if (same)
        same.qty += 1000;
      else
        lines.push({
          product,
          qty: 1000,
          price: (type === 'tsiparis' ? product.buy_price : product.sale_price) || 0,
          discount_pct: 0
        });
      render();
    },
  });
  const message = error_line();
  const submit = h('button', {type: 'button', class: 'primary'}, 'Kaydet');
  submit.addEventListener('click', () => {
    if (body.querySelector('input.invalid'))
      return void (message.textContent = 'İşaretli alanları düzeltin.');
    run_guarded(submit, message, async () => {
      const saved = await send('/api/orders', {
        doc_type: type,
        id: order ? order.id : undefined,
        party_id: (party.value() || {}).id,
        party_name: inputs.party_name.value.trim() || undefined,
        valid_until: inputs.valid_until.value || undefined,
        due_date: inputs.due_date.value || undefined,
        note: inputs.note.value.trim(),
        lines: lines.map((l) => ({
                           product_id: l.product.id,
                           qty: qty_text(l.qty),
                           price: l.price,
                           discount_pct: l.discount_pct
                         })),
      });
      notice(`${doc_type_label(type)} kaydedildi: ${saved.no}`);
      navigate('siparisler', type, saved.id);
    });
  });
  render();
  clear(
      root,
      h('div', {class: 'stack'},
        h('div', {class: 'row'}, h('h1', {
            class: 'spacer',
            text: order ? `${doc_type_label(type)} ${order.no}` : kind.new_label
          }),
          h('button', {type: 'button', onclick: () => navigate('siparisler', type)}, '← Liste')),
        h('fieldset', {}, h('legend', {text: 'Cari ve tarihler'}),
          h('div', {class: 'grid'},
            h('div', {class: 'field'}, h('span', {text: 'Cari'}), party.element),
            type === 'teklif' ? field('Cari adı (kayıtlı değilse)', inputs.party_name) : null,
            type === 'teklif' ? field('Geçerlilik tarihi', inputs.valid_until) : null,
            field('Vade / teslim tarihi', inputs.due_date), field('Not', inputs.note))),
        scan.element,
        h('table', {class: 'edit-lines'},
          table_head(
              [['Ürün'], ['Miktar'], ['Birim fiyat (₺)'], ['İndirim (%)'], ['Tutar', true], ['']]),
          body),
        h('p', {}, 'Toplam: ', total), message, h('div', {class: 'actions'}, submit)));
  scan.input.focus();
}
