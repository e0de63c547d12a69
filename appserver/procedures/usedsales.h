#pragma once

namespace tarvik {

class ProcedureRegistry;

// Used-car sales procedures:
//   sp_esc_xs_bc (doc)  saves the sale side of a used-car deal from a JSON document
//                      {"jxsh", "zyh" (empty: a new deal, numbered here), "dph", "from" (the sale state
//                      the client read; optional), "action" ("save" or
//                      "confirm"), "release" (the deal a change of car leaves, or empty), "row": the
//                      columns to write}, in one transaction: the deal must stand where the action
//                      starts (save: no sale or "1"; confirm: "1"), no other deal's sale may hold the
//                      car, the released deal (no sale or "1") loses its sale; answers the deal's zyh
//   sp_esc_rk (doc)     takes a stock car into stock or revokes that: {"jxsh", "dph", "action" ("in"
//                      or "out"), "rksj" (the stock-in time), "row": the stock row's edits (rksj among them), "pic": a new photo
//                      (base64)}: the stock state ("0" to "1", or "1"/"2" to "0"), the deal's state
//                      and stock-in day, and the vehicle records (esc_clmxzk_cr), in one transaction
//   sp_esc_fy_bc (doc)  saves cost lines of a stock car: {"jxsh", "dph", "zyh" (the current deal),
//                      "changes": [{"kind", "key", "row"}]}, then the current deal's fy = the sum of its
//                      lines, in one transaction; answers fy
//   sp_esc_sfk (doc)    a payment line of a deal's side ("xzbz" "0" purchase, "1" sale) of the caller's
//                      dealer while the side is open: numbered (ten digits per dealer), written with
//                      the side's total (yfk or yjk), in one transaction; answers zyh and total
//   sp_esc_sfk_sc (jxsh, zyh, htbh, xzbz)  deletes a line of an open side and writes the side's total
//   sp_esc_zjrk (doc)   a car entered straight into stock: {"jxsh", "operator", "row": the deal's car,
//                      "pic"}: refused while a deal of the VIN is not handed over or the car stands in
//                      stock; the deal numbered, written confirmed and approved by escqr (its stock
//                      row in state "0"), in one transaction; answers zyh
//   sp_esc_sc (doc)     a dealer's rows of one of the seven upload tables (esc_jy, esc_jxs_gkjd,
//                      esc_jxs_gkjd_sg, esc_jxs_gkjdnr, esc_fy, esc_clkc, esc_clmxzk): {"jxsh" (the
//                      caller's dealer when logged in), "table", "columns", "rows" (arrays in the
//                      columns' order; a photo as {"base64"})}: the head office's rows of the dealer
//                      with the same trimmed keys deleted, the rows inserted, in one transaction;
//                      answers the rows written
void registerUsedSaleProcedures(ProcedureRegistry& registry);

} // namespace tarvik
