// The owner's branches with their shop computers: adding a branch, a pairing code for a
// new computer, and cutting a computer off.
import {get, post} from '../api.js';
import {show_load_failure} from '../back/editor.js';
import {clear, h} from '../dom.js';
import {fmt_utc} from '../format.js';
import {navigate} from '../router.js';
import {profile} from '../session.js';
import {confirm_action, notice} from '../ui/dialog.js';

import {add_branch} from './new_branch.js';
import {issue_pair_code} from './pair_code.js';

function device_state(device) {
  if (device.paired) return 'Eşleşti';
  const lapsed = !device.pair_expires || new Date(device.pair_expires) < new Date();
  return lapsed ? 'Kodun süresi doldu' : 'Kod bekliyor (son: ' + fmt_utc(device.pair_expires) + ')';
}

async function revoke(device, refresh) {
  const sure = await confirm_action(
      'Cihazın yetkisini kaldır',
      `"${device.name}" bundan sonra bulutla senkronize edemez; bu geri alınamaz.`,
      'Yetkiyi kaldır');
  if (!sure) return;
  await post('/api/org/devices/' + encodeURIComponent(device.id) + '/revoke');
  notice('Cihazın yetkisi kaldırıldı.');
  refresh();
}

function devices_table(devices, refresh) {
  if (!devices.length)
    return h('p', {class: 'muted', text: 'Bu şubede eşleştirilmiş bilgisayar yok.'});
  return h(
      'table', {},
      h('thead', {},
        h('tr', {},
          ['Cihaz', 'Durum', 'Son görülme', 'Sürüm', ''].map((label) => h('th', {text: label})))),
      h('tbody', {},
        devices.map(
            (d) =>
                h('tr', {}, h('td', {text: d.name}), h('td', {text: device_state(d)}),
                  h('td', {text: d.last_seen ? fmt_utc(d.last_seen) : '—'}),
                  h('td', {text: d.app_version || ''}),
                  h('td', {class: 'num'},
                    h('button', {type: 'button', onclick: () => revoke(d, refresh)},
                      'Yetkiyi kaldır'))))));
}

function branch_card(branch, refresh) {
  const code_button =
      h('button',
        {type: 'button', class: 'primary', onclick: () => issue_pair_code(branch).then(refresh)},
        'Eşleştirme kodu al');
  return h(
      'section', {class: 'box stack', 'aria-label': branch.name},
      h('div', {class: 'row'}, h('h2', {class: 'spacer', text: branch.name}),
        branch.city ? h('span', {class: 'muted', text: branch.city}) : null, code_button),
      devices_table(branch.devices, refresh));
}

function add_branch_button() {
  const role = profile().role;
  if (role !== 'owner' && role !== 'superadmin') return null;
  const button = h('button', {type: 'button'}, 'Yeni şube');
  button.addEventListener('click', async () => {
    if (!(await add_branch())) return;
    notice('Şube eklendi.');
    // Afresh, so that the branch choice of the top bar offers the new branch.
    navigate('subeler');
  });
  return button;
}

async function show(root) {
  const branches = await get('/api/org/branches');
  const refresh = () => show(root).catch((error) => show_load_failure(root, error));
  clear(
      root,
      h('div', {class: 'row'}, h('h1', {class: 'spacer', text: 'Şubeler'}), add_branch_button()),
      branches.length ? branches.map((b) => branch_card(b, refresh)) :
                        h('p', {class: 'muted', text: 'Şube yok.'}));
}

export function mount(root) { show(root).catch((error) => show_load_failure(root, error)); }
