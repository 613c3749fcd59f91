// Display forms and text parsing for money, quantities, percentages and dates. Money is
// integer kuruş and quantities integer thousandths; no amount ever passes through a
// fractional number here.

const LIRA_SIGN = '\u20BA';

function group_thousands(digits) {
  let out = '';
  for (let i = 0; i < digits.length; ++i) {
    if (i > 0 && (digits.length - i) % 3 === 0) out += '.';
    out += digits[i];
  }
  return out;
}

// The one display form of money, as the server writes it: "1.234,56 ₺", "-0,05 ₺".
// Throws RangeError for a non-integer amount.
export function fmt_tl(kurus) {
  const value = BigInt(kurus);
  const magnitude = value < 0n ? -value : value;
  const lira = group_thousands((magnitude / 100n).toString());
  const rest = (magnitude % 100n).toString().padStart(2, '0');
  return (value < 0n ? '-' : '') + lira + ',' + rest + ' ' + LIRA_SIGN;
}

// Thousandths as Turkish decimal text without trailing zeros: 1500 → "1,5", 2000 → "2".
export function fmt_qty(milli) {
  const value = BigInt(milli);
  const magnitude = value < 0n ? -value : value;
  const whole = group_thousands((magnitude / 1000n).toString());
  const fraction = (magnitude % 1000n).toString().padStart(3, '0').replace(/0+$/, '');
  return (value < 0n ? '-' : '') + whole + (fraction ? ',' + fraction : '');
}

// Thousandths as the text the API reads back exactly (decimal comma, no grouping).
export function qty_text(milli) {
  const value = BigInt(milli);
  const magnitude = value < 0n ? -value : value;
  const fraction = (magnitude % 1000n).toString().padStart(3, '0');
  return (value < 0n ? '-' : '') + (magnitude / 1000n).toString() + ',' + fraction;
}

// Reads an exact decimal text ("12.345", "-0.5") scaled by 10^places, rounded half away
// from zero; null when the text is not a plain decimal number.
function scaled_decimal(text, places) {
  const match = /^(-?)(\d*)(?:\.(\d*))?$/.exec(text);
  if (!match || (match[2] === '' && !match[3])) return null;
  const fraction = match[3] || '';
  const kept = fraction.slice(0, places).padEnd(places, '0');
  let magnitude = BigInt((match[2] || '0') + kept);
  if (fraction.length > places && fraction[places] >= '5') magnitude += 1n;
  return Number(match[1] === '-' ? -magnitude : magnitude);
}

// Lira typed by a person, read the way the server reads lira text: blanks removed; with a
// comma, dots are thousands separators and the comma is the decimal point; without one, a
// dot is the decimal point. "1.234,56" → 123456, "12.50" → 1250. Empty text is 0; text
// that is no amount is null.
export function parse_kurus(text) {
  const cleaned = String(text ?? '').trim().replace(/\s+/g, '');
  if (cleaned === '') return 0;
  const decimal = cleaned.includes(',') ? cleaned.replace(/\./g, '').replace(',', '.') : cleaned;
  return scaled_decimal(decimal, 2);
}

// A quantity typed by a person ("1,5", "0.25", "3") in thousandths; null when it is not a
// plain decimal number or has more than three decimals.
export function parse_qty(text) {
  const cleaned = String(text ?? '').trim().replace(',', '.');
  if (!/^\d+(\.\d{1,3})?$/.test(cleaned) && !/^\.\d{1,3}$/.test(cleaned)) return null;
  return scaled_decimal(cleaned, 3);
}

// A percentage between 0 and 100 with at most two decimals; null otherwise.
export function parse_pct(text) {
  const cleaned = String(text ?? '').trim().replace(',', '.');
  if (cleaned === '') return 0;
  if (!/^\d+(\.\d{1,2})?$/.test(cleaned)) return null;
  const value = Number(cleaned);
  return value <= 100 ? value : null;
}

// Kuruş as the text a person edits: 123456 → "1234,56".
export function kurus_input(kurus) {
  return fmt_tl(kurus).replace(/\./g, '').replace(' ' + LIRA_SIGN, '');
}

// A percentage for display: 12.5 → "12,5".
export function fmt_pct(value) { return String(value).replace('.', ','); }

// A business date or date-time of the shop ("2026-03-05", "2026-03-05T14:07:09") as
// "05.03.2026" or "05.03.2026 14:07". The text is already Istanbul time: it is not
// converted.
export function fmt_date(text) {
  const match = /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2}))?/.exec(String(text ?? ''));
  if (!match) return '';
  const day = `${match[3]}.${match[2]}.${match[1]}`;
  return match[4] ? `${day} ${match[4]}:${match[5]}` : day;
}

const ISTANBUL = new Intl.DateTimeFormat('tr-TR', {
  timeZone: 'Europe/Istanbul',
  day: '2-digit',
  month: '2-digit',
  year: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
  hourCycle: 'h23',
});

// A UTC time stamp ("2026-03-05T11:07:09.123Z") in Istanbul time, "05.03.2026 14:07".
export function fmt_utc(text) {
  const moment = new Date(text);
  if (Number.isNaN(moment.getTime())) return '';
  const parts = Object.fromEntries(ISTANBUL.formatToParts(moment).map((p) => [p.type, p.value]));
  return `${parts.day}.${parts.month}.${parts.year} ${parts.hour}:${parts.minute}`;
}
