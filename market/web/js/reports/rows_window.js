// A table body that holds only the rows in view (and a few around them), however many
// rows there are: spacer rows above and below keep the scroll height of the whole list.
import {clear, h} from '../dom.js';

export const ROW_PX = 34;
const AROUND = 10;

// `scroller` is the element that scrolls; `render(row)` gives the cells of one row.
export function rows_window({scroller, columns, render}) {
  const body = h('tbody');
  let rows = [];
  let shown = [-1, -1];
  const spacer = (count) =>
      h('tr', {class: 'spacer-row', 'aria-hidden': 'true'},
        h('td', {colspan: String(columns), style: `height:${count * ROW_PX}px`}));
  const draw = (force = false) => {
    const visible = Math.ceil(scroller.clientHeight / ROW_PX) + 1;
    const first = Math.max(0, Math.floor(scroller.scrollTop / ROW_PX) - AROUND);
    const last = Math.min(rows.length, first + visible + 2 * AROUND);
    if (!force && first === shown[0] && last === shown[1]) return;
    shown = [first, last];
    clear(
        body, first > 0 ? spacer(first) : null,
        rows.slice(first, last).map((row) => h('tr', {}, render(row))),
        last < rows.length ? spacer(rows.length - last) : null);
  };
  scroller.addEventListener('scroll', () => draw(), {passive: true});
  return {
    body,
    show(next) {
      rows = next;
      draw(true);
    },
  };
}
