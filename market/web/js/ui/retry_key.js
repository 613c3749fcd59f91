// A write sent again after its reply was lost carries the same Idempotency-Key, so the
// server answers with the first result instead of doing the work twice.
import {post} from '../api.js';

export function poster() {
  let unanswered = null;  // {text, key} of the last request that got no reply
  return async (path, body) => {
    const text = path + ' ' + JSON.stringify(body);
    if (!unanswered || unanswered.text !== text) unanswered = {text, key: crypto.randomUUID()};
    try {
      const reply = await post(path, body, {'Idempotency-Key': unanswered.key});
      unanswered = null;
      return reply;
    } catch (error) {
      if (error.name === 'ApiError' && error.status !== 0) unanswered = null;
      throw error;
    }
  };
}
