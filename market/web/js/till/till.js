// The till: a scan field that keeps the focus, the basket, the totals with the campaign
// discounts the server previews, the customer, and payment.
import {get, post, query} from '../api.js';
import {clear, debounce, h} from '../dom.js';
import {fmt_date, fmt_pct, fmt_qty, fmt_tl, kurus_input, parse_kurus, parse_pct, parse_qty} from '../format.js';
import {can, is_local} from '../session.js';
import {dialog_is_open, prompt_value, show_dialog} from '../ui/dialog.js';

import {after_sale} from './after_sale.js';
import {Basket, BasketRefusal} from './basket.js';
import {customer_window_button} from './customer_window.js';
import {print_receipt, till_devices} from './devices.js';
import {display_updater} from './display.js';
import {pick_party} from './party_picker.js';
import {take_payment} from './payment.js';
import {change_of, show_receipt} from './receipt.js';
import {return_from_receipt} from './receipt_return.js';

const MULTIPLIER = /^(\d+(?:[.,]\d{1,3})?)\*(.*)$/;

function key_hint(text, key) { return [text, h('kbd', {text: key})]; }

export function mount(root) {
  const basket = new Basket();
  const display = display_updater();
  const devices = till_devices();
  let last_sale = null;
  let selected = null;
  let preview = null;
  let preview_note = '';
  let preview_seq = 0;
  let pending_qty = null;
  let scans = Promise.resolve();

  const scan = h('input', {
    id: 'scan',
    name: 'scan',
    autocomplete: 'off',
    spellcheck: 'false',
    placeholder: 'Barkod okutun veya ürün adı yazın',
    'aria-label': 'Barkod'
  });
  const pending_badge = h('span', {class: 'badge pending-qty', hidden: true});
  const message = h('p', {class: 'till-message', role: 'alert'});
  const rows = h('tbody');
  const totals_box = h('div', {class: 'box totals'});
  const party_box = h('div', {class: 'box stack'});
  const buyer_note = h('p', {
    class: 'warn small',
    hidden: true,
    text: 'Sepette Bakanlık bildirimli ürün var: ödemede alıcı bilgilerini girin.'
  });

  const say = (text, kind = 'error') => {
    message.textContent = text;
    message.className = 'till-message ' + kind;
  };

  // Focus returns to the scan field unless the person is typing into another field.
  const keep_focus = () => {
    if (!root.isConnected || dialog_is_open()) return;
    const active = document.activeElement;
    if (!active || !['INPUT', 'SELECT', 'TEXTAREA'].includes(active.tagName)) scan.focus();
  };

  const line_extra = (index) =>
      Math.min((preview && preview.line_extra[index]) || 0, basket.line_total(basket.lines[index]));

  function render_lines() {
    if (!basket.lines.length) {
      clear(
          rows,
          h('tr', {},
            h('td', {colspan: '7', class: 'empty', text: 'Sepet boş. Ürün okutarak başlayın.'})));
      return;
    }
    clear(rows, basket.lines.map((line, index) => {
      const product = line.product;
      const notes = [
        product.barcode || product.code || '',
        product.stock !== undefined ? 'Stok: ' + fmt_qty(product.stock) + ' ' + product.unit : '',
        line.skt ? 'SKT ' + fmt_date(line.skt) : '', line.lot ? 'Parti ' + line.lot : '',
        line.serials.length ? line.serials.length + ' karekod' : ''
      ].filter(Boolean).join(' · ');
      const extra = line_extra(index);
      return h(
          'tr', {
            class: 'clickable' + (line === selected ? ' selected' : ''),
            'data-line': String(index),
            onclick: () => {
              selected = line;
              render_lines();
            },
            ondblclick: () => edit_qty(line)
          },
          h('td', {class: 'name'}, product.name, h('small', {text: notes})),
          h('td', {class: 'num', text: fmt_qty(line.qty) + ' ' + product.unit}),
          h('td', {class: 'num', text: fmt_tl(basket.unit_price(line))}),
          h('td', {class: 'num', text: line.discount_pct ? '%' + fmt_pct(line.discount_pct) : ''}),
          h('td', {class: 'num good', text: extra ? '-' + fmt_tl(extra) : ''}),
          h('td', {class: 'num', text: fmt_tl(basket.line_total(line) - extra)}),
          h('td', {},
            h('button', {
              type: 'button',
              class: 'link',
              'aria-label': 'Satırı sil',
              onclick: (event) => {
                event.stopPropagation();
                remove_line(line);
              }
            },
              '×')));
    }));
  }

  function render_totals() {
    const totals = basket.totals(preview);
    const count = basket.lines.length;
    clear(
        totals_box, h('span', {text: 'Ara toplam'}),
        h('span', {class: 'num', text: fmt_tl(totals.gross)}),
        totals.discount ?
            [
              h('span', {text: 'İndirim'}),
              h('span', {class: 'num good', text: '-' + fmt_tl(totals.discount)})
            ] :
            null,
        preview && preview.names.length ?
            [
              h('span', {class: 'small', text: 'Kampanya: ' + preview.names.join(', ')}),
              h('span', {class: 'num good small', text: '-' + fmt_tl(totals.campaign)})
            ] :
            null,
        h('span', {text: 'KDV'}), h('span', {class: 'num', text: fmt_tl(totals.kdv)}),
        h('span', {class: 'grand-label', text: count ? `Toplam (${count} satır)` : 'Toplam'}),
        h('span', {class: 'num grand', 'data-testid': 'total', text: fmt_tl(totals.total)}),
        preview_note ? h('span', {class: 'muted small', text: preview_note}) : null);
    return totals;
  }

  function render_party() {
    const party = basket.party;
    clear(
        party_box,
        h('div', {class: 'row'},
          h('strong', {class: 'spacer', text: party ? party.name : 'Perakende müşteri'}),
          party ? h('button', {type: 'button', class: 'link', onclick: () => set_party(null)},
                    'Kaldır') :
                  null),
        party ? h('span', {
          class: 'small muted',
          text: `Bakiye ${fmt_tl(party.balance || 0)}` +
              (party.credit_limit ? ` · Limit ${fmt_tl(party.credit_limit)}` : '')
        }) :
                null,
        party && party.blocked ? h('span', {class: 'badge bad', text: 'Satışa kapalı (bloke)'}) :
                                 null,
        party && party.price_list_id ?
            h('span',
              {class: 'small muted', text: 'Özel fiyat listesi: fiyatlar satışta uygulanır.'}) :
            null,
        h('button', {type: 'button', onclick: choose_party}, ...key_hint('Müşteri seç', 'F4')));
  }

  function changed() {
    if (selected && !basket.lines.includes(selected)) selected = null;
    if (!selected) selected = basket.lines[basket.lines.length - 1] || null;
    preview = null;
    render_lines();
    const totals = render_totals();
    buyer_note.hidden = !basket.needs_buyer_data();
    schedule_preview();
    display.show_basket(
        basket.lines.map(
            (line) => ({name: line.product.name, qty: line.qty, total: basket.line_total(line)})),
        totals.total, totals.discount);
  }

  async function refresh_preview() {
    const seq = ++preview_seq;
    if (!basket.lines.length) return;
    try {
      const result = await post('/api/campaigns/preview', basket.preview_request());
      if (seq !== preview_seq) return;
      preview = result;
      preview_note = '';
    } catch (error) {
      if (error.name !== 'ApiError') throw error;
      if (seq !== preview_seq) return;
      preview = null;
      preview_note = 'Kampanyalar hesaplanamadı: ' + error.detail;
    }
    render_lines();
    const totals = render_totals();
    display.show_basket(
        basket.lines.map((line, i) => ({
                           name: line.product.name,
                           qty: line.qty,
                           total: basket.line_total(line) - line_extra(i)
                         })),
        totals.total, totals.discount);
  }
  const schedule_preview = debounce(refresh_preview, 150);

  function add_found(product, info, qty) {
    try {
      selected = basket.add_scan(product, info, qty);
    } catch (error) {
      if (!(error instanceof BasketRefusal)) throw error;
      say(error.message);
      return;
    }
    say(product.name + (product.active === false ? ' (pasif ürün)' : ''), 'muted');
    changed();
  }

  async function search_by_name(text) {
    const found = await get('/api/m/products' + query({q: text, limit: 20}));
    if (found.length === 1) return found[0];
    if (!found.length) return null;
    return show_dialog(
        'Ürün seç',
        (close) =>
            h(
                'div', {class: 'stack picker-list'},
                h(
                    'table', {},
                    h(
                        'tbody', {},
                        found
                            .map(
                                (product, i) =>
                                    h(
                                        'tr', {class: 'clickable', onclick: () => close(product)},
                                        h('td', {},
                                          h(
                                              'button', {
                                                type: 'button',
                                                class: 'link',
                                                autofocus: i === 0 ? true : undefined,
                                                onclick:
                                                    (event) => {
                                                      event.stopPropagation();
                                                      close(product);
                                                    }
                                              },
                                              product.name)),
                                        h('td', {class: 'muted', text: product.barcode || ''}),
                                        h('td', {
                                          class: 'num',
                                          text: fmt_tl(product.sale_price || 0)
                                        }))))),
                h('div', {class: 'actions'},
                  h('button', {type: 'button', onclick: () => close(undefined)}, 'Vazgeç (Esc)'))),
        {wide: true});
  }

  function not_found(code, info) {
    const parts = info && info.is_gs1 ?
        [
          info.gtin && 'GTIN ' + info.gtin, info.serial && 'Seri ' + info.serial,
          info.lot && 'Parti ' + info.lot, info.skt && 'SKT ' + fmt_date(info.skt)
        ].filter(Boolean) :
        [];
    say(`Ürün bulunamadı: ${code}` + (parts.length ? ` (${parts.join(' · ')})` : ''));
  }

  async function handle_scan(text) {
    let code = text.trim();
    let qty = pending_qty;
    pending_qty = null;
    pending_badge.hidden = true;
    const multiplier = MULTIPLIER.exec(code);
    if (multiplier) {
      qty = parse_qty(multiplier[1]);
      code = multiplier[2].trim();
      if (!qty) return say('Miktar sıfırdan büyük olmalı.');
      if (!code) {
        pending_qty = qty;
        pending_badge.textContent = 'Miktar: ' + fmt_qty(qty);
        pending_badge.hidden = false;
        return say('Şimdi ürünü okutun.', 'muted');
      }
    }
    if (!code) return;
    const result = await get('/api/scan' + query({code}));
    if (result.found) return add_found(result.product, result.info, qty);
    if (/[^\d\s]/.test(code) && !result.info.is_gs1) {
      const product = await search_by_name(code);
      if (product) {
        selected = basket.add_product(product, qty ?? 1000);
        say(product.name, 'muted');
        return changed();
      }
      if (product === undefined) return undefined;
    }
    return not_found(code, result.info);
  }

  function queue_scan(text) {
    // Scanners send codes faster than the server answers; each waits for the one before.
    scans = scans.then(() => handle_scan(text))
                .catch((error) => {
                  if (error.name !== 'ApiError') throw error;
                  say(error.detail);
                })
                .finally(keep_focus);
  }

  function remove_line(line) {
    basket.remove(line);
    say('');
    changed();
  }

  async function edit_qty(line = selected) {
    if (!line) return;
    const qty = await prompt_value('Miktar: ' + line.product.name, {
      label: 'Miktar (' + line.product.unit + ')',
      value: fmt_qty(line.qty).replace(/\./g, ''),
      check: (text) => {
        const value = parse_qty(text);
        return value ? value : 'Sıfırdan büyük bir miktar girin (en çok 3 ondalık basamak).';
      },
    });
    if (qty === undefined) return;
    line.qty = qty;
    changed();
  }

  async function edit_price(line = selected) {
    if (!line || !can('sale.discount')) return;
    const price = await prompt_value('Fiyat: ' + line.product.name, {
      label: 'Birim fiyat (₺, KDV dahil)',
      value: kurus_input(basket.unit_price(line)),
      check: (text) => {
        const value = parse_kurus(text);
        return value === null || value < 0 ? 'Geçerli bir tutar girin.' : value;
      },
    });
    if (price === undefined) return;
    line.price = price === basket.list_price(line.product) ? null : price;
    changed();
  }

  async function edit_discount(line = selected) {
    if (!line || !can('sale.discount')) return;
    const value = await prompt_value('İndirim: ' + line.product.name, {
      label: 'Satır indirimi (%)',
      value: line.discount_pct ? fmt_pct(line.discount_pct) : '',
      check: (text) => {
        const pct = parse_pct(text);
        return pct === null ? '0 ile 100 arasında bir yüzde girin.' : pct;
      },
    });
    if (value === undefined) return;
    line.discount_pct = value;
    changed();
  }

  async function set_party(party) {
    basket.party = party;
    render_party();
    changed();
  }

  async function choose_party() {
    const party = await pick_party();
    if (party) set_party(party);
  }

  // A sale sent again after its reply was lost carries the same key, so the server answers
  // with the first receipt instead of making a second sale.
  let unanswered = null;  // {text, key} of the last sale request that got no reply
  function sale_key(request) {
    const text = JSON.stringify(request);
    if (!unanswered || unanswered.text !== text) unanswered = {text, key: crypto.randomUUID()};
    return unanswered.key;
  }

  let paying = false;
  async function pay() {
    if (!basket.lines.length) return say('Sepet boş');
    if (paying) return undefined;
    paying = true;
    try {
      return await pay_now();
    } finally {
      paying = false;
    }
  }

  async function pay_now() {
    await scans;
    await refresh_preview();
    const totals = basket.totals(preview);
    let doc = null;
    const paid = await take_payment({
      total: totals.total,
      party: basket.party,
      needs_buyer_data: basket.needs_buyer_data(),
      submit: async (payment) => {
        const request = basket.sale_request(payment);
        try {
          doc = await post('/api/sales', request, {'Idempotency-Key': sale_key(request)});
          unanswered = null;
          return null;
        } catch (error) {
          if (error.name !== 'ApiError') throw error;
          if (error.status !== 0) unanswered = null;
          return error;
        }
      },
    });
    if (!paid || !doc) return;
    basket.clear();
    selected = null;
    render_party();
    changed();
    say('Satış kaydedildi: ' + doc.no, 'good');
    last_sale = doc;
    const change = change_of(doc);
    display.show_message(
        (change ? 'Para üstü ' + fmt_tl(change) + ' · ' : '') + 'Teşekkür ederiz, yine bekleriz');
    await show_receipt(doc, after_sale(doc, await devices));
  }

  // The last sale of this till, or after a restart the branch's latest sale.
  async function reprint() {
    if (!(await devices).printer) return say('Fiş yazıcısı ayarlı değil (Ayarlar → Donanım)');
    const doc = last_sale || (await get('/api/docs' + query({type: 'satis', limit: 1})))[0];
    if (!doc) return say('Yazdırılacak fiş yok.');
    const {refusal} = await print_receipt(doc);
    return refusal ? say(refusal) : say('Fiş yeniden yazdırıldı: ' + doc.no, 'good');
  }

  async function start_return() {
    if (!can('sale.cancel')) return;
    const missing = await return_from_receipt();
    if (missing) say(missing);
  }

  function move_selection(step) {
    if (!basket.lines.length) return;
    const index =
        Math.max(0, Math.min(basket.lines.length - 1, basket.lines.indexOf(selected) + step));
    selected = basket.lines[index];
    render_lines();
  }

  const shortcuts = {
    F2: () => edit_qty(),
    F3: () => edit_price(),
    F4: () => choose_party(),
    F6: () => reprint(),
    F7: () => start_return(),
    F8: () => edit_discount(),
    F9: () => pay(),
  };

  function on_key(event) {
    if (dialog_is_open()) return;
    const action = shortcuts[event.key];
    const idle = document.activeElement === scan && scan.value === '';
    if (action)
      action();
    else if (event.key === 'Delete' && idle && selected)
      remove_line(selected);
    else if (event.key === 'ArrowUp' && idle)
      move_selection(-1);
    else if (event.key === 'ArrowDown' && idle)
      move_selection(1);
    else
      return;
    event.preventDefault();
  }

  const form = h('form', {class: 'scan-form', autocomplete: 'off'}, scan, pending_badge);
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const text = scan.value;
    scan.value = '';
    queue_scan(text);
  });
  scan.addEventListener('blur', () => setTimeout(keep_focus, 0));
  scan.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      scan.value = '';
      pending_qty = null;
      pending_badge.hidden = true;
    }
  });

  const discount_allowed = can('sale.discount');
  const tools =
      h('div', {class: 'line-tools'},
        h('button', {type: 'button', onclick: () => edit_qty()}, ...key_hint('Miktar', 'F2')),
        discount_allowed ?
            h('button', {type: 'button', onclick: () => edit_price()}, ...key_hint('Fiyat', 'F3')) :
            null,
        discount_allowed ? h('button', {type: 'button', onclick: () => edit_discount()},
                             ...key_hint('İndirim', 'F8')) :
                           null,
        h('button', {type: 'button', onclick: () => selected && remove_line(selected)},
          ...key_hint('Satır sil', 'Del')),
        h('button', {
          type: 'button',
          class: 'muted-button',
          onclick: () => {
            basket.clear();
            say('');
            render_party();
            changed();
          }
        },
          'Sepeti boşalt'));

  clear(
      root,
      h('div', {class: 'till'},
        h('section', {class: 'till-main'}, form, message,
          h('div', {class: 'basket'},
            h('table', {},
              h('thead', {},
                h('tr', {}, h('th', {text: 'Ürün'}), h('th', {class: 'num', text: 'Miktar'}),
                  h('th', {class: 'num', text: 'Fiyat'}), h('th', {class: 'num', text: 'İnd.'}),
                  h('th', {class: 'num', text: 'Kampanya'}), h('th', {class: 'num', text: 'Tutar'}),
                  h('th', {}))),
              rows)),
          tools),
        h('aside', {class: 'till-side'}, party_box, totals_box, buyer_note,
          h('div', {class: 'pay-buttons'},
            is_local() ? h('button', {type: 'button', onclick: () => reprint()},
                           ...key_hint('Son fiş', 'F6')) :
                         null,
            can('sale.cancel') ? h('button', {type: 'button', onclick: () => start_return()},
                                   ...key_hint('Fişten iade', 'F7')) :
                                 null,
            is_local() ? customer_window_button() : null,
            h('button', {type: 'button', class: 'primary', onclick: () => pay()},
              ...key_hint('Ödeme', 'F9'))))));

  // Buttons of the till do not take the focus from the scan field when clicked.
  root.addEventListener('mousedown', (event) => {
    if (event.target.closest('button, tr')) event.preventDefault();
  });
  document.addEventListener('keydown', on_key);
  render_party();
  changed();
  scan.focus();
  performance.mark('till-ready');
  root.dataset.ready = 'till';

  return () => {
    document.removeEventListener('keydown', on_key);
    display.leave();
  };
}
