// A group of the settings screen: a fieldset of record fields, read back as the part of the
// branch request it changes.
import {record_form} from '../back/form.js';

// The record the fields of `defs` show: a whole number 0 of a device setting means "the
// default", so its field is shown empty, as the hint next to it says.
export function as_shown(defs, stored) {
  const shown = {...stored};
  for (const def of defs)
    if (def.type === 'int' && shown[def.key] === 0) shown[def.key] = '';
  return shown;
}

// The fields `defs` over `stored`, sent as the branch setting `key`: an object replaced whole
// by the server, so the stored keys the form does not show go back as they were.
export function settings_section(legend, key, defs, stored, extra = []) {
  const form = record_form(defs, as_shown(defs, stored), true);
  return {
    legend,
    nodes: [...form.nodes, ...extra],
    inputs: form.inputs,
    read() {
      const values = form.read();
      return values && {settings: {[key]: {...stored, ...values}}};
    },
  };
}

// Joins the parts the sections read into one request; null when a section did not read.
export function branch_request(sections) {
  const request = {settings: {}};
  for (const section of sections) {
    const part = section.read();
    if (!part) return null;
    const {settings = {}, ...fields} = part;
    Object.assign(request, fields);
    Object.assign(request.settings, settings);
  }
  return request;
}

// Shows the fields of `keys` only while `visible()` holds, checked again on each change of
// `select`.
export function shown_when(select, inputs, keys, visible) {
  const update = () => {
    for (const key of keys) inputs[key].closest('.field').hidden = !visible();
  };
  select.addEventListener('change', update);
  update();
}
