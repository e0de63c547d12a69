#pragma once

namespace tarvik {

class ProcedureRegistry;

// The follow-up steps of signed contracts. Each call is one transaction.
//   psCreateXSD_SH2WX (jxsh, fgsh, htbh)
//        hands the contract's accessory sale to the after-sales store when the accessory
//        department confirms it: one sale record of the station (fwzh = jxsh, fc = fgsh) for the
//        contract, numbered "XS" + contract number; a contract already handed over keeps its
//        record; a contract the dealer does not have is refused ("销售合同不存在！")
//   wx_yhsh_sq (jxsh, htbh, lb, je, sqr, sqrq, sqnr, shzw, shjb)
//        files a discount request of the dealer's contract under the contract's next number (the
//        dealer's highest for it plus 1) and answers that number as the row "bh"
//   wx_yhsh_sp (jxsh, htbh, bh, spje, shyj, shjg, shr, shsj)
//        decides a discount request (zt "1", the result shjg "1" passed or "0" refused, approver,
//        time, amount and opinion) and writes approver and amount into the contract's yhr and yhje;
//        a request already decided is refused ("该优惠申请信息已经审批。")
//   wx_jc_towx (fwzh, fc, dph, jxsh, gcdw, xcbyrq)
//        the handed-over vehicle into the after-sales store of station fwzh / branch fc: the
//        station's earlier vehicle row of the chassis gives way (the store keeps one per chassis;
//        another station's is refused, "该车辆已在其他服务站登记！"); a customer number and a
//        vehicle code are drawn and a vehicle row ("在用", next service on xcbyrq at 5000 km, garage
//        gcdw) and a customer row are inserted from the dealer's customer archive of the chassis
//   wx_tcfjjc (name, content, kind)
//        refuses a vehicle return's attachment: kind "rar" the application report (a RAR archive),
//        else the picture (JPG, JPEG or BMP), each judged by its name and its first bytes, and
//        either larger than kReturnAttachmentLimit bytes, with the message the operator sees
//   wx_deldkhsq (jxsh, zyh)
//        deletes the dealer's fleet application with its lines; one reviewed (zt after "1") is
//        refused ("申请报告已经审核，不能删除。"), another dealer's is not found
void registerContractFollowUpProcedures(ProcedureRegistry& registry);

// The largest attachment of a vehicle return, in bytes.
inline constexpr long long kReturnAttachmentLimit = 504800;

} // namespace tarvik
