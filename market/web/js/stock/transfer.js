// Moving goods from one warehouse to another, lot by lot as scanned.
import {table_head} from '../documents/parts.js';
import {clear, h} from '../dom.js';
import {fmt_qty, parse_qty, qty_text} from '../format.js';
import {cell_input} from '../receiving/lines_table.js';
import {Receipt} from '../receiving/receipt.js';
import {notice} from '../ui/dialog.js';
import {error_line, field, run_guarded} from '../ui/form.js';
import {poster} from '../ui/retry_key.js';
import {scan_field} from '../ui/scan_field.js';
import {warehouse_select} from '../ui/warehouse_select.js';

const send = poster();

export async function transfer_tab(area) {
  const source = await warehouse_select('Kaynak depo');
  const target = await warehouse_select('Hedef depo');
  const other = source.warehouses.find((w) => w.id !== source.select.value);
  if (other) target.select.value = other.id;
  const lines = new Receipt();
  const body = h('tbody');
  const message = error_line();
  const render = () => clear(
      body,
      lines.lines.map(
          (line) =>
              h('tr', {}, h('td', {text: line.product.name}), h('td', {text: line.lot || '—'}),
                cell_input('Miktar', fmt_qty(line.qty).replace(/\./g, ''), (text) => {
                  const qty = parse_qty(text);
                  if (!qty) return false;
                  line.qty = qty;
                  return true;
                }, () => {}, {inputmode: 'decimal'}))));
  const scan = scan_field({
    on_found: (product, info) => {
      lines.add_scan(product, {...info, serial: null});
      render();
    }
  });
  const submit = h('button', {type: 'button', class: 'primary'}, 'Transferi kaydet');
  submit.addEventListener('click', () => {
    if (body.querySelector('input.invalid'))
      return void (message.textContent = 'İşaretli alanları düzeltin.');
    run_guarded(submit, message, async () => {
      await send('/api/stock/transfer', {
        from_id: source.select.value,
        to_id: target.select.value,
        lines: lines.lines.map(
            (l) => ({product_id: l.product.id, qty: qty_text(l.qty), lot: l.lot, skt: l.skt})),
      });
      notice(`Transfer kaydedildi: ${source.name(source.select.value)} → ${
          target.name(target.select.value)}`);
      lines.lines = [];
      render();
    });
  });
  clear(
      area,
      h('div', {class: 'grid'}, field('Kaynak depo', source.select),
        field('Hedef depo', target.select)),
      scan.element,
      h('table', {class: 'edit-lines'}, table_head([['Ürün'], ['Parti'], ['Miktar']]), body),
      message, h('div', {class: 'actions'}, submit));
  scan.input.focus();
}
