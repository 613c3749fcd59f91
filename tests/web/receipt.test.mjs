// What goods receipt and counting keep of the scans: lots apart, repeats added, a serial
// once, and a product counted either whole or by lot.
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {Receipt, ReceiptRefusal} from '../../market/web/js/receiving/receipt.js';
import {CountLines} from '../../market/web/js/stock/count_lines.js';

const product = {
  id: 'p1',
  name: 'Yoğurt',
  kdv_rate: 10,
  buy_price: 4000
};
const gs1 = (lot, skt, serial = null) =>
    ({raw: `(01)08690000000123(10)${lot}(17)x`, is_gs1: true, lot, skt, serial});

describe('scanning a goods receipt', () => {
  it('keeps two lots on two lines and adds a repeated scan to its lot', () => {
    const receipt = new Receipt();
    receipt.add_scan(product, gs1('A1', '2027-03-31'));
    receipt.add_scan(product, gs1('B2', '2027-06-30'));
    receipt.add_scan(product, gs1('A1', '2027-03-31'));
    assert.deepEqual(
        receipt.lines.map((l) => [l.lot, l.skt, l.qty, l.price]),
        [['A1', '2027-03-31', 2000, 4000], ['B2', '2027-06-30', 1000, 4000]]);
    assert.equal(receipt.total(), 12000);
  });

  it('refuses a serial scanned twice', () => {
    const receipt = new Receipt();
    receipt.add_scan(product, gs1('A1', '', 'S1'));
    assert.throws(() => receipt.add_scan(product, gs1('A1', '', 'S1')), ReceiptRefusal);
    assert.equal(receipt.lines[0].qty, 1000);
  });

  it('sends quantities as exact text and the payment only when one is made', () => {
    const receipt = new Receipt();
    receipt.add_scan(product, {raw: '8690000000123', is_gs1: false});
    receipt.lines[0].qty = 1500;
    const request = receipt.request({party_id: 's1'}, {method: 'nakit', amount: 0});
    assert.equal(request.lines[0].qty, '1,500');
    assert.equal(request.lines[0].lot, '');
    assert.equal(request.payments, undefined);
    assert.deepEqual(
        receipt.request({}, {method: 'nakit', amount: 100}).payments,
        [{method: 'nakit', amount: 100}]);
  });
});

describe('counting by scanning', () => {
  it('adds repeats per lot and refuses counting one product both whole and by lot', () => {
    const lines = new CountLines();
    assert.equal(lines.add(product, 'A1', 1000), null);
    assert.equal(lines.add(product, 'A1', 1000), null);
    assert.match(lines.add(product, '', 1000), /partiyle sayılıyor/);
    assert.deepEqual(lines.request().lines, [{product_id: 'p1', lot: 'A1', counted: '2,000'}]);
    const whole = new CountLines([{product_id: 'p1', lot: '', counted: 3000, name: 'Yoğurt'}]);
    assert.match(whole.add(product, 'B2', 1000), /partisiz sayılıyor/);
  });
});
