// What the till needs of its branch's device settings: whether receipts are printed (and when)
// and whether a fiscal register takes each sale. Read once when the till opens; only the shop
// computer has the devices.
import {get, post} from '../api.js';
import {is_local} from '../session.js';

const NONE = {
  printer: false,
  print_mode: 'hayir',
  fiscal: false
};

export async function till_devices() {
  if (!is_local()) return NONE;
  try {
    const settings = (await get('/api/branch')).settings || {};
    const brand = (settings.okc || {}).brand || 'yok';
    return {
      printer: Boolean((settings.printer || {}).type),
      print_mode: settings.fis_yazdir || 'sor',
      fiscal: brand !== 'yok',
    };
  } catch (error) {
    if (error.name !== 'ApiError') throw error;
    return NONE;
  }
}

// Runs `call` and answers {value} or, for a refusal, {refusal: the server's text}.
async function answer(call) {
  try {
    return {value: await call()};
  } catch (error) {
    if (error.name !== 'ApiError') throw error;
    return {refusal: error.detail};
  }
}

// Prints the stored document on the branch's printer, with the drawer where it is set.
export function print_receipt(doc) {
  return answer(() => post('/api/local/print/' + encodeURIComponent(doc.id)));
}

// The register's receipt of the document: {ok, fiscal_no, message} or {skipped}.
export function fiscal_receipt(doc) {
  return answer(() => post('/api/local/fiscal/' + encodeURIComponent(doc.id)));
}
