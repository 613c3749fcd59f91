// Creating an organisation with its first branch and owner, and editing its details.
import {get, post} from '../api.js';
import {editor_form} from '../back/editor.js';
import {record_form} from '../back/form.js';
import {clear, h} from '../dom.js';
import {navigate} from '../router.js';
import {notice} from '../ui/dialog.js';
import {error_line, field} from '../ui/form.js';

const BACK = {
  label: '← Firma listesi',
  go: () => navigate('firmalar')
};

const DETAILS = [
  {key: 'name', label: 'Firma adı'},
  {key: 'legal_name', label: 'Ticari unvan'},
  {key: 'tax_office', label: 'Vergi dairesi'},
  {key: 'tax_no', label: 'Vergi no', inputmode: 'numeric'},
  {key: 'phone', label: 'Telefon', inputmode: 'tel'},
  {key: 'email', label: 'E-posta', inputmode: 'email'},
  {key: 'notes', label: 'Notlar', type: 'textarea', wide: true},
];

// Empty optional texts are left out, so the server's defaults apply.
function without_empty(values) {
  return Object.fromEntries(Object.entries(values).filter(([, value]) => value !== ''));
}

export function new_org_screen(root) {
  const firm = record_form(
      [
        {key: 'name', label: 'Firma adı'},
        {key: 'branch_name', label: 'İlk şubenin adı', hint: 'Boş bırakılırsa firma adı.'},
        {key: 'phone', label: 'Telefon', inputmode: 'tel'},
      ],
      {}, true);
  const owner = record_form(
      [
        {key: 'owner_name', label: 'Sahibin adı', hint: 'Boş bırakılırsa "İşletme Sahibi".'},
        {key: 'owner_email', label: 'Sahibin e-postası', inputmode: 'email'},
      ],
      {}, true);
  const password =
      h('input', {name: 'owner_password', type: 'password', autocomplete: 'new-password'});
  const pin =
      h('input',
        {name: 'owner_pin', type: 'password', inputmode: 'numeric', autocomplete: 'new-password'});
  const message = error_line();
  clear(root, editor_form({
          heading: 'Yeni firma',
          back: BACK,
          message,
          sections: [
            ['Firma', firm.nodes],
            [
              'İşletme sahibi',
              [
                ...owner.nodes, field('Sahibin şifresi', password, 'Web paneline giriş için.'),
                field('Sahibin PIN\'i (isteğe bağlı)', pin, 'Dükkan bilgisayarında giriş için.')
              ]
            ],
          ],
          editable: true,
          read: () => {
            const details = firm.read();
            const person = owner.read();
            if (!details || !person) return null;
            return without_empty(
                {...details, ...person, owner_password: password.value, owner_pin: pin.value});
          },
          save: async (values) => {
            await post('/api/admin/orgs', values);
            notice('Firma oluşturuldu.');
            navigate('firmalar');
          },
        }));
  firm.inputs.name.focus();
}

export async function edit_org_screen(root, id) {
  const found = (await get('/api/admin/orgs')).find((o) => o.id === id);
  if (!found) {
    clear(root, h('p', {class: 'error', role: 'alert', text: 'Firma bulunamadı'}));
    return;
  }
  const form = record_form(DETAILS, found, true);
  const message = error_line();
  clear(root, editor_form({
          heading: found.name,
          back: BACK,
          message,
          sections: [['Firma bilgileri', form.nodes]],
          editable: true,
          read: () => form.read(),
          save: async (values) => {
            await post('/api/admin/orgs/' + encodeURIComponent(id), values);
            notice('Firma bilgileri kaydedildi.');
            navigate('firmalar');
          },
        }));
  form.inputs.name.focus();
}
