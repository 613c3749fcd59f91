// One report: its filters, the spreadsheet download, a chart where one reads better, and
// the table. A change of a filter asks the server again.
import {get, query} from '../api.js';
import {clear, h} from '../dom.js';
import {navigate} from '../router.js';
import {run_guarded} from '../ui/form.js';

import {download_sheet} from './download.js';
import {report_filters} from './filters.js';
import {report_chart} from './report_chart.js';
import {report_table} from './report_table.js';

export async function report_screen(root, key, preset) {
  const filters = await report_filters(key, preset);
  const message = h('p', {class: 'error', role: 'alert'});
  const heading = h('h1', {class: 'spacer'});
  const area = h('div', {class: 'stack report-area'});
  const download = h('button', {type: 'button'}, 'Excel olarak indir');
  download.addEventListener(
      'click', () => run_guarded(download, message, () => download_sheet(key, filters.values())));
  // Replies can come back out of order; only the latest request's report is shown.
  let latest = 0;
  const load = async () => {
    const seq = ++latest;
    message.textContent = '';
    let report;
    try {
      report = await get(`/api/reports/${encodeURIComponent(key)}` + query(filters.values()));
    } catch (error) {
      if (error.name !== 'ApiError') throw error;
      if (seq === latest) message.textContent = error.detail;
      return;
    }
    if (seq !== latest) return;
    heading.textContent = report.title;
    document.title = report.title + ' · Tavilor Vododa';
    const table = report_table(report);
    clear(area, report_chart(key, report.rows), table.element);
    table.show();
    performance.mark('report-ready');
  };
  for (const control of filters.controls) control.addEventListener('change', load);
  clear(
      root,
      h('div', {class: 'row'}, heading,
        h('button', {type: 'button', onclick: () => navigate('raporlar')}, 'Tüm raporlar')),
      h('div', {class: 'toolbar report-toolbar'}, ...filters.fields, h('span', {class: 'spacer'}),
        download),
      message, area);
  await load();
}
