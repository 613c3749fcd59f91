// The inputs of the money screens: amounts typed with a decimal comma, dates, choices, and
// the accounts to choose from.
import {get} from '../api.js';
import {h} from '../dom.js';
import {parse_kurus} from '../format.js';
import {field} from '../ui/form.js';

export const ACCOUNT_KINDS = {
  kasa: 'Kasa',
  pos: 'POS',
  banka: 'Banka'
};

export const METHODS = [['nakit', 'Nakit'], ['kart', 'Kart'], ['havale', 'Havale / EFT']];

export const BAD_AMOUNT = 'Geçerli bir tutar girin (ör. 12,50).';

// A lira field typed with a decimal comma; `read()` gives kuruş, or null after marking it.
export function money_field(label, {name, hint = '', positive = true} = {}) {
  const input = h('input', {name, inputmode: 'decimal', autocomplete: 'off'});
  const node = field(label, input, hint);
  return {
    node,
    input,
    read() {
      const kurus = parse_kurus(input.value);
      const bad = kurus === null || (positive && kurus <= 0);
      node.classList.toggle('invalid', bad);
      node.title = bad ? BAD_AMOUNT : '';
      return bad ? null : kurus;
    },
  };
}

export function date_input(name, value = '') { return h('input', {type: 'date', name, value}); }

export function select_input(name, options, value = '') {
  const select =
      h('select', {name}, options.map(([v, label]) => h('option', {value: v, text: label})));
  if (value) select.value = value;
  return select;
}

export async function load_accounts() {
  const accounts = await get('/api/m/cash_accounts');
  return accounts.filter((a) => a.active !== false);
}

export function account_options(accounts) {
  return accounts.map((a) => [a.id, `${a.name} (${ACCOUNT_KINDS[a.kind] || a.kind})`]);
}

// The shop's cash drawer, offered first where an account is chosen.
export function drawer_id(accounts) {
  const drawers = accounts.filter((a) => a.kind === 'kasa');
  const drawer = drawers.find((a) => a.is_default) || drawers[0];
  return drawer ? drawer.id : '';
}
