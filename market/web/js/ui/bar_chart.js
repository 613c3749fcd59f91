// A bar chart of labelled values drawn by uPlot, which is loaded on first use so that a
// screen's figures never wait for it.
import {h} from '../dom.js';
import {fmt_tl} from '../format.js';

let library = null;

function load_library() {
  if (!library) {
    document.head.append(
        h('link',
          {rel: 'stylesheet', href: new URL('../../vendor/uplot.css', import.meta.url).href}));
    library = import('../../vendor/uplot.js').then((module) => module.default);
  }
  return library;
}

// Whole lira for an axis: 123456 kuruş → "1.234 ₺".
export const whole_lira = (kurus) => fmt_tl(Math.round(kurus)).replace(/,\d\d /, ' ');

const STYLE = getComputedStyle(document.documentElement);
const colour = (name) => STYLE.getPropertyValue(name).trim();

// The chart takes the width of its box (at most `width`) and follows it when the box
// changes, so a narrow screen never has bars drawn over its neighbours.
function fit_to_box(chart, element, width, height) {
  const fit = () => {
    const room = Math.floor(element.getBoundingClientRect().width);
    if (room > 0) chart.setSize({width: Math.min(room, width), height});
  };
  new ResizeObserver(fit).observe(element);
  fit();
}

// `labels` name the bars, `values` are their heights (plain numbers), `format(value)` gives
// the text of a value on the axis and in the legend. Returns the element at once; the
// bars appear inside it when the library has loaded.
export function bar_chart({title, labels, values, format, width = 640, height = 220}) {
  const element = h('figure', {class: 'chart', 'aria-label': title});
  load_library().then((uPlot) => {
    const axis = {
      stroke: colour('--muted'),
      grid: {stroke: colour('--line')},
      ticks: {show: false}
    };
    const options = {
      title,
      width,
      height,
      legend: {show: false},
      cursor: {show: false},
      scales: {x: {time: false, auto: false, min: -0.5, max: labels.length - 0.5}},
      axes: [
        {
          ...axis,
          splits: () => labels.map((_, i) => i),
          values: (u, splits) => splits.map((i) => labels[i])
        },
        {...axis, size: 90, values: (u, splits) => splits.map(format)},
      ],
      series: [
        {},
        {
          label: title,
          fill: colour('--accent'),
          stroke: colour('--accent'),
          paths: uPlot.paths.bars({size: [0.7, 60]}),
          points: {show: false},
        },
      ],
    };
    fit_to_box(
        new uPlot(options, [labels.map((_, i) => i), values], element), element, width, height);
  }, () => element.append(h('p', {class: 'muted', text: 'Grafik gösterilemedi.'})));
  return element;
}
