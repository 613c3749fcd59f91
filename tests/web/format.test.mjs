// Display and parsing rules of the interface, which must read and write amounts exactly
// as the server does.
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {fmt_date, fmt_qty, fmt_tl, fmt_utc, kurus_input, parse_kurus, parse_pct, parse_qty, qty_text,} from '../../market/web/js/format.js';

describe('money display', () => {
  it('writes lira with dot groups, a comma, two kuruş digits and the lira sign', () => {
    const cases = [
      [0, '0,00 ₺'],
      [5, '0,05 ₺'],
      [-5, '-0,05 ₺'],
      [99, '0,99 ₺'],
      [100, '1,00 ₺'],
      [123456, '1.234,56 ₺'],
      [-123456, '-1.234,56 ₺'],
      [100000, '1.000,00 ₺'],
      [99999999, '999.999,99 ₺'],
      [100000000, '1.000.000,00 ₺'],
      [Number.MAX_SAFE_INTEGER, '90.071.992.547.409,91 ₺'],
      [-9223372036854775808n, '-92.233.720.368.547.758,08 ₺'],
    ];
    for (const [kurus, text] of cases) assert.equal(fmt_tl(kurus), text, String(kurus));
  });

  it('refuses a fractional amount instead of showing a rounded one', () => {
    assert.throws(() => fmt_tl(12.5), RangeError);
  });

  it('gives editable lira text without grouping or sign', () => {
    assert.equal(kurus_input(123456), '1234,56');
    assert.equal(kurus_input(-5), '-0,05');
  });
});

describe('reading typed lira', () => {
  it('follows the server: a comma makes dots thousands separators, else a dot is decimal', () => {
    const cases = [
      ['12,50', 1250],
      ['1.234,56', 123456],
      ['1 234,5', 123450],
      ['12.50', 1250],
      ['12.345', 1235],
      ['0,005', 1],
      ['-0,005', -1],
      ['700', 70000],
      ['', 0],
      ['  ', 0],
      ['1.000.000,00', 100000000],
    ];
    for (const [text, kurus] of cases) assert.equal(parse_kurus(text), kurus, text);
  });

  it('gives null for text that is no amount', () => {
    for (const text of ['abc', '12,5,0', '--1', '.', '-', '1e5', '12₺'])
      assert.equal(parse_kurus(text), null, text);
  });
});

describe('quantities', () => {
  it('shows thousandths as Turkish decimals without trailing zeros', () => {
    const cases = [
      [1000, '1'],
      [1500, '1,5'],
      [250, '0,25'],
      [1, '0,001'],
      [1234500, '1.234,5'],
      [-2000, '-2'],
    ];
    for (const [milli, text] of cases) assert.equal(fmt_qty(milli), text, String(milli));
  });

  it('sends quantities in a text form the server reads back exactly', () => {
    assert.equal(qty_text(1500), '1,500');
    assert.equal(qty_text(1), '0,001');
    assert.equal(qty_text(1234567), '1234,567');
  });

  it('reads typed quantities with a comma or a dot and at most three decimals', () => {
    const good = [
      ['1,5', 1500],
      ['0.25', 250],
      ['3', 3000],
      [',5', 500],
      ['0,001', 1],
    ];
    for (const [text, milli] of good) assert.equal(parse_qty(text), milli, text);
    for (const text of ['', '1.234,5', '1,2345', '-1', 'iki', '1,5kg'])
      assert.equal(parse_qty(text), null, text);
  });
});

describe('percentages', () => {
  it('accepts 0 to 100 with at most two decimals', () => {
    assert.equal(parse_pct('10'), 10);
    assert.equal(parse_pct('12,5'), 12.5);
    assert.equal(parse_pct(''), 0);
    for (const text of ['100,01', '-1', '1,234', 'on']) assert.equal(parse_pct(text), null, text);
  });
});

describe('dates', () => {
  it('shows shop dates as day.month.year without moving them to another zone', () => {
    assert.equal(fmt_date('2026-03-05'), '05.03.2026');
    assert.equal(fmt_date('2026-03-05T23:59:30'), '05.03.2026 23:59');
    assert.equal(fmt_date(''), '');
    assert.equal(fmt_date(null), '');
  });

  it('shows UTC stamps in Istanbul time', () => {
    assert.equal(fmt_utc('2026-03-05T21:30:00.000Z'), '06.03.2026 00:30');
    assert.equal(fmt_utc('bozuk'), '');
  });
});
