// The operator's choice of the organisation to act on; every later call carries it.
import {branch, get, org} from '../api.js';
import {h} from '../dom.js';

// `on_change()` runs after another organisation has been chosen.
export function org_picker(on_change) {
  const select =
      h('select', {
        'aria-label': 'Firma',
        onchange: () => {
          org.set(select.value);
          branch.clear();
          on_change();
        }
      },
        h('option', {value: '', text: 'Firma seçin'}));
  get('/api/admin/orgs').then((orgs) => {
    select.append(...orgs.map((o) => h('option', {value: o.id, text: o.name})));
    select.value = org.get();
  });
  return select;
}
