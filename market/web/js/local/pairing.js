// The shop computer's link to the cloud: its state, pairing by a code from the panel, an
// immediate exchange and forgetting the pairing.
import {get, post} from '../api.js';
import {show_load_failure} from '../back/editor.js';
import {clear, h} from '../dom.js';
import {fmt_utc} from '../format.js';
import {confirm_action, notice} from '../ui/dialog.js';
import {link_state, refresh_sync_indicator} from '../ui/sync_indicator.js';

import {pair_form} from './pair_form.js';

function facts(status) {
  const sync = status.sync || {};
  const rows = [
    ['Durum', link_state(status)[0]],
    ['Sunucu adresi', status.cloud_url || '—'],
    ['Son başarılı senkron', sync.last_ok ? fmt_utc(sync.last_ok) : '—'],
    ['Son hata', sync.last_error || '—'],
  ];
  return h(
      'dl', {class: 'facts'},
      rows.map(([label, value]) => [h('dt', {text: label}), h('dd', {text: value})]));
}

function refused_rows(sync) {
  const refused = Array.isArray(sync.refused) ? sync.refused : [];
  if (!refused.length) return null;
  return h(
      'section', {class: 'stack'}, h('h2', {text: 'Bulutun kabul etmediği satırlar'}),
      h('table', {},
        h('thead', {}, h('tr', {}, ['Tablo', 'Kayıt', 'Neden'].map((t) => h('th', {text: t})))),
        h('tbody', {},
          refused.map((r) => h('tr', {}, h('td', {text: r.table}), h('td', {text: r.id}), h('td', {
                                 text: r.reason
                               }))))));
}

async function sync_now(button, refresh) {
  button.disabled = true;
  try {
    const reply = await post('/api/local/sync-now');
    notice(
        reply.skipped ? 'Bilgisayar eşleştirilmemiş; senkron yapılmadı.' :
                        `${reply.pushed} satır gönderildi, ${reply.pulled} satır alındı.`);
  } finally {
    button.disabled = false;
    refresh();
  }
}

async function unpair(refresh) {
  const sure = await confirm_action(
      'Eşleştirmeyi kaldır',
      'Bu bilgisayar bulutla veri alışverişini bırakır; verileri yerinde kalır. Web panelinde ' +
          'Şubeler ekranından bu cihazın yetkisini de kaldırın.',
      'Eşleştirmeyi kaldır');
  if (!sure) return;
  await post('/api/local/unpair');
  notice('Eşleştirme kaldırıldı.');
  refresh();
}

async function show(root) {
  const status = await get('/api/local/status');
  const refresh = () => {
    refresh_sync_indicator();
    show(root).catch((error) => show_load_failure(root, error));
  };
  const pairing = pair_form({
    path: '/api/local/pair-auth',
    url: status.cloud_url,
    heading: status.paired ? 'Yeni kodla yeniden eşleştir' : 'Bulutla eşleştir',
    on_paired: (reply) => {
      notice(`Bu bilgisayar ${reply.org_name} · ${reply.branch_name} ile eşleşti.`);
      refresh();
    },
  });
  const sync_button = h('button', {type: 'button', class: 'primary'}, 'Şimdi senkronize et');
  sync_button.addEventListener('click', () => sync_now(sync_button, refresh));
  const actions = status.paired ?
      h('div', {class: 'actions'},
        h('button', {type: 'button', onclick: () => unpair(refresh)}, 'Eşleştirmeyi kaldır'),
        sync_button) :
      null;
  clear(
      root,
      h('div', {class: 'stack'}, h('h1', {text: 'Bulut'}), facts(status),
        refused_rows(status.sync || {}), actions, pairing.form));
  if (!status.paired) pairing.focus();
  performance.mark('pairing-ready');
}

export function mount(root) { show(root).catch((error) => show_load_failure(root, error)); }
