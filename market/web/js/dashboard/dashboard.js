// The start screen: the day's and month's figures, the last two weeks of sales and the
// balances of the accounts, each as much as the server gives this person.
import {get} from '../api.js';
import {show_load_failure} from '../back/editor.js';
import {clear, h} from '../dom.js';
import {fmt_date, fmt_tl} from '../format.js';
import {bar_chart, whole_lira} from '../ui/bar_chart.js';

import {figure_tiles, shop_today} from './tiles.js';

const CHART_DAYS = 14;

function day_before(iso, days) {
  const moment = new Date(iso + 'T12:00:00Z');
  moment.setUTCDate(moment.getUTCDate() - days);
  return moment.toISOString().slice(0, 10);
}

// The chart's rows name only days with documents; the bars cover every one of the days.
function chart(rows) {
  if (!rows) return null;
  const by_day = new Map(rows.map((r) => [r.day, r.net]));
  const today = shop_today();
  const days = Array.from({length: CHART_DAYS}, (_, i) => day_before(today, CHART_DAYS - 1 - i));
  return h('section', {class: 'box'}, bar_chart({
             title: 'Son 14 gün net satış',
             labels: days.map((d) => fmt_date(d).slice(0, 5)),
             values: days.map((d) => by_day.get(d) || 0),
             format: whole_lira,
           }));
}

function accounts(list) {
  if (!list) return null;
  return h(
      'section', {class: 'box'}, h('h2', {text: 'Hesaplar'}),
      h('table', {class: 'accounts'},
        h('thead', {},
          h('tr', {}, h('th', {text: 'Hesap'}), h('th', {text: 'Tür'}),
            h('th', {class: 'num', text: 'Bakiye'}))),
        h('tbody', {},
          list.map(
              (a) =>
                  h('tr', {}, h('td', {text: a.name}), h('td', {text: a.kind}),
                    h('td', {class: 'num', text: fmt_tl(a.balance)}))))));
}

async function show(root) {
  const dashboard = await get('/api/dashboard');
  if (!root.isConnected) return;
  clear(
      root, h('h1', {text: 'Başlangıç'}), figure_tiles(dashboard),
      h('div', {class: 'dashboard-parts'}, chart(dashboard.chart), accounts(dashboard.accounts)));
  performance.mark('dashboard-ready');
}

export function mount(root) {
  show(root).catch((error) => show_load_failure(root, error));
  return undefined;
}
