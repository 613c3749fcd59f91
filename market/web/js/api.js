// Every call to the server goes through `api`: the access token, the organisation the
// operator chose and the chosen branch are added, a refusal becomes an ApiError carrying the
// server's own text, and a refused token ends the session.

const TOKEN_KEY = 'market_token';
const BRANCH_KEY = 'market_branch';
const ORG_KEY = 'market_org';

export class ApiError extends Error {
  constructor(status, detail, code = '') {
    super(detail);
    this.name = 'ApiError';
    this.status = status;
    this.detail = detail;
    this.code = code;
  }
}

let session_ended = () => {};
let failure_seen = () => {};

// `fn(detail)` runs when the server refuses the token of a signed-in call (401).
export function on_session_end(fn) { session_ended = fn; }

// `fn(error, method, path)` runs for failures that are faults rather than refusals: no
// answer, a server failure (5xx) or a request the server could not read (422).
export function on_failure(fn) { failure_seen = fn; }

function stored(key) {
  return {
    get: () => sessionStorage.getItem(key) || '',
    set: (value) => sessionStorage.setItem(key, value),
    clear: () => sessionStorage.removeItem(key),
  };
}

export const token = stored(TOKEN_KEY);

export const branch = stored(BRANCH_KEY);

// Only the operator's calls carry an organisation; everyone else works for their own.
export const org = stored(ORG_KEY);

// The 422 reply lists what was wrong; the person sees the messages joined.
function detail_text(body, status) {
  if (body && typeof body.detail === 'string') return body.detail;
  if (body && Array.isArray(body.detail)) {
    return body.detail.map((item) => item.msg || JSON.stringify(item)).join('; ');
  }
  return `Sunucu beklenmeyen bir yanıt verdi (${status}).`;
}

// Sends the request with the token and the branch; resolves with the response whatever its
// status, or fails with an ApiError when no answer came.
async function send(method, path, body, extra_headers) {
  const headers = {Accept: 'application/json', ...extra_headers};
  if (token.get()) headers.Authorization = 'Bearer ' + token.get();
  if (org.get()) headers['X-Org'] = org.get();
  if (branch.get()) headers['X-Branch'] = branch.get();
  const options = {method, headers};
  if (body !== undefined) {
    headers['Content-Type'] = 'application/json';
    options.body = JSON.stringify(body);
  }
  try {
    return await fetch(path, options);
  } catch (cause) {
    const error = new ApiError(0, 'Sunucuya ulaşılamadı. Programın açık olduğunu kontrol edin.');
    failure_seen(error, method, path, cause);
    throw error;
  }
}

async function refusal(response, method, path, signed_in) {
  const is_json = (response.headers.get('Content-Type') || '').includes('application/json');
  const data = is_json ? await response.json() : null;
  const error =
      new ApiError(response.status, detail_text(data, response.status), (data && data.code) || '');
  if (response.status === 401 && signed_in) session_ended(error.detail);
  if (response.status >= 500 || response.status === 422) failure_seen(error, method, path);
  return error;
}

// `extra_headers` go with the request as given (an Idempotency-Key, say).
export async function api(method, path, body, extra_headers = {}) {
  const signed_in = Boolean(token.get());
  const response = await send(method, path, body, extra_headers);
  if (!response.ok) throw await refusal(response, method, path, signed_in);
  const is_json = (response.headers.get('Content-Type') || '').includes('application/json');
  return is_json ? response.json() : response.text();
}

// A file the server makes (a spreadsheet, say) as a Blob.
export async function get_file(path) {
  const signed_in = Boolean(token.get());
  const response = await send('GET', path, undefined, {Accept: '*/*'});
  if (!response.ok) throw await refusal(response, 'GET', path, signed_in);
  return response.blob();
}

export const get = (path) => api('GET', path);
export const post = (path, body = {}, headers = {}) => api('POST', path, body, headers);
export const del = (path) => api('DELETE', path);

// A query string from an object, leaving out empty values.
export function query(params) {
  const search = new URLSearchParams();
  for (const [key, value] of Object.entries(params)) {
    if (value !== '' && value !== undefined && value !== null) search.set(key, String(value));
  }
  const text = search.toString();
  return text ? '?' + text : '';
}
