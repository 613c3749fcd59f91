// A searchable list of records, the first screen of each back-office area.
import {clear, debounce, h} from '../dom.js';

// `columns`: [{label, value(row) → text or node, num}]; `load({q, include_inactive})`
// resolves with the rows; `open(row)`, when given, shows one. `actions` are extra toolbar
// elements; `filters` are inputs beside the search whose change reloads the list; a list
// that the server cannot search is not `searchable`. `ready`, when given, names the
// performance mark set once the first rows are shown.
export function list_view({
  columns,
  load,
  open = null,
  actions = [],
  filters = [],
  searchable = true,
  table_attributes = {},
  inactive_toggle = false,
  row_class = () => '',
  ready = ''
}) {
  const search = h('input', {type: 'search', placeholder: 'Ara…', 'aria-label': 'Ara'});
  const inactive = h('input', {type: 'checkbox'});
  const body = h('tbody');
  const message = h('p', {class: 'error', role: 'alert'});
  // Replies can come back out of order; only the latest request's rows are shown.
  let latest = 0;
  const refresh = async () => {
    const seq = ++latest;
    message.textContent = '';
    let rows;
    try {
      rows = await load({q: search.value.trim(), include_inactive: inactive.checked});
    } catch (error) {
      if (error.name !== 'ApiError') throw error;
      if (seq === latest) message.textContent = error.detail;
      return;
    }
    if (seq !== latest) return;
    clear(
        body,
        rows.length ?
            rows.map(
                (row) =>
                    h('tr', {
                      class: (open ? 'clickable ' : '') + row_class(row),
                      onclick: open ? () => open(row) : null
                    },
                      columns.map(
                          (column) =>
                              h('td', {class: column.num ? 'num' : ''}, column.value(row))))) :
            h('tr', {},
              h('td', {colspan: String(columns.length), class: 'muted', text: 'Kayıt yok.'})));
    if (ready && !performance.getEntriesByName(ready).length) performance.mark(ready);
  };
  search.addEventListener('input', debounce(refresh, 250));
  inactive.addEventListener('change', refresh);
  for (const filter of filters) filter.addEventListener('change', refresh);
  refresh();
  const element = h(
      'div', {class: 'stack'},
      h('div', {class: 'toolbar'}, searchable ? search : null, ...filters,
        inactive_toggle ?
            h('label', {class: 'field check'}, inactive, h('span', {text: 'Pasifleri de göster'})) :
            null,
        h('span', {class: 'spacer'}), ...actions),
      message,
      h('table', table_attributes,
        h('thead', {},
          h('tr', {}, columns.map((c) => h('th', {class: c.num ? 'num' : '', text: c.label})))),
        body));
  if (searchable) setTimeout(() => search.focus(), 0);
  return {element, refresh};
}
