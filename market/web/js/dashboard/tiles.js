// The start screen's figures, each a tile leading to the list behind it. A figure the
// server leaves out (null) for this person is not shown at all.
import {h} from '../dom.js';
import {fmt_tl} from '../format.js';
import {parse_hash} from '../router.js';
import {allowed} from '../screens/shell.js';

const count = (n) => String(n);

// Today's date in the shop's time zone, as the server writes dates.
export function shop_today() {
  return new Intl.DateTimeFormat('en-CA', {timeZone: 'Europe/Istanbul'}).format(new Date());
}

// [label, value(d), shown as, note(d), link]
function figures(d) {
  const today = d.today || {};
  return [
    [
      'Bugünkü satış', today.sales_total, fmt_tl,
      today.sales_count == null ? '' : `${today.sales_count} fiş`, 'raporlar/satis_ozet'
    ],
    [
      'Bu ay', d.month_total, fmt_tl, d.month_count == null ? '' : `${d.month_count} fiş`,
      'raporlar/satis_ozet'
    ],
    ['Alacak', d.receivable, fmt_tl, '', 'raporlar/alacak'],
    ['Vadesi geçen alacak', d.overdue, fmt_tl, '', 'raporlar/alacak'],
    ['SKT yaklaşan parti', d.expiring, count, '90 gün içinde', 'raporlar/skt/days=90'],
    ['SKT geçmiş parti', d.expired, count, 'satılamaz', 'raporlar/skt/days=90'],
    ['Kritik stok', d.low_stock, count, 'ürün', 'raporlar/kritik_stok'],
    ['Bakanlık bildirimi bekleyen', d.pending_regulatory, count, 'belge', 'belgeler'],
    [
      'Bugün vadesi gelen', d.due_today, count,
      d.due_today_total == null ? '' : fmt_tl(d.due_today_total),
      'raporlar/vade/date_to=' + shop_today()
    ],
  ];
}

function tile([label, value, shown, note, link]) {
  const parsed = parse_hash('#/' + link);
  const content = [
    h('span', {class: 'figure-label', text: label}),
    h('strong', {class: 'figure', text: shown(value)}), note ? h('small', {text: note}) : null
  ];
  if (parsed && allowed(parsed.route))
    return h('a', {class: 'figure-tile', href: '#/' + link, 'data-figure': label}, content);
  return h('div', {class: 'figure-tile', 'data-figure': label}, content);
}

export function figure_tiles(dashboard) {
  return h(
      'div', {class: 'figure-tiles'},
      figures(dashboard).filter(([, value]) => value !== null && value !== undefined).map(tile));
}
