// A return started at the till: the sale's receipt number, scanned or typed, opens that
// document, where its return is taken.
import {get, query} from '../api.js';
import {navigate} from '../router.js';
import {prompt_value} from '../ui/dialog.js';

// Answers the text to show when no such sale was found, else ''.
export async function return_from_receipt() {
  // The number comes back wrapped: a bare text would be taken for a message to show.
  const asked = await prompt_value('Fişten iade', {
    label: 'Fiş numarası',
    inputmode: 'text',
    check: (text) => (text.trim() ? {no: text.trim()} : 'Fiş numarasını okutun veya yazın.'),
  });
  if (asked === undefined) return '';
  const {no} = asked;
  const wanted = no.toLocaleUpperCase('tr-TR');
  const found = await get('/api/docs' + query({type: 'satis', q: no, limit: 20}));
  const doc = found.find((d) => d.no.toLocaleUpperCase('tr-TR') === wanted);
  if (!doc) return 'Satış fişi bulunamadı: ' + no;
  navigate('belgeler', doc.id);
  return '';
}
