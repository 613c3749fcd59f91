// The reports that read better as a picture: the daily sales as bars, the ABC classes as
// their share of the turnover.
import {fmt_date} from '../format.js';
import {bar_chart, whole_lira} from '../ui/bar_chart.js';

function class_totals(rows) {
  const sums = {A: 0, B: 0, C: 0};
  for (const row of rows) sums[row.cls] += row.total;
  return sums;
}

const CHARTS = {
  satis_ozet: (rows) => bar_chart({
    title: 'Günlük net satış',
    labels: rows.map((r) => fmt_date(r.day).slice(0, 5)),
    values: rows.map((r) => r.net),
    format: whole_lira,
  }),
  abc: (rows) => {
    const sums = class_totals(rows);
    return bar_chart({
      title: 'Sınıflara göre ciro',
      labels: Object.keys(sums).map((c) => c + ' sınıfı'),
      values: Object.values(sums),
      format: whole_lira,
    });
  },
};

// The chart of the report `key`, or null when it has none or no rows.
export function report_chart(key, rows) {
  return CHARTS[key] && rows.length ? CHARTS[key](rows) : null;
}
