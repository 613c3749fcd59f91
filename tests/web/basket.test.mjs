// What the till sends for a basket: quantities, codes and prices as checkout reads them.
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {Basket, BasketRefusal} from '../../market/web/js/till/basket.js';

const product = (fields = {}) =>
    ({id: 'p1', name: 'Ayran', sale_price: 1250, sale_price2: 0, kdv_rate: 10, ...fields});
const plain = (raw) => ({raw, is_gs1: false, barcode: raw});
const gs1 = (raw, fields) => ({raw, is_gs1: true, serial: null, lot: null, skt: null, ...fields});

describe('scanning into the basket', () => {
  it('adds a second scan of one barcode to its line and keeps every scanned text', () => {
    const basket = new Basket();
    basket.add_scan(product(), plain('8690000000001'));
    basket.add_scan(product(), plain('8690000000001'));
    assert.equal(basket.lines.length, 1);
    assert.equal(basket.lines[0].qty, 2000);
    assert.deepEqual(basket.lines[0].codes, ['8690000000001', '8690000000001']);
  });

  it('takes a typed multiplier as the quantity of the scan', () => {
    const basket = new Basket();
    basket.add_scan(product(), plain('869'), 3000);
    assert.equal(basket.lines[0].qty, 3000);
  });

  it('keeps each weighed label on a line of its own with the label quantity', () => {
    const basket = new Basket();
    const scale = (qty) => ({raw: '2700042005001', is_gs1: false, scale: {plu: '00042', qty}});
    basket.add_scan(product({scale_item: true}), scale(500));
    basket.add_scan(product({scale_item: true}), scale(750));
    assert.deepEqual(basket.lines.map((l) => l.qty), [500, 750]);
  });

  it('counts one unit per serial-numbered code and refuses the same code twice', () => {
    const basket = new Basket();
    basket.add_scan(product(), gs1('A', {serial: 'S1', lot: 'L1'}), 5000);
    basket.add_scan(product(), gs1('B', {serial: 'S2', lot: 'L2'}));
    assert.equal(basket.lines.length, 1);
    assert.equal(basket.lines[0].qty, 2000);
    assert.deepEqual(basket.lines[0].serials, ['S1', 'S2']);
    assert.equal(basket.lines[0].lot, '');
    assert.throws(() => basket.add_scan(product(), gs1('A', {serial: 'S1'})), BasketRefusal);
    assert.equal(basket.lines[0].qty, 2000);
  });

  it('sells a lot code without serial from that lot, apart from other lots', () => {
    const basket = new Basket();
    basket.add_scan(product(), gs1('X', {lot: 'L1'}));
    basket.add_scan(product(), gs1('Y', {lot: 'L2'}));
    assert.deepEqual(basket.lines.map((l) => l.lot), ['L1', 'L2']);
    assert.deepEqual(basket.sale_request({payments: []}).lines.map((l) => l.lot), ['L1', 'L2']);
  });
});

describe('prices', () => {
  it('uses the second price level for a customer on it, and the cash price when it is 0', () => {
    const basket = new Basket();
    basket.party = {id: 'c1', price_list: 2};
    assert.equal(basket.list_price(product({sale_price2: 1400})), 1400);
    assert.equal(basket.list_price(product({sale_price2: 0})), 1250);
  });

  it('sends a price only when the cashier set one, and a price of 0 counts as set', () => {
    const basket = new Basket();
    const first = basket.add_scan(product(), plain('1'));
    const second = basket.add_scan(product({id: 'p2'}), plain('2'));
    second.price = 0;
    const lines = basket.sale_request({payments: []}).lines;
    assert.equal('price' in lines[0], false);
    assert.equal(lines[1].price, 0);
    assert.equal(basket.unit_price(first), 1250);
  });
});

describe('requests', () => {
  it('sends quantities as exact unit text and the campaign preview the charged price', () => {
    const basket = new Basket();
    const line = basket.add_scan(product(), plain('1'));
    line.qty = 1500;
    line.discount_pct = 10;
    assert.deepEqual(basket.preview_request(), {
      lines: [{product_id: 'p1', qty: '1,500', price: 1250, discount_pct: 10}],
    });
  });

  it('names the customer, the instalments and the buyer data only when there are some', () => {
    const basket = new Basket();
    basket.add_scan(product(), plain('1'));
    const bare = basket.sale_request({payments: [{method: 'nakit', amount: 2000}]});
    assert.deepEqual(Object.keys(bare).sort(), ['lines', 'payments']);
    basket.party = {id: 'c1', price_list: 1};
    const credit = basket.sale_request({
      payments: [],
      due_date: '2026-01-31',
      installments: 3,
      regulatory: {buyer_tc: '10000000146'}
    });
    assert.equal(credit.party_id, 'c1');
    assert.equal(credit.installments, 3);
    assert.equal(credit.due_date, '2026-01-31');
    assert.equal(credit.regulatory.buyer_tc, '10000000146');
  });

  it('totals the basket with the preview discounts', () => {
    const basket = new Basket();
    basket.add_scan(product(), plain('1'), 3000);
    assert.equal(basket.totals().total, 3750);
    assert.equal(basket.totals({line_extra: [1250], basket_extra: 250}).total, 2250);
  });
});
