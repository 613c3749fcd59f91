// A goods receipt as plain data: the received lines with lot, expiry and unit cost, and the
// purchase request built from them. No screen and no server here.
import {qty_text} from '../format.js';
import {calc_line} from '../money.js';

export class ReceiptRefusal extends Error {}

export class Receipt {
  constructor() { this.lines = []; }

  // What a scan found: a GS1 code's lot and expiry make a line of their own, so two lots of
  // one product are two lines; the same product, lot and expiry adds one unit. A
  // serial-numbered code counts once.
  add_scan(product, info) {
    const gs1 = info.is_gs1;
    const serial = gs1 ? info.serial || '' : '';
    if (serial && this.lines.some((line) => line.serials.includes(serial)))
      throw new ReceiptRefusal(`${product.name}: bu karekod zaten okutuldu (seri ${serial})`);
    const lot = gs1 ? info.lot || '' : '';
    const skt = gs1 ? info.skt || '' : '';
    let line =
        this.lines.find((l) => l.product.id === product.id && l.lot === lot && l.skt === skt);
    if (!line) line = this.add_product(product, 0, product.buy_price || 0, {lot, skt});
    line.qty += 1000;
    if (info.raw) line.codes.push(info.raw);
    if (serial) line.serials.push(serial);
    return line;
  }

  add_product(product, qty, price, {lot = '', skt = ''} = {}) {
    const line = {product, qty, price, lot, skt, codes: [], serials: []};
    this.lines.push(line);
    return line;
  }

  remove(line) { this.lines = this.lines.filter((l) => l !== line); }

  line_total(line) { return calc_line(line.price, line.qty, 0, line.product.kdv_rate).total; }

  total() { return this.lines.reduce((sum, line) => sum + this.line_total(line), 0); }

  // `header` holds the document's own fields (supplier, warehouse, numbers, dates, note,
  // order); `payment` is {method, amount} or null.
  request(header, payment) {
    const request = {
      ...header,
      lines: this.lines.map((line) => ({
                              product_id: line.product.id,
                              qty: qty_text(line.qty),
                              price: line.price,
                              lot: line.lot,
                              skt: line.skt,
                              codes: line.codes,
                            })),
    };
    if (payment && payment.amount > 0) request.payments = [payment];
    return request;
  }
}
