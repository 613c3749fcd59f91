// A report's rows as a table: a heading a column, sorted on the client by a click on it,
// the totals below, and only the rows in view built.
import {clear, h} from '../dom.js';

import {cell_text, compare_values, is_numeric} from './cells.js';
import {rows_window} from './rows_window.js';

function cells(columns, row) {
  return columns.map(
      (c) =>
          h('td', {class: is_numeric(c.type) ? 'num' : '', text: cell_text(row[c.key], c.type)}));
}

// The first cell names the row unless the first column has a total of its own.
function totals_row(columns, totals) {
  if (!totals || Object.keys(totals).length === 0) return null;
  const tds = cells(columns, totals);
  if (!(columns[0].key in totals)) clear(tds[0], 'Toplam').className = '';
  return h('tfoot', {}, h('tr', {}, tds));
}

export function report_table(report) {
  const {columns} = report;
  const scroller = h('div', {class: 'report-rows', tabindex: '0', 'aria-label': report.title});
  const view =
      rows_window({scroller, columns: columns.length, render: (row) => cells(columns, row)});
  let order = {key: null, direction: 1};
  const headings = columns.map((column) => h('th', {
                                 class: (is_numeric(column.type) ? 'num ' : '') + 'sortable',
                                 scope: 'col',
                                 text: column.label,
                                 tabindex: '0',
                                 onclick: () => sort_by(column),
                                 onkeydown: (event) => {
                                   if (event.key === 'Enter') sort_by(column);
                                 },
                               }));
  const sort_by = (column) => {
    order = {key: column.key, direction: order.key === column.key ? -order.direction : 1};
    headings.forEach((th, i) => {
      if (columns[i].key === order.key)
        th.setAttribute('aria-sort', order.direction > 0 ? 'ascending' : 'descending');
      else
        th.removeAttribute('aria-sort');
    });
    const sorted = report.rows.slice().sort(
        (a, b) => compare_values(a[column.key], b[column.key], column.type, order.direction));
    scroller.scrollTop = 0;
    view.show(sorted);
  };
  const table =
      h('table', {class: 'report'}, h('thead', {}, h('tr', {}, headings)), view.body,
        totals_row(columns, report.totals));
  scroller.append(table);
  const empty =
      report.rows.length ? null : h('p', {class: 'muted', text: 'Bu rapor için kayıt yok.'});
  return {element: h('div', {class: 'stack'}, scroller, empty), show: () => view.show(report.rows)};
}
