// Products: the list with search, and the form to create, edit and deactivate one, with a
// new in-shop barcode and the DataMatrix image of its code.
import {del, get, post, query} from '../api.js';
import {clear, debounce, h} from '../dom.js';
import {fmt_date, fmt_qty, fmt_tl} from '../format.js';
import {navigate} from '../router.js';
import {can, denied_text} from '../session.js';
import {confirm_action, notice} from '../ui/dialog.js';
import {error_line, run_guarded} from '../ui/form.js';

import {editor_form, show_load_failure} from './editor.js';
import {record_form} from './form.js';
import {list_view} from './list.js';

const KINDS = [
  ['diger', 'Diğer'], ['temel', 'Temel gıda'], ['gida', 'Gıda'], ['tekel', 'Tekel (tütün / alkol)'],
  ['ilac', 'İlaç / zirai ilaç'], ['gubre', 'Gübre'], ['tohum', 'Tohum']
];
const UNITS = [
  ['adet', 'adet'], ['kg', 'kg'], ['g', 'g'], ['lt', 'lt'], ['m', 'm'], ['paket', 'paket'],
  ['koli', 'koli']
];
const VAT = [['20', '%20'], ['10', '%10'], ['1', '%1'], ['0', '%0']];
const TRACKING = [['yok', 'Yok'], ['bku', 'BKÜ (bitki koruma ürünü)'], ['gts', 'GTS (gübre)']];
const MOVE_KINDS = {
  satis: 'Satış',
  alis: 'Alış',
  iade: 'İade',
  sayim: 'Sayım',
  transfer: 'Transfer',
  fire: 'Fire'
};

function field_groups(categories) {
  const general = [
    {key: 'name', label: 'Ürün adı', wide: true},
    {key: 'barcode', label: 'Barkod', inputmode: 'numeric'},
    {key: 'gtin', label: 'GTIN (karekod)', inputmode: 'numeric'},
    {key: 'code', label: 'Ürün kodu'},
    {
      key: 'category_id',
      label: 'Kategori',
      type: 'select',
      options: [['', '—'], ...categories.map((c) => [c.id, c.name])],
      nullable: true
    },
    {key: 'brand', label: 'Marka'},
    {key: 'kind', label: 'Ürün türü', type: 'select', options: KINDS},
    {key: 'unit', label: 'Birim', type: 'select', options: UNITS},
    {key: 'kdv_rate', label: 'KDV', type: 'select', options: VAT, numeric: true},
  ];
  const prices = [
    {key: 'sale_price', label: 'Satış fiyatı (₺, KDV dahil)', type: 'money'},
    {
      key: 'sale_price2',
      label: 'Vadeli fiyat (₺)',
      type: 'money',
      hint: 'Boşsa satış fiyatı kullanılır.'
    },
    {
      key: 'label_price',
      label: 'Etiket fiyatı (₺)',
      type: 'money',
      hint: 'Satış bu fiyatı aşamaz.'
    },
    can('price.view_cost') ? {key: 'buy_price', label: 'Alış fiyatı (₺)', type: 'money'} : null,
    {key: 'min_stock', label: 'Asgari stok', type: 'qty'},
    {key: 'shelf', label: 'Raf yeri'},
  ].filter(Boolean);
  const other = [
    {key: 'track_lot', label: 'Parti ve son kullanma takibi', type: 'check'},
    {key: 'scale_item', label: 'Terazi ürünü (tartılı satış)', type: 'check'},
    {key: 'plu', label: 'Terazi PLU no', inputmode: 'numeric'},
    {key: 'takip', label: 'Bakanlık bildirimi', type: 'select', options: TRACKING},
    {key: 'receteli', label: 'Reçeteli satılır', type: 'check'},
    {key: 'banned', label: 'Yasaklı / ruhsatı iptal', type: 'check'},
    {key: 'ruhsat_no', label: 'Ruhsat no'},
    {key: 'etken_madde', label: 'Etken madde', wide: true},
    {key: 'notes', label: 'Notlar', type: 'textarea', wide: true},
  ];
  return {general, prices, other};
}

function list_screen(root) {
  const view = list_view({
    columns: [
      {
        label: 'Ürün',
        value: (p) => [p.name, p.active ? null : h('span', {class: 'badge', text: 'pasif'})]
      },
      {label: 'Barkod', value: (p) => p.barcode || p.gtin || ''},
      {label: 'Birim', value: (p) => p.unit},
      {label: 'Satış fiyatı', num: true, value: (p) => fmt_tl(p.sale_price || 0)},
      {label: 'Stok', num: true, value: (p) => fmt_qty(p.stock || 0)},
    ],
    load: ({q, include_inactive}) =>
        get('/api/m/products' + query({q, include_inactive: include_inactive || '', limit: 200})),
    open: (p) => navigate('urunler', p.id),
    ready: 'products-ready',
    actions: can('product.manage') ?
        [h('button', {type: 'button', class: 'primary', onclick: () => navigate('urunler', 'yeni')},
           'Yeni ürün')] :
        [],
    inactive_toggle: true,
    row_class: (p) => (p.active ? '' : 'inactive'),
  });
  clear(root, h('h1', {text: 'Ürünler'}), view.element);
}

function datamatrix_box(input) {
  const image = h('img', {class: 'datamatrix', alt: 'Karekod', hidden: true});
  const update = () => {
    const text = input.value.trim();
    image.hidden = !text || text.length > 200;
    if (!image.hidden) image.src = '/api/codes/dm.svg' + query({d: text, m: 4});
  };
  input.addEventListener('input', debounce(update, 300));
  update();
  return h('div', {class: 'field'}, h('span', {text: 'Karekod (DataMatrix)'}), image);
}

function stock_section(product) {
  return h(
      'fieldset', {}, h('legend', {text: 'Stok'}),
      h('p', {}, 'Mevcut: ',
        h('strong',
          {'data-testid': 'stock', text: fmt_qty(product.stock || 0) + ' ' + product.unit}),
        product.reserved ? ` · Ayrılmış ${fmt_qty(product.reserved)}` : '',
        product.incoming ? ` · Yolda ${fmt_qty(product.incoming)}` : ''),
      (product.lots || []).length ?
          h('table', {},
            h('thead', {},
              h('tr', {}, h('th', {text: 'Parti'}), h('th', {text: 'SKT'}),
                h('th', {class: 'num', text: 'Miktar'}))),
            h('tbody', {},
              product.lots.map(
                  (lot) => h(
                      'tr', {}, h('td', {text: lot.lot || '—'}), h('td', {text: fmt_date(lot.skt)}),
                      h('td', {class: 'num', text: fmt_qty(lot.qty)}))))) :
          null,
      (product.moves || []).length ?
          h('table', {'data-testid': 'moves'},
            h('thead', {},
              h('tr', {}, h('th', {text: 'Tarih'}), h('th', {text: 'Hareket'}),
                h('th', {class: 'num', text: 'Miktar'}), h('th', {text: 'Kullanıcı'}))),
            h('tbody', {},
              product.moves.slice(0, 20).map(
                  (move) =>
                      h('tr', {}, h('td', {text: fmt_date(move.date)}),
                        h('td', {text: MOVE_KINDS[move.kind] || move.kind}),
                        h('td', {class: 'num', text: fmt_qty(move.qty)}),
                        h('td', {text: move.user_name || ''}))))) :
          h('p', {class: 'muted', text: 'Henüz stok hareketi yok.'}));
}

async function form_screen(root, id) {
  const editable = can('product.manage');
  const [categories, product] = await Promise.all([
    get('/api/m/categories'),
    id ?
        get('/api/m/products/' + encodeURIComponent(id)) :
        Promise.resolve({unit: 'adet', kind: 'diger', kdv_rate: 20, track_lot: true, active: true}),
  ]);
  const groups = field_groups(categories);
  const form =
      record_form([...groups.general, ...groups.prices, ...groups.other], product, editable);
  const nodes = form.nodes.slice();
  const message = error_line();
  const new_ean = h('button', {type: 'button'}, 'Barkod üret');
  new_ean.addEventListener('click', () => run_guarded(new_ean, message, async () => {
                                      form.inputs.barcode.value =
                                          (await get('/api/codes/new-ean')).barcode;
                                      form.inputs.barcode.dispatchEvent(new Event('input'));
                                    }));
  const general = nodes.splice(0, groups.general.length);
  const prices = nodes.splice(0, groups.prices.length);
  const action = (label, attributes, fn) => {
    const button = h('button', {type: 'button', ...attributes}, label);
    button.addEventListener('click', () => run_guarded(button, message, fn));
    return button;
  };
  clear(
      root, editor_form({
        heading: id ? product.name : 'Yeni ürün',
        badges: id && !product.active ? [h('span', {class: 'badge', text: 'pasif'})] : [],
        back: {label: '← Ürün listesi', go: () => navigate('urunler')},
        message,
        sections: [
          [
            'Genel',
            [
              general,
              editable ? h('div', {class: 'field'}, h('span', {text: 'Dükkan barkodu'}), new_ean) :
                         null,
              datamatrix_box(form.inputs.barcode)
            ]
          ],
          ['Fiyat ve stok', prices],
          ['Diğer', nodes],
        ],
        extra: id ? [stock_section(product)] : [],
        actions: id ?
            [
              action('Sil', {class: 'danger'}, () => remove(product)),
              action(
                  product.active ? 'Pasife al' : 'Etkinleştir', {},
                  () => set_active(product, !product.active)),
            ] :
            [],
        editable,
        read: () => form.read(),
        save: async (values) => {
          const saved = await post('/api/m/products', id ? {...values, id} : values);
          notice('Ürün kaydedildi: ' + saved.name);
          navigate('urunler', saved.id);
        },
      }));
  form.inputs.name.focus();
}

async function set_active(product, active) {
  await post('/api/m/products', {id: product.id, active});
  notice(active ? 'Ürün yeniden satışta.' : 'Ürün pasife alındı.');
  navigate('urunler', product.id);
}

async function remove(product) {
  if (!(await confirm_action(
          'Ürünü sil',
          `${product.name} silinsin mi? Stok hareketi olan ürün yalnızca pasife alınır.`, 'Sil')))
    return;
  await del('/api/m/products/' + encodeURIComponent(product.id));
  notice('Ürün silindi.');
  navigate('urunler');
}

export function mount(root, [id]) {
  if (!id) return list_screen(root);
  if (id === 'yeni' && !can('product.manage')) {
    clear(root, h('p', {class: 'error', role: 'alert', text: denied_text('product.manage')}));
    return undefined;
  }
  form_screen(root, id === 'yeni' ? '' : id).catch((error) => show_load_failure(root, error));
  return undefined;
}
