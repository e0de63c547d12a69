#pragma once

namespace tarvik {

class ProcedureRegistry;

// Used-car purchases: their confirmation into stock, the master rows of the stock, and the
// statistics of a month.
//   escqr (jxsh, zyh, czymc)
//       approves the dealer's confirmed purchase deal (state "2" to "3", by the operator, now; a deal in
//       another state is refused); its purchase prospect
//       of the same vehicle and customer is won; a vehicle not yet in used-car stock goes in from the
//       deal (stock state "0", in stock since the deal's stock date). One transaction; an unknown deal
//       is refused.
//   wx_esc_gkjdgj (jxsh, zyh, bh, SS, fs, gjnr, gjr, gjsj, khlb, memo, flag, gjmd, mddc, jhap, zbdx, zbyy)
//       records (flag "1") or changes (flag "2") a follow-up of a used-car sales ("XS") or purchase
//       ("SG") prospect; a new follow-up counts on its prospect, a sales prospect takes its class,
//       time and reason; a follow-up in the dealer's lost class marks the prospect lost. One
//       transaction.
//   esc_clmxzk_cr ()
//       gives every used-car stock row without a master row of its vehicle and dealer one, with the
//       stock row's values. One transaction.
//   esc_sgc (jxsh, sj)
//       makes the shared result table esc_tj_sgc anew, with one count column per purchase channel of
//       the dealer (b_escqd of the dealer or of every dealer) between 收购金额 and 销车金额, and fills
//       it for each price band of the deal price (below 150000, up to below 250000, from 250000) and
//       each day number 01 to 31 of the month with the sold deals (esc_jy, xs "1") of that day in the
//       band: direct purchases and trade-ins, the purchase total, the deals per channel, the sales
//       total, the purchase price of the sold cars and their costs. The deals of every dealer count.
//       Returns nothing; the caller reads the table.
void registerUsedCarStatisticsProcedures(ProcedureRegistry& registry);

} // namespace tarvik
