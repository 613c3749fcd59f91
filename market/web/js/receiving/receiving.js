// Goods receipt from a supplier by scanning: lot, expiry and cost per line, the supplier's
// paper, and what is paid to the supplier at once. Given a supplier order, its open lines
// are received against it.
import {get} from '../api.js';
import {show_load_failure} from '../back/editor.js';
import {choice} from '../documents/labels.js';
import {clear, h} from '../dom.js';
import {fmt_tl, parse_kurus} from '../format.js';
import {navigate} from '../router.js';
import {notice} from '../ui/dialog.js';
import {error_line, field, run_guarded} from '../ui/form.js';
import {party_field} from '../ui/party_field.js';
import {poster} from '../ui/retry_key.js';
import {scan_field} from '../ui/scan_field.js';
import {warehouse_select} from '../ui/warehouse_select.js';

import {lines_table} from './lines_table.js';
import {Receipt, ReceiptRefusal} from './receipt.js';

const INVOICE_KINDS = [
  ['fatura', 'Fatura'], ['e-fatura', 'E-fatura'], ['e-arsiv', 'E-arşiv'], ['fis', 'İrsaliye / fiş']
];
const PAY_METHODS = [['nakit', 'Nakit'], ['havale', 'Havale/EFT'], ['kart', 'Kredi kartı']];
const send = poster();

// The open rest of a supplier order, at the order's prices.
async function order_lines(receipt, order) {
  for (const line of order.lines) {
    if (!line.product_id || line.open <= 0) continue;
    const product = await get('/api/m/products/' + encodeURIComponent(line.product_id));
    receipt.add_product(product, line.open, line.price);
  }
}

async function receiving_screen(root, order_id) {
  const receipt = new Receipt();
  const order = order_id ? await get('/api/orders/' + encodeURIComponent(order_id)) : null;
  const warehouse = await warehouse_select();
  if (order) await order_lines(receipt, order);
  const supplier = party_field({
    kind: 'tedarikci',
    label: 'Tedarikçi',
    party: order && order.party_id ? {id: order.party_id, name: order.party_name} : null
  });
  const inputs = {
    supplier_doc_no: h('input', {}),
    invoice_kind: choice('Belge türü', INVOICE_KINDS),
    due_date: h('input', {type: 'date'}),
    note: h('input', {}),
  };
  const pay_method = choice('Ödeme yöntemi', PAY_METHODS);
  const pay_amount = h('input', {inputmode: 'decimal'});
  const total = h('strong', {'data-testid': 'receipt-total'});
  const message = error_line();
  const show_total = () => {
    total.textContent = fmt_tl(receipt.total());
  };
  const table = lines_table(receipt, show_total);
  const scan = scan_field({
    on_found: (product, info) => {
      try {
        receipt.add_scan(product, info);
      } catch (error) {
        if (!(error instanceof ReceiptRefusal)) throw error;
        return error.message;
      }
      table.render();
      show_total();
      return undefined;
    },
  });
  const submit = h('button', {type: 'button', class: 'primary'}, 'Mal kabulü kaydet');
  const screen = h(
      'div', {class: 'stack'},
      h('div', {class: 'row'},
        h('h1', {class: 'spacer', text: order ? `Mal kabul · sipariş ${order.no}` : 'Mal kabul'})),
      h('fieldset', {}, h('legend', {text: 'Tedarikçi ve belge'}),
        h('div', {class: 'grid'},
          h('div', {class: 'field'}, h('span', {text: 'Tedarikçi'}), supplier.element),
          field('Tedarikçi belge no', inputs.supplier_doc_no),
          field('Belge türü', inputs.invoice_kind), field('Vade tarihi', inputs.due_date),
          field('Depo', warehouse.select), field('Not', inputs.note))),
      scan.element, h('div', {class: 'basket'}, table.element),
      h('fieldset', {}, h('legend', {text: 'Tedarikçiye ödeme'}),
        h('div', {class: 'grid'}, field('Ödeme yöntemi', pay_method),
          field('Ödenen tutar (₺)', pay_amount, 'Boş: tamamı tedarikçinin hesabına yazılır.'),
          h('div', {class: 'field'}, h('span', {text: 'Toplam'}), total))),
      message, h('div', {class: 'actions'}, submit));
  submit.addEventListener('click', () => {
    const amount = parse_kurus(pay_amount.value);
    if (table.has_invalid() || amount === null || amount < 0) {
      message.textContent = 'İşaretli alanları düzeltin.';
      return;
    }
    const header = {
      party_id: (supplier.value() || {}).id,
      warehouse_id: warehouse.select.value || undefined,
      supplier_doc_no: inputs.supplier_doc_no.value.trim(),
      invoice_kind: inputs.invoice_kind.value,
      due_date: inputs.due_date.value || undefined,
      note: inputs.note.value.trim(),
      order_id: order ? order.id : undefined,
    };
    run_guarded(submit, message, async () => {
      const doc =
          await send('/api/purchases', receipt.request(header, {method: pay_method.value, amount}));
      notice('Mal kabul kaydedildi: ' + doc.no);
      navigate('belgeler', doc.id);
    });
  });
  clear(root, screen);
  show_total();
  scan.input.focus();
  performance.mark('receiving-ready');
}

export function mount(root, [order_id]) {
  receiving_screen(root, order_id).catch((error) => show_load_failure(root, error));
  return undefined;
}
