// The shop's warehouses as a choice, the default one chosen.
import {get} from '../api.js';
import {h} from '../dom.js';

export async function warehouse_select(label = 'Depo') {
  const warehouses = await get('/api/m/warehouses');
  const select =
      h('select', {'aria-label': label},
        warehouses.map((w) => h('option', {value: w.id, text: w.name})));
  const chosen = warehouses.find((w) => w.is_default) || warehouses[0];
  if (chosen) select.value = chosen.id;
  return {select, warehouses, name: (id) => (warehouses.find((w) => w.id === id) || {}).name || ''};
}
