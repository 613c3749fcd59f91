// The basket of the till as plain data: what was scanned, the quantities, prices and
// discounts the cashier set, the customer, and the requests built from them. No screen
// and no server here, so the rules can be checked on their own.
import {qty_text} from '../format.js';
import {basket_totals, calc_line} from '../money.js';

export class BasketRefusal extends Error {}

let next_key = 1;

export class Basket {
  constructor() {
    this.lines = [];
    this.party = null;
  }

  // The list price the sale will use when the cashier sets none: the customer's second
  // price level where the product has one, else the cash price. (A named price list of
  // the customer is applied by the server and shows on the receipt.)
  list_price(product) {
    if (this.party && Number(this.party.price_list) === 2 && product.sale_price2)
      return product.sale_price2;
    return product.sale_price || 0;
  }

  unit_price(line) { return line.price ?? this.list_price(line.product); }

  // Adds what a scan found. `qty` (thousandths) comes from a typed multiplier, else from a
  // scale label, else one unit. A scan of the same product (same lot) adds to its line,
  // except weighed labels, which stay lines of their own. Returns the line.
  add_scan(product, info, qty = null) {
    const serial = info.is_gs1 ? info.serial || '' : '';
    const lot = info.is_gs1 && !serial ? info.lot || '' : '';
    const scale_qty = info.scale && info.scale.qty ? info.scale.qty : null;
    if (serial && this.lines.some((line) => line.serials.includes(serial))) {
      throw new BasketRefusal(`${product.name}: bu karekod zaten okutuldu (seri ${serial})`);
    }
    const amount = serial ? 1000 : qty ?? scale_qty ?? 1000;
    const same = !scale_qty &&
        this.lines.find(
            (line) => line.product.id === product.id && line.lot === lot && !line.weighed);
    const line = same || {
      key: next_key++,
      product,
      qty: 0,
      price: null,
      discount_pct: 0,
      lot,
      weighed: Boolean(scale_qty),
      codes: [],
      serials: [],
      skt: '',
    };
    line.qty += amount;
    line.codes.push(info.raw);
    if (serial) line.serials.push(serial);
    if (info.skt) line.skt = info.skt;
    if (!same) this.lines.push(line);
    return line;
  }

  // Adds a product picked by name, with no scanned code.
  add_product(product, qty = 1000) {
    const line = {
      key: next_key++,
      product,
      qty,
      price: null,
      discount_pct: 0,
      lot: '',
      weighed: false,
      codes: [],
      serials: [],
      skt: ''
    };
    this.lines.push(line);
    return line;
  }

  remove(line) { this.lines = this.lines.filter((l) => l !== line); }

  clear() {
    this.lines = [];
    this.party = null;
  }

  line_total(line) {
    return calc_line(this.unit_price(line), line.qty, line.discount_pct, line.product.kdv_rate)
        .total;
  }

  // Sums with the campaign discounts of the server's preview (or none).
  totals(preview = null) {
    const lines = this.lines.map((line) => ({
                                   price: this.unit_price(line),
                                   qty: line.qty,
                                   discount_pct: line.discount_pct,
                                   kdv_rate: line.product.kdv_rate,
                                 }));
    const extras = preview ? preview.line_extra : [];
    return basket_totals(lines, extras, preview ? preview.basket_extra : 0);
  }

  // Whether a product in the basket carries Ministry reporting or needs a prescription.
  needs_buyer_data() {
    return this.lines.some(
        (line) => (line.product.takip && line.product.takip !== 'yok') || line.product.receteli);
  }

  preview_request() {
    return {
      lines: this.lines.map((line) => ({
                              product_id: line.product.id,
                              qty: qty_text(line.qty),
                              price: this.unit_price(line),
                              discount_pct: line.discount_pct,
                            })),
    };
  }

  // The sale as checkout reads it; a line's price is sent only when the cashier set one,
  // so the server's price list decides otherwise.
  sale_request({payments, due_date = '', installments = 1, regulatory = null}) {
    const request = {
      lines: this.lines.map((line) => {
        const out = {product_id: line.product.id, qty: qty_text(line.qty), codes: line.codes};
        if (line.price !== null) out.price = line.price;
        if (line.discount_pct) out.discount_pct = line.discount_pct;
        if (line.lot) out.lot = line.lot;
        return out;
      }),
      payments,
    };
    if (this.party) request.party_id = this.party.id;
    if (due_date) request.due_date = due_date;
    if (installments > 1) request.installments = installments;
    if (regulatory) request.regulatory = regulatory;
    return request;
  }
}
