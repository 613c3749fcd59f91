// The signed-in person: profile, permissions and the tables of role and permission labels.

let current = null;
let tables = {mode: 'local', version: '', roles: {}, perms: {}};

export function set_meta(meta) { tables = meta; }

export function meta() { return tables; }

export function set_profile(profile) { current = profile; }

export function profile() { return current; }

// Whether the signed-in person holds `perm`; the server still decides every request.
export function can(perm) { return Boolean(current && current.perms.includes(perm)); }

export function is_local() { return tables.mode !== 'cloud'; }

// The server's wording for a missing permission, for screens that are not offered.
export function denied_text(perm) {
  return 'Bu işlem için yetkiniz yok: ' + (tables.perms[perm] || perm);
}
