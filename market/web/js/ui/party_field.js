// A chosen customer or supplier shown with buttons to choose and to clear it. Its element
// fires "change" when the choice changes.
import {clear, h} from '../dom.js';
import {pick_party} from '../till/party_picker.js';

const KIND_WORDS = {
  musteri: {title: 'Müşteri seç', search_label: 'Müşteri ara', none: 'Müşteri seçilmedi'},
  tedarikci: {title: 'Tedarikçi seç', search_label: 'Tedarikçi ara', none: 'Tedarikçi seçilmedi'},
  '': {title: 'Cari seç', search_label: 'Cari ara', none: 'Tüm cariler'},
};

export function party_field({kind = '', label, party = null}) {
  const words = KIND_WORDS[kind];
  const element = h('div', {class: 'row party-field', role: 'group', 'aria-label': label});
  let chosen = party;
  const set = (value) => {
    chosen = value;
    render();
    element.dispatchEvent(new Event('change'));
  };
  const render = () => clear(
      element, h('span', {class: chosen ? '' : 'muted', text: chosen ? chosen.name : words.none}),
      h('button', {
        type: 'button',
        onclick: async () => {
          const picked = await pick_party({...words, kind});
          if (picked) set(picked);
        }
      },
        words.title),
      chosen ? h('button', {type: 'button', class: 'link', onclick: () => set(null)}, 'Kaldır') :
               null);
  render();
  return {element, value: () => chosen};
}
