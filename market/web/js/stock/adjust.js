// One product's movement: opening stock, a correction, wastage or destruction.
import {choice} from '../documents/labels.js';
import {clear, h} from '../dom.js';
import {fmt_qty, parse_kurus, parse_qty, qty_text} from '../format.js';
import {can} from '../session.js';
import {notice} from '../ui/dialog.js';
import {error_line, field, run_guarded} from '../ui/form.js';
import {poster} from '../ui/retry_key.js';
import {warehouse_select} from '../ui/warehouse_select.js';

import {product_choice} from './product_choice.js';

const KINDS =
    [['acilis', 'Açılış stoğu'], ['duzeltme', 'Düzeltme'], ['fire', 'Fire'], ['imha', 'İmha']];
const send = poster();

// A quantity as typed, with the sign a correction may carry.
function signed_qty(text) {
  const trimmed = text.trim();
  const qty = parse_qty(trimmed.replace(/^-/, ''));
  return qty === null ? null : trimmed.startsWith('-') ? -qty : qty;
}

export async function adjust_tab(area) {
  const warehouse = await warehouse_select();
  const kind = choice('Hareket türü', KINDS);
  const inputs = {
    qty: h('input', {inputmode: 'decimal'}),
    unit_cost: h('input', {inputmode: 'decimal'}),
    lot: h('input', {}),
    skt: h('input', {type: 'date'}),
    note: h('input', {}),
  };
  const product = product_choice({
    on_change: ({lot, skt}) => {
      if (lot) inputs.lot.value = lot;
      if (skt) inputs.skt.value = skt;
      inputs.qty.focus();
    }
  });
  const message = error_line();
  const submit = h('button', {type: 'button', class: 'primary'}, 'Hareketi kaydet');
  submit.addEventListener('click', () => {
    const chosen = product.value();
    const qty = signed_qty(inputs.qty.value);
    const cost = parse_kurus(inputs.unit_cost.value);
    if (!chosen) return void (message.textContent = 'Önce ürünü okutun veya seçin.');
    if (qty === null || cost === null)
      return void (message.textContent = 'İşaretli alanları düzeltin.');
    run_guarded(submit, message, async () => {
      const reply = await send('/api/stock/adjust', {
        product_id: chosen.product.id,
        warehouse_id: warehouse.select.value || undefined,
        kind: kind.value,
        qty: qty_text(qty),
        unit_cost: cost,
        lot: inputs.lot.value,
        skt: inputs.skt.value,
        note: inputs.note.value,
      });
      notice(`${chosen.product.name}: stok ${fmt_qty(reply.stock)} ${chosen.product.unit}`);
      for (const input of Object.values(inputs)) input.value = '';
      product.clear();
      product.focus();
    });
  });
  clear(
      area, product.element,
      h('div', {class: 'grid'}, field('Hareket türü', kind), field('Depo', warehouse.select),
        field('Miktar', inputs.qty, 'Düzeltmede eksi stok azaltır.'),
        can('price.view_cost') ? field('Birim maliyet (₺)', inputs.unit_cost) : null,
        field('Parti', inputs.lot), field('SKT', inputs.skt),
        field('Açıklama', inputs.note, 'Fire ve imhada zorunlu.')),
      message, h('div', {class: 'actions'}, submit));
  product.focus();
}
