// Delivering what is still open on a customer order by a sale that names the order, paid
// as at the till.
import {get, post} from '../api.js';
import {Basket} from '../till/basket.js';
import {take_payment} from '../till/payment.js';
import {show_receipt} from '../till/receipt.js';
import {poster} from '../ui/retry_key.js';

const send = poster();

async function basket_of(order) {
  const basket = new Basket();
  if (order.party_id)
    basket.party = await get('/api/m/parties/' + encodeURIComponent(order.party_id));
  for (const line of order.lines) {
    if (!line.product_id || line.open <= 0) continue;
    const product = await get('/api/m/products/' + encodeURIComponent(line.product_id));
    const added = basket.add_product(product, line.open);
    if (line.price !== basket.list_price(product)) added.price = line.price;
    added.discount_pct = line.discount_pct || 0;
  }
  return basket;
}

// Resolves with the sale's document, or null when nothing was sold.
export async function deliver_by_sale(order) {
  const basket = await basket_of(order);
  if (!basket.lines.length) return null;
  const preview = await post('/api/campaigns/preview', basket.preview_request());
  let doc = null;
  const paid = await take_payment({
    total: basket.totals(preview).total,
    party: basket.party,
    needs_buyer_data: basket.needs_buyer_data(),
    submit: async (payment) => {
      try {
        doc = await send('/api/sales', {...basket.sale_request(payment), order_id: order.id});
        return null;
      } catch (error) {
        if (error.name !== 'ApiError') throw error;
        return error;
      }
    },
  });
  if (!paid || !doc) return null;
  await show_receipt(doc);
  return doc;
}
