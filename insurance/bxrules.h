#pragma once

// The rules of a policy that do not need its form: the premium total, the received premium kept in
// the contract, the payment-mode memo line and recalculation, the save checks in their order and the
// statements of a confirmation.

#include "core/sharedroutines.h"

#include <QString>
#include <QVector>
#include <utility>

namespace tarvik {

class ClientDataSet;

// The field's text, trimmed ("" when closed, empty or unknown); and writing it.
QString PolicyText(const ClientDataSet* ds, const char* field);
void SetPolicyText(ClientDataSet* ds, const char* field, const QString& value);

// hj = jqx + ccs + bxf + qtx, an empty premium counting 0.
double PremiumTotal(const ClientDataSet* policy);
// The contract's actual amounts follow the received premium (in memory only): sjbxf = ss,
// sjzje = sjck + sjbxf + sjzsf + sjdksxf + sjspf + sjqtf, tkje = sjzje - yszje. Nothing without a row.
void KeepContractReceived(ClientDataSet* contract, double ss);
// The contract's trimmed insurance payment mode ("" without a contract row).
QString ContractPayMode(const ClientDataSet* contract);

// The memo line of a payment-mode change, put before the previous memo.
struct PayModeChange {
    QString date, operatorName, financeStatus, shownMode, newMode, previousMemo;
};
QString PayModeMemo(const PayModeChange& change);

// What a changed payment mode does to the contract: by its finance status "1" the expected total
// and what is owed (kind "contract_expected": ygzje, qkje), by "2" the actual total and the refund
// ("contract_actual": sjzje, tkje); an empty kind for any other status or mode.
struct ContractRecalc {
    QString statement;
    double total = 0, owed = 0;
    QString mode;
};
ContractRecalc RecalcForPayMode(const ClientDataSet* contract, double ss);

// The save's empty-field refusals in their order: the field and its message.
const QVector<std::pair<const char*, const char*>>& PolicySaveChecks();

// The confirmation of a policy with a contract: the policy row as the form holds it, then the
// server's insurance confirmation with its contract, to be run in one transaction.
SqlBatch ConfirmationBatch(const ClientDataSet* policy, const QString& storedPolicyNumber, const QString& date);

// The end date of a new policy: the "yyyymmdd" day a year on (29 February becomes 28 February).
QString PolicyEndDate(const QString& startDate);
// A number the holders' text messages go to: eleven characters beginning with "13" (trimmed).
bool IsTextMessageNumber(const QString& number);

} // namespace tarvik
