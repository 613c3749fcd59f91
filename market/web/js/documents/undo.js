// Returning lines of a sale or purchase, and cancelling a document with a reason. The
// server decides what may be returned; its refusals are shown in its words.
import {h} from '../dom.js';
import {fmt_qty, parse_qty, qty_text} from '../format.js';
import {show_dialog} from '../ui/dialog.js';
import {error_line, field, run_guarded} from '../ui/form.js';
import {poster} from '../ui/retry_key.js';

import {choice, REFUND_METHODS} from './labels.js';

const send = poster();

function return_rows(doc) {
  return doc.lines.map((line) => {
    const input = h('input', {inputmode: 'decimal', 'aria-label': 'İade miktarı: ' + line.name});
    const row =
        h('tr', {}, h('td', {text: line.name}), h('td', {text: line.lot || ''}),
          h('td', {class: 'num', text: fmt_qty(line.qty) + ' ' + line.unit}),
          h('td', {class: 'qty-cell'}, input));
    return {line, input, row};
  });
}

// Resolves with the return document, or undefined.
export function ask_return(doc) {
  return show_dialog('İade: ' + doc.no, (close) => {
    const rows = return_rows(doc);
    const method = choice('İade yöntemi', REFUND_METHODS, doc.party_id ? 'cari' : 'nakit');
    const note = h('input', {'aria-label': 'Açıklama'});
    const message = error_line();
    const submit = h('button', {type: 'submit', class: 'primary'}, 'İadeyi kaydet');
    const form = h(
        'form', {class: 'stack', novalidate: true},
        h('table', {},
          h('thead', {},
            h('tr', {}, h('th', {text: 'Ürün'}), h('th', {text: 'Parti'}),
              h('th', {class: 'num', text: 'Belgede'}), h('th', {text: 'İade miktarı'}))),
          h('tbody', {}, rows.map((r) => r.row))),
        h('div', {class: 'grid'}, field('İade yöntemi', method), field('Açıklama', note)), message,
        h('div', {class: 'actions'},
          h('button', {type: 'button', onclick: () => close(undefined)}, 'Vazgeç'), submit));
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      const lines = [];
      for (const {line, input} of rows) {
        if (!input.value.trim()) continue;
        const qty = parse_qty(input.value);
        if (qty === null) {
          message.textContent = line.name + ': geçerli bir miktar girin (ör. 1,5).';
          return;
        }
        lines.push({line_id: line.id, qty: qty_text(qty)});
      }
      run_guarded(
          submit, message,
          async () => close(await send(
              `/api/docs/${encodeURIComponent(doc.id)}/return`,
              {lines, refund_method: method.value, note: note.value.trim()})));
    });
    return form;
  }, {wide: true});
}

// Resolves with the cancelled document, or undefined.
export function ask_cancel(doc) {
  return show_dialog('İptal: ' + doc.no, (close) => {
    const reason = h('textarea', {rows: '2', autofocus: true});
    const message = error_line();
    const submit = h('button', {type: 'submit', class: 'primary danger'}, 'Belgeyi iptal et');
    const form =
        h('form', {class: 'stack', novalidate: true},
          h('p', {text: 'Belgenin stok, cari ve kasa hareketleri geri alınır.'}),
          field('İptal sebebi', reason), message,
          h('div', {class: 'actions'},
            h('button', {type: 'button', onclick: () => close(undefined)}, 'Vazgeç'), submit));
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      run_guarded(
          submit, message,
          async () => close(await send(
              `/api/docs/${encodeURIComponent(doc.id)}/cancel`, {reason: reason.value})));
    });
    return form;
  });
}
