// The editable lines of a goods receipt: quantity, lot, expiry and unit cost per line.
import {clear, h} from '../dom.js';
import {fmt_qty, fmt_tl, kurus_input, parse_kurus, parse_qty} from '../format.js';

// Each input writes its value into the line when it reads; one that does not read is
// marked. `changed()` runs after every edit.
export function cell_input(label, value, read, changed, attributes = {}) {
  const input = h('input', {'aria-label': label, value, ...attributes});
  input.addEventListener('input', () => {
    const ok = read(input.value);
    input.classList.toggle('invalid', !ok);
    changed();
  });
  return h('td', {}, input);
}

// The cell with the button that takes a line away.
export function remove_cell(remove) {
  return h(
      'td', {},
      h('button', {type: 'button', class: 'link', 'aria-label': 'Satırı sil', onclick: remove},
        '×'));
}

export function lines_table(receipt, changed) {
  const body = h('tbody');
  const row = (line) => {
    const total = h('td', {class: 'num line-total', text: fmt_tl(receipt.line_total(line))});
    const edited = () => {
      total.textContent = fmt_tl(receipt.line_total(line));
      changed();
    };
    return h(
        'tr', {},
        h('td', {class: 'name'}, line.product.name,
          h('small', {text: line.serials.length ? line.serials.length + ' karekod' : ''})),
        cell_input(
            'Miktar', fmt_qty(line.qty).replace(/\./g, ''),
            (text) => {
              const qty = parse_qty(text);
              if (!qty) return false;
              line.qty = qty;
              return true;
            },
            edited, {inputmode: 'decimal'}),
        cell_input(
            'Parti', line.lot,
            (text) => {
              line.lot = text.trim();
              return true;
            },
            edited),
        cell_input(
            'SKT', line.skt,
            (text) => {
              line.skt = text;
              return true;
            },
            edited, {type: 'date'}),
        cell_input('Birim maliyet', line.price ? kurus_input(line.price) : '', (text) => {
          const price = parse_kurus(text);
          if (price === null || price < 0) return false;
          line.price = price;
          return true;
        }, edited, {inputmode: 'decimal'}), total, remove_cell(() => {
          receipt.remove(line);
          render();
          changed();
        }));
  };
  const render = () => clear(
      body,
      receipt.lines.length ?
          receipt.lines.map(row) :
          h('tr', {},
            h('td', {colspan: '7', class: 'empty muted', text: 'Ürün okutarak satır ekleyin.'})));
  render();
  const element =
      h('table', {class: 'edit-lines'},
        h('thead', {},
          h('tr', {}, h('th', {text: 'Ürün'}), h('th', {text: 'Miktar'}), h('th', {text: 'Parti'}),
            h('th', {text: 'SKT'}), h('th', {text: 'Birim maliyet (₺, KDV dahil)'}),
            h('th', {class: 'num', text: 'Tutar'}), h('th', {}))),
        body);
  return {element, render, has_invalid: () => Boolean(body.querySelector('input.invalid'))};
}
