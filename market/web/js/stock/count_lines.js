// What a count has found so far, as plain data: per product and lot the counted quantity,
// and the save request built from it. A product is counted either as a whole or by its lots,
// never both, so no unit is booked twice.
import {qty_text} from '../format.js';

export class CountLines {
  // `rows` as the count's detail gives them.
  constructor(rows = []) {
    this.lines =
        rows.map((r) => ({product_id: r.product_id, lot: r.lot, counted: r.counted, name: r.name}));
  }

  // Adds `qty` thousandths of `product` in `lot` ('' for the product as a whole); answers a
  // refusal text when the product is already counted the other way.
  add(product, lot, qty) {
    const others =
        this.lines.filter((l) => l.product_id === product.id && (l.lot === '') !== (lot === ''));
    if (others.length) {
      return lot ? `${product.name}: partisiz sayılıyor; ürün barkodunu okutun.` :
                   `${product.name}: partiyle sayılıyor; parti karekodunu okutun.`;
    }
    const line = this.lines.find((l) => l.product_id === product.id && l.lot === lot);
    if (line)
      line.counted += qty;
    else
      this.lines.push({product_id: product.id, lot, counted: qty, name: product.name});
    return null;
  }

  set(product_id, lot, counted) {
    const line = this.lines.find((l) => l.product_id === product_id && l.lot === lot);
    if (line) line.counted = counted;
  }

  remove(product_id, lot) {
    this.lines = this.lines.filter((l) => !(l.product_id === product_id && l.lot === lot));
  }

  request() {
    return {
      lines: this.lines.map(
          (l) => ({product_id: l.product_id, lot: l.lot, counted: qty_text(l.counted)}))
    };
  }
}
