#pragma once

namespace tarvik {

class ProcedureRegistry;

// The price list carried into the dealer's business rows:
//   sp_jjtz (jxsh)    purchase prices of the cars still in stock follow the price list (stock-in,
//                     stock, vehicle record, contract); stock sales price and contract car price too
//   sp_gxpzjg (jxsh)  series, model, configuration type, colour, interior (and the sales price where
//                     the table keeps one) of the dealer's rows follow the price row of their
//                     material number
void registerPricingProcedures(ProcedureRegistry& registry);

} // namespace tarvik
