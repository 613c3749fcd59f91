// The users of the business, for those who manage users: the list and the user form with
// role, PIN, password and extra permissions.
import {get, post} from '../api.js';
import {clear, h} from '../dom.js';
import {navigate} from '../router.js';
import {meta, profile} from '../session.js';
import {notice} from '../ui/dialog.js';
import {error_line, field} from '../ui/form.js';

import {editor_form, show_load_failure} from './editor.js';
import {record_form} from './form.js';
import {list_view} from './list.js';

const RANK = {
  superadmin: 100,
  owner: 80,
  manager: 60,
  cashier: 40
};

// Roles the signed-in person may give: an owner any but the operator's, others only lower ranks.
function grantable_roles() {
  const mine = profile().role;
  return Object.entries(meta().roles)
      .filter(([key]) => key !== 'superadmin' && (mine === 'owner' || RANK[mine] > RANK[key]));
}

// The branch the signed-in person is limited to, which is the only one they may give others;
// owners work in every branch.
function own_branch_limit() {
  const me = profile();
  return me.role === 'owner' || me.role === 'superadmin' ? null : me.branch_id;
}

function yes_no(value) { return value ? '✓' : '—'; }

function list_screen(root) {
  const roles = meta().roles;
  const view = list_view({
    columns: [
      {
        label: 'Ad',
        value: (u) => [u.name, u.active ? null : h('span', {class: 'badge', text: 'pasif'})]
      },
      {label: 'E-posta', value: (u) => u.email || ''},
      {label: 'Rol', value: (u) => roles[u.role] || u.role},
      {label: 'PIN', value: (u) => yes_no(u.has_pin)},
      {label: 'Şifre', value: (u) => yes_no(u.has_password)},
    ],
    // The user list has no server-side search; it is filtered here.
    load: async ({q}) => {
      const users = await get('/api/users');
      const needle = q.toLocaleLowerCase('tr-TR');
      return users.filter(
          (u) =>
              !needle || `${u.name} ${u.email || ''}`.toLocaleLowerCase('tr-TR').includes(needle));
    },
    open: (u) => navigate('kullanicilar', u.id),
    ready: 'users-ready',
    actions:
        [h('button',
           {type: 'button', class: 'primary', onclick: () => navigate('kullanicilar', 'yeni')},
           'Yeni kullanıcı')],
    row_class: (u) => (u.active ? '' : 'inactive'),
  });
  clear(root, h('h1', {text: 'Kullanıcılar'}), view.element);
}

async function form_screen(root, id) {
  const users = id ? await get('/api/users') : [];
  const user =
      id ? users.find((u) => u.id === id) : {role: 'cashier', active: true, extra_perms: []};
  if (!user) {
    clear(root, h('p', {class: 'error', role: 'alert', text: 'Kullanıcı bulunamadı'}));
    return;
  }
  const self = user.id === profile().id;
  const defs = [
    {key: 'name', label: 'Ad soyad'},
    {key: 'email', label: 'E-posta', inputmode: 'email'},
    {key: 'phone', label: 'Telefon', inputmode: 'tel'},
    ...(self ? [] :
               [
                 {key: 'role', label: 'Rol', type: 'select', options: grantable_roles()},
                 {key: 'active', label: 'Etkin', type: 'check'},
               ]),
  ];
  const form = record_form(defs, user, true);
  const pin = h(
      'input', {name: 'pin', type: 'password', inputmode: 'numeric', autocomplete: 'new-password'});
  const password = h('input', {name: 'password', type: 'password', autocomplete: 'new-password'});
  const perms = Object.entries(meta().perms)
                    .map(
                        ([key, label]) => h(
                            'label', {class: 'field check'}, h('span', {text: label}), h('input', {
                              type: 'checkbox',
                              value: key,
                              checked: (user.extra_perms || []).includes(key)
                            })));
  const message = error_line();
  clear(
      root, editor_form({
        heading: id ? user.name : 'Yeni kullanıcı',
        back: {label: '← Kullanıcı listesi', go: () => navigate('kullanicilar')},
        message,
        sections: [
          ['Kullanıcı', form.nodes],
          [
            'Giriş',
            [
              field(
                  id && user.has_pin ? 'Yeni PIN (boşsa değişmez)' : 'PIN', pin, 'En az 4 rakam.'),
              field(
                  id && user.has_password ? 'Yeni şifre (boşsa değişmez)' : 'Şifre', password,
                  'En az 6 karakter; web paneli için.')
            ]
          ],
          ['Rolüne ek yetkiler', perms],
        ],
        editable: true,
        read: () => {
          const values = form.read();
          if (!values) return null;
          values.extra_perms = perms.map((p) => p.querySelector('input'))
                                   .filter((i) => i.checked)
                                   .map((i) => i.value);
          if (pin.value) values.pin = pin.value;
          if (password.value) values.password = password.value;
          const branch = id ? user.branch_id : own_branch_limit();
          if (branch) values.branch_id = branch;
          return values;
        },
        save: async (values) => {
          const reply = await post('/api/users', id ? {...values, id} : values);
          notice('Kullanıcı kaydedildi.');
          navigate('kullanicilar', reply.id);
        },
      }));
  form.inputs.name.focus();
}

export function mount(root, [id]) {
  if (!id) return list_screen(root);
  form_screen(root, id === 'yeni' ? '' : id).catch((error) => show_load_failure(root, error));
  return undefined;
}
