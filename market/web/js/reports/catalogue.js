// The list of reports, in the server's order.
import {get} from '../api.js';
import {clear, h} from '../dom.js';

export async function catalogue_screen(root) {
  const reports = await get('/api/reports');
  clear(
      root, h('h1', {text: 'Raporlar'}),
      h('ul', {class: 'report-list'},
        reports.map(
            (r) =>
                h('li', {},
                  h('a', {href: '#/raporlar/' + encodeURIComponent(r.key), text: r.title})))));
  performance.mark('report-ready');
}
