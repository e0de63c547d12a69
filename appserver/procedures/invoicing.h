#pragma once

namespace tarvik {

class ProcedureRegistry;

// Invoicing of sales contracts, the dealer's fund distribution and the check of invoice pictures.
// Each call is one transaction.
//   wx_htkp (htbh, fph, fplx, kpr, kprq, kpje, url, kpmc, tskp)
//        records the invoice, moves the contract to "2" (已开票) and, where the dealer runs the
//        approval flow and the flow has the step "开票处理", hands the contract to its level
//   wx_zjfb (jxsh)
//        the dealer's money by payment method: rows of an item label fbq and the net amount zj
//        (income less expenditure) of the receipts that are not voided, largest first
//   wx_fpxgsh (jxsh, htbh, bh, shr, shrq)
//        approves an invoice change request and writes its date, kind, title and number into the
//        contract (the amount stays); a request already approved is refused ("信息已审核，无需再次审核。")
//   wx_fjjc (name, content)
//        refuses an invoice picture that is not a JPG, JPEG or BMP file (by its name and by its
//        first bytes) or that is larger than 204800 bytes, with the message the operator sees
void registerInvoicingProcedures(ProcedureRegistry& registry);

// The largest invoice picture the attachment server takes, in bytes.
inline constexpr long long kInvoicePictureLimit = 204800;

} // namespace tarvik
