// Choosing the customer of a sale (or, given `kind` "tedarikci", a supplier) by name, phone,
// identity number or code.
import {get, query} from '../api.js';
import {clear, debounce, h} from '../dom.js';
import {fmt_tl} from '../format.js';
import {show_dialog} from '../ui/dialog.js';

export function pick_party({title = 'Müşteri seç', search_label = 'Müşteri ara', kind = ''} = {}) {
  return show_dialog(title, (close) => {
    const search = h('input', {
      type: 'search',
      placeholder: 'Ad, telefon, TC no veya kod',
      autofocus: true,
      'aria-label': search_label
    });
    const list = h('tbody');
    const message = h('p', {class: 'muted'});
    let found = [];
    const load = debounce(async () => {
      try {
        found = await get('/api/m/parties' + query({q: search.value.trim(), kind, limit: 30}));
      } catch (error) {
        if (error.name !== 'ApiError') throw error;
        message.textContent = error.detail;
        return;
      }
      message.textContent = found.length ? '' : 'Kayıt bulunamadı.';
      clear(
          list,
          found.map(
              (party) =>
                  h('tr', {class: 'clickable', onclick: () => close(party)},
                    h('td', {}, party.name,
                      party.blocked ? h('span', {class: 'badge bad', text: 'bloke'}) : null),
                    h('td', {text: party.phone || ''}),
                    h('td', {class: 'num', text: fmt_tl(party.balance || 0)}))));
    }, 200);
    search.addEventListener('input', load);
    search.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' && found.length) {
        event.preventDefault();
        close(found[0]);
      }
    });
    load();
    return h(
        'div', {class: 'stack'}, search, message,
        h('div', {class: 'picker-list'},
          h('table', {},
            h('thead', {},
              h('tr', {}, h('th', {text: 'Ad'}), h('th', {text: 'Telefon'}),
                h('th', {class: 'num', text: 'Bakiye'}))),
            list)),
        h('div', {class: 'actions'},
          h('button', {type: 'button', onclick: () => close(undefined)}, 'Vazgeç (Esc)')));
  }, {wide: true});
}
