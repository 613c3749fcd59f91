// Record forms built from field descriptions. Amounts are typed as lira and quantities as
// units and sent as integers, read exactly as the server reads them.
import {h} from '../dom.js';
import {fmt_pct, fmt_qty, kurus_input, parse_kurus, parse_pct, parse_qty} from '../format.js';
import {field} from '../ui/form.js';

// A field: {key, label, type ('text', 'money', 'qty', 'pct', 'int', 'select', 'check',
// 'textarea'), options [[value, label]], numeric and nullable (for selects: a number, or
// null for the empty choice), hint, wide, inputmode}.
const READERS = {
  money: (text) => parse_kurus(text),
  qty: (text) => (text.trim() === '' ? 0 : parse_qty(text)),
  pct: (text) => parse_pct(text),
  int: (text) =>
      (/^-?\d+$/.test(text.trim()) ? Number(text.trim()) :
           text.trim() === ''      ? 0 :
                                     null),
};

const INVALID = {
  money: 'Geçerli bir tutar girin (ör. 12,50).',
  qty: 'Geçerli bir miktar girin (ör. 1,5).',
  pct: '0 ile 100 arasında bir yüzde girin.',
  int: 'Tam sayı girin.',
};

function shown(spec, value) {
  if (value === null || value === undefined) return '';
  if (spec.type === 'money') return value ? kurus_input(value) : '';
  if (spec.type === 'qty') return value ? fmt_qty(value).replace(/\./g, '') : '';
  if (spec.type === 'pct') return value ? fmt_pct(value) : '';
  return String(value);
}

function input_for(spec, value, editable) {
  const common = {name: spec.key, disabled: !editable};
  if (spec.type === 'check')
    return h('input', {...common, type: 'checkbox', checked: Boolean(value)});
  if (spec.type === 'select') {
    const select =
        h('select', common, spec.options.map(([v, label]) => h('option', {value: v, text: label})));
    // A stored word the list does not know stays selectable instead of being replaced.
    const current = String(value ?? spec.options[0][0]);
    if (!spec.options.some(([v]) => String(v) === current))
      select.append(h('option', {value: current, text: current}));
    select.value = current;
    return select;
  }
  if (spec.type === 'textarea') return h('textarea', {...common, rows: '2', value: value ?? ''});
  const inputmode = spec.inputmode || (spec.type in READERS ? 'decimal' : undefined);
  return h('input', {...common, inputmode, value: shown(spec, value)});
}

export function record_form(specs, record, editable) {
  const inputs = {};
  const nodes = specs.map((spec) => {
    inputs[spec.key] = input_for(spec, record[spec.key], editable);
    const node = spec.type === 'check' ?
        h('label', {class: 'field check'}, h('span', {text: spec.label}), inputs[spec.key]) :
        field(spec.label, inputs[spec.key], spec.hint);
    if (spec.wide) node.classList.add('span2');
    return node;
  });
  return {
    nodes,
    inputs,
    // The values to send, or null after marking the fields that do not read.
    read() {
      const values = {};
      let first_bad = null;
      for (const spec of specs) {
        const input = inputs[spec.key];
        const holder = input.closest('.field');
        holder.classList.remove('invalid');
        if (spec.type === 'check')
          values[spec.key] = input.checked;
        else if (spec.type === 'select')
          values[spec.key] = spec.numeric         ? Number(input.value) :
              spec.nullable && input.value === '' ? null :
                                                    input.value;
        else if (spec.type in READERS) {
          const value = READERS[spec.type](input.value);
          if (value === null) {
            holder.classList.add('invalid');
            holder.title = INVALID[spec.type];
            first_bad = first_bad || input;
          } else
            values[spec.key] = value;
        } else
          values[spec.key] = input.value.trim();
      }
      if (first_bad) {
        first_bad.focus();
        return null;
      }
      return values;
    },
  };
}
