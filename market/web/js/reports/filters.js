// The filters of each report: only those the report reads are offered. Values are what
// the report's query takes; a hash like "days=90&date_to=2026-03-15" presets them.
import {get} from '../api.js';
import {h} from '../dom.js';
import {field} from '../ui/form.js';

const RANGE = ['date_from', 'date_to'];

export const REPORT_FILTERS = {
  satis_ozet: RANGE,
  urun_satis: RANGE,
  musteri_satis: RANGE,
  stok: ['warehouse_id'],
  kritik_stok: ['warehouse_id'],
  skt: ['days'],
  yavas: ['days'],
  siparis_onerisi: ['days', 'lead', 'cover'],
  abc: ['days'],
  iptal: RANGE,
  alacak: [],
  borc: [],
  vade: RANGE,
  kasa: [...RANGE, 'account_id'],
  kdv: RANGE,
  kar_zarar: RANGE,
};

const LABELS = {
  date_from: 'Başlangıç tarihi',
  date_to: 'Bitiş tarihi',
  days: 'Gün',
  lead: 'Tedarik süresi (gün)',
  cover: 'Stok günü',
  warehouse_id: 'Depo',
  account_id: 'Hesap',
};

const DEFAULTS = {
  days: '180',
  lead: '7',
  cover: '30'
};

async function choice(name, path, all_label) {
  const records = await get(path);
  return h(
      'select', {name}, h('option', {value: '', text: all_label}),
      records.map((r) => h('option', {value: r.id, text: r.name})));
}

function input(name) {
  if (name.startsWith('date_')) return h('input', {type: 'date', name});
  return h('input', {type: 'number', name, min: '0', step: '1', inputmode: 'numeric'});
}

async function control(name) {
  if (name === 'warehouse_id') return choice(name, '/api/m/warehouses', 'Tüm depolar');
  if (name === 'account_id') return choice(name, '/api/m/cash_accounts', 'Tüm hesaplar');
  return input(name);
}

// The filter fields of `key`, preset from `preset` (URLSearchParams), and `values()`
// giving the query of the report.
export async function report_filters(key, preset) {
  const names = REPORT_FILTERS[key] || [];
  const controls = await Promise.all(names.map(control));
  controls.forEach((node, i) => {
    node.value = preset.get(names[i]) ?? DEFAULTS[names[i]] ?? '';
  });
  const fields = controls.map((node, i) => field(LABELS[names[i]], node));
  const values = () => Object.fromEntries(controls.map((node, i) => [names[i], node.value.trim()]));
  return {fields, controls, values};
}
