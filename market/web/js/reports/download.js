// The report as a spreadsheet, with the filters it is shown with.
import {get_file, query} from '../api.js';
import {h} from '../dom.js';

export async function download_sheet(key, filters) {
  const blob = await get_file(`/api/reports/${encodeURIComponent(key)}/xlsx` + query(filters));
  const address = URL.createObjectURL(blob);
  const link = h('a', {href: address, download: key + '.xlsx', hidden: true});
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(address), 60000);
}
