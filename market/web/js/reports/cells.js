// The display text of a report value by its column type, and the order of two values.
import {fmt_date, fmt_pct, fmt_qty, fmt_tl} from '../format.js';

const SHOWN = {
  money: fmt_tl,
  qty: fmt_qty,
  number: fmt_pct,
  date: fmt_date,
  text: String,
};

export const is_numeric = (type) => type === 'money' || type === 'qty' || type === 'number';

export function cell_text(value, type) {
  if (value === null || value === undefined || value === '') return '';
  return (SHOWN[type] || String)(value);
}

const collator = new Intl.Collator('tr', {numeric: true, sensitivity: 'base'});

// `direction` 1 is ascending, -1 descending; empty values come last either way.
export function compare_values(a, b, type, direction = 1) {
  const a_empty = a === null || a === undefined || a === '';
  const b_empty = b === null || b === undefined || b === '';
  if (a_empty || b_empty) return Number(a_empty) - Number(b_empty);
  return direction * (is_numeric(type) ? a - b : collator.compare(String(a), String(b)));
}
