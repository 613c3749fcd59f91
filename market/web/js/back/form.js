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

function shown(def, value) {
  if (value === null || value === undefined) return '';
  if (def.type === 'money') return value ? kurus_input(value) : '';
  if (def.type === 'qty') return value ? fmt_qty(value).replace(/\./g, '') : '';
  if (def.type === 'pct') return value ? fmt_pct(value) : '';
  return String(value);
}

function input_for(def, value, editable) {
  const common = {name: def.key, disabled: !editable};
  if (def.type === 'check')
    return h('input', {...common, type: 'checkbox', checked: Boolean(value)});
  if (def.type === 'select') {
    const select =
        h('select', common, def.options.map(([v, label]) => h('option', {value: v, text: label})));
    // A stored word the list does not know stays selectable instead of being replaced.
    const current = String(value ?? def.options[0][0]);
    if (!def.options.some(([v]) => String(v) === current))
      select.append(h('option', {value: current, text: current}));
    select.value = current;
    return select;
  }
  if (def.type === 'textarea') return h('textarea', {...common, rows: '2', value: value ?? ''});
  const inputmode = def.inputmode || (def.type in READERS ? 'decimal' : undefined);
  return h('input', {...common, inputmode, value: shown(def, value)});
}

export function record_form(defs, record, editable) {
  const inputs = {};
  const nodes = defs.map((def) => {
    inputs[def.key] = input_for(def, record[def.key], editable);
    const node = def.type === 'check' ?
        h('label', {class: 'field check'}, h('span', {text: def.label}), inputs[def.key]) :
        field(def.label, inputs[def.key], def.hint);
    if (def.wide) node.classList.add('span2');
    return node;
  });
  return {
    nodes,
    inputs,
    // The values to send, or null after marking the fields that do not read.
    read() {
      const values = {};
      let first_bad = null;
      for (const def of defs) {
        const input = inputs[def.key];
        const holder = input.closest('.field');
        holder.classList.remove('invalid');
        if (def.type === 'check')
          values[def.key] = input.checked;
        else if (def.type === 'select')
          values[def.key] = def.numeric          ? Number(input.value) :
              def.nullable && input.value === '' ? null :
                                                   input.value;
        else if (def.type in READERS) {
          const value = READERS[def.type](input.value);
          if (value === null) {
            holder.classList.add('invalid');
            holder.title = INVALID[def.type];
            first_bad = first_bad || input;
          } else
            values[def.key] = value;
        } else
          values[def.key] = input.value.trim();
      }
      if (first_bad) {
        first_bad.focus();
        return null;
      }
      return values;
    },
  };
}
