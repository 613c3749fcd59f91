// A product chosen by scanning or by name, shown with its stock and lots; a GS1 code's lot
// and expiry come with it.
import {clear, h} from '../dom.js';
import {fmt_date, fmt_qty} from '../format.js';
import {scan_field} from '../ui/scan_field.js';

export function product_choice({label = 'Ürün', on_change = () => {}}) {
  let chosen = null;
  const shown = h('p', {class: 'muted', 'data-testid': 'chosen-product', text: 'Ürün seçilmedi.'});
  const show = () => {
    if (!chosen) return clear(shown, 'Ürün seçilmedi.');
    const {product} = chosen;
    const lots = (product.lots || [])
                     .filter((l) => l.lot)
                     .map((l) => `${l.lot} (${fmt_date(l.skt) || 'SKT yok'}): ${fmt_qty(l.qty)}`);
    return clear(
        shown, h('strong', {text: product.name}),
        product.stock !== undefined ? ` · stok ${fmt_qty(product.stock)} ${product.unit}` : '',
        lots.length ? ' · partiler ' + lots.join(', ') : '');
  };
  const scan = scan_field({
    label,
    on_found: (product, info) => {
      chosen = {
        product,
        lot: info.is_gs1 ? info.lot || '' : '',
        skt: info.is_gs1 ? info.skt || '' : ''
      };
      show();
      on_change(chosen);
    },
  });
  return {
    element: h('div', {class: 'stack'}, scan.element, shown),
    value: () => chosen,
    focus: () => scan.input.focus(),
    clear: () => {
      chosen = null;
      show();
    },
  };
}
