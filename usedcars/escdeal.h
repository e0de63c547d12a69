#pragma once

// The used-car deal (esc_jy) as every used-car form meets it: its purchase states, the number of a
// new deal, the defaults of a new deal, the VIN checks before a deal is saved, the state steps that
// the server makes (a state is a condition of its statement), the approval, and the copy of a
// seller prospect into a deal.

#include <QString>

namespace tarvik {

class ClientDataSet;

// Purchase states (esc_jy.zt).
inline constexpr const char* kDealVoided = "0";
inline constexpr const char* kDealSaved = "1";
inline constexpr const char* kDealConfirmed = "2";
inline constexpr const char* kDealApproved = "3";
inline constexpr const char* kDealRefused = "4";
inline constexpr const char* kDealInStock = "5";
inline constexpr const char* kDealConsignmentCancelled = "6";

// The next deal number of the dealer for the server date ("yyyymmdd"): "yyyymm" + four digits,
// reserved on the server (sp_getzyh_esc "esc_cg_ddml").
QString NewDealNumber(const QString& date);

// The defaults of a new deal (operator, the four "0" flags, 国产, 小轿车, 手动, 家庭使用, 在厂, no state).
void SetNewDealDefaults(ClientDataSet& deal);

// The VIN checks before a deal is saved: for a new deal, another deal of the VIN not handed over
// ("该底盘号对应车辆已在仓库，不能再次购入！"); always, the VIN in stock ("该底盘号对应车辆已在仓库，不能再次入库！").
// Answers the refusal, empty when the VIN may be saved.
QString DealVinRefusal(const QString& vin, bool newDeal);

// Moves the deal from the state `from` to `to` on the server (wx_esc_cg_zt), with the stock rows
// the step takes back, in one transaction; a deal that another workstation moved meanwhile is
// refused with the server's message (thrown).
void MoveDeal(const QString& jxsh, const QString& zyh, const char* from, const char* to);
// Approves a confirmed deal (escqr): state "3", the seller prospect won, the stock row made.
void ApproveDeal(const QString& jxsh, const QString& zyh, const QString& operatorName);

// Copies the current seller prospect (esc_jxs_gkjd_sg) into the current deal, each value trimmed.
void CopySellerProspect(const ClientDataSet& seller, ClientDataSet& deal);

} // namespace tarvik
