// The till's own totals must equal what checkout will record for the same basket.
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {basket_totals, calc_line, kdv_of_gross, mul_price, pct} from '../../market/web/js/money.js';

describe('line arithmetic', () => {
  it('rounds once, half away from zero', () => {
    assert.equal(mul_price(1, 500), 1);
    assert.equal(mul_price(-1, 500), -1);
    assert.equal(mul_price(1250, 1500), 1875);
    assert.equal(pct(1875, 10), 188);
    assert.equal(pct(-1875, 10), -188);
  });

  it('takes a percentage through its shortest decimal text', () => {
    // 10.1 % of 1000 is exactly 101; a binary fraction of 10.1 would give 100.99999...
    assert.equal(pct(1000, 10.1), 101);
    assert.equal(pct(50, 1), 1);
    assert.equal(pct(100000, 0.005), 5);
  });

  it('takes VAT back out of a gross amount', () => {
    const cases = [
      [1000, 20, 167],
      [1000, 10, 91],
      [1000, 1, 10],
      [1000, 0, 0],
      [-1000, 20, -167],
    ];
    for (const [gross, rate, kdv] of cases) assert.equal(kdv_of_gross(gross, rate), kdv);
  });

  it('computes a line as the server does', () => {
    assert.deepEqual(calc_line(1250, 1500, 10, 10), {
      gross: 1875,
      discount: 188,
      total: 1687,
      kdv: 153,
      net: 1534,
    });
    assert.equal(calc_line(10 ** 12, 10 ** 6, 0, 20).discount, 0);
  });
});

describe('basket sums', () => {
  const line = (price, qty, kdv_rate, discount_pct = 0) => ({price, qty, kdv_rate, discount_pct});

  it('subtracts line campaign discounts before VAT', () => {
    const totals = basket_totals([line(1000, 3000, 20), line(500, 1000, 10)], [1000, 0]);
    assert.equal(totals.gross, 3500);
    assert.equal(totals.total, 2500);
    assert.equal(totals.kdv, kdv_of_gross(2000, 20) + kdv_of_gross(500, 10));
    assert.equal(totals.campaign, 1000);
    assert.equal(totals.discount, 1000);
  });

  it('never lets a line campaign discount exceed the line, as for a line given away at 0', () => {
    const totals = basket_totals([line(0, 1000, 20), line(500, 1000, 20)], [300, 100]);
    assert.equal(totals.total, 400);
    assert.equal(totals.campaign, 100);
  });

  it('lowers VAT in proportion to a basket discount', () => {
    // lines' VAT 1000 on 11000 and a basket discount of 550 leave VAT 950
    const totals = basket_totals([line(11000, 1000, 10)], [], 550);
    assert.equal(kdv_of_gross(11000, 10), 1000);
    assert.equal(totals.total, 10450);
    assert.equal(totals.kdv, 950);
  });

  it('never lets a basket discount take the total below zero', () => {
    const totals = basket_totals([line(800, 1000, 20)], [], 1000);
    assert.equal(totals.total, 0);
    assert.equal(totals.kdv, 0);
    assert.equal(totals.discount, 800);
  });
});
