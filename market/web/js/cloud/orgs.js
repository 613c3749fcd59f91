// The operator's organisations: how many branches, computers and sales each has, and
// the forms to create and edit one.
import {get} from '../api.js';
import {show_load_failure} from '../back/editor.js';
import {list_view} from '../back/list.js';
import {clear, h} from '../dom.js';
import {fmt_utc} from '../format.js';
import {navigate} from '../router.js';

import {edit_org_screen, new_org_screen} from './org_form.js';

function list_screen(root) {
  const view = list_view({
    columns: [
      {label: 'Firma', value: (o) => o.name},
      {label: 'Telefon', value: (o) => o.phone || ''},
      {label: 'Şube', value: (o) => String(o.branches), num: true},
      {label: 'Cihaz', value: (o) => String(o.devices), num: true},
      {label: 'Son görülme', value: (o) => (o.last_seen ? fmt_utc(o.last_seen) : '—')},
      {label: 'Satış', value: (o) => String(o.sales), num: true},
    ],
    // The list has no server-side search; it is filtered here.
    load: async ({q}) => {
      const needle = q.toLocaleLowerCase('tr-TR');
      return (await get('/api/admin/orgs'))
          .filter((o) => !needle || o.name.toLocaleLowerCase('tr-TR').includes(needle));
    },
    open: (o) => navigate('firmalar', o.id),
    actions: [h(
        'button', {type: 'button', class: 'primary', onclick: () => navigate('firmalar', 'yeni')},
        'Yeni firma')],
  });
  clear(root, h('h1', {text: 'Firmalar'}), view.element);
}

export function mount(root, [id]) {
  if (!id) return list_screen(root);
  if (id === 'yeni') return new_org_screen(root);
  edit_org_screen(root, id).catch((error) => show_load_failure(root, error));
  return undefined;
}
