// The line arithmetic of the server, repeated so that the till shows the totals the sale
// will record. Amounts are integer kuruş, quantities integer thousandths; products of
// them are computed in BigInt and rounded once, half away from zero.

function div_round(numerator, denominator) {
  const negative = numerator < 0n !== denominator < 0n;
  const n = numerator < 0n ? -numerator : numerator;
  const d = denominator < 0n ? -denominator : denominator;
  const magnitude = (2n * n + d) / (2n * d);
  return negative ? -magnitude : magnitude;
}

// A percentage as an exact fraction through its shortest text form (10.1 is 101/10).
function exact_fraction(value) {
  const match = /^(-?)(\d+)(?:\.(\d+))?(?:e([+-]?\d+))?$/.exec(String(value));
  if (!match) throw new RangeError('not a finite number: ' + value);
  const fraction = match[3] || '';
  let numerator = BigInt(match[2] + fraction);
  let denominator = 10n ** BigInt(fraction.length);
  const exponent = Number(match[4] || 0);
  if (exponent > 0) numerator *= 10n ** BigInt(exponent);
  if (exponent < 0) denominator *= 10n ** BigInt(-exponent);
  return [match[1] === '-' ? -numerator : numerator, denominator];
}

export function mul_price(price, qty) {
  return Number(div_round(BigInt(price) * BigInt(qty), 1000n));
}

export function pct(amount, rate) {
  const [numerator, denominator] = exact_fraction(rate);
  return Number(div_round(BigInt(amount) * numerator, denominator * 100n));
}

export function kdv_of_gross(gross, rate) {
  if (rate <= 0) return 0;
  return Number(div_round(BigInt(gross) * BigInt(rate), BigInt(100 + rate)));
}

export function calc_line(price, qty, discount_pct, kdv_rate) {
  const gross = mul_price(price, qty);
  const discount = discount_pct ? pct(gross, discount_pct) : 0;
  const total = gross - discount;
  const kdv = kdv_of_gross(total, kdv_rate);
  return {gross, discount, total, kdv, net: total - kdv};
}

function round_half_even(x) {
  const floor = Math.floor(x);
  const diff = x - floor;
  if (diff > 0.5) return floor + 1;
  if (diff < 0.5) return floor;
  return floor % 2 === 0 ? floor : floor + 1;
}

// The document sums of a basket the way checkout forms them. `lines` are {price, qty,
// discount_pct, kdv_rate}; `extras` the campaign discount per line and `basket_extra` the
// basket campaign discount (kuruş), both as the campaign preview returned them.
export function basket_totals(lines, extras = [], basket_extra = 0) {
  let gross = 0;
  let discount = 0;
  let kdv = 0;
  let total = 0;
  let campaign = 0;
  lines.forEach((line, i) => {
    const computed = calc_line(line.price, line.qty, line.discount_pct, line.kdv_rate);
    // Checkout caps a campaign discount at the line's own total, as the preview does for
    // the price it was given.
    const extra = Math.min(extras[i] || 0, computed.total);
    const line_total = computed.total - extra;
    gross += computed.gross;
    discount += computed.discount + extra;
    kdv += kdv_of_gross(line_total, line.kdv_rate);
    total += line_total;
    campaign += extra;
  });
  if (basket_extra) {
    const d = Math.min(basket_extra, total);
    kdv = total === 0 ? 0 : kdv - round_half_even((kdv * d) / total);
    total -= d;
    discount += d;
    campaign += d;
  }
  return {gross, discount, kdv, total, campaign};
}
