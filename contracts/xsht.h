#pragma once

// The sales contract record: the shared contract dataset `cds_xsht` of the data module with its
// column labels and amount formats, its line sets (decoration `cds_xszs`, other items `cds_shxm`,
// strategy lines `cds_htxscl`), the defaults of a new contract, loading one contract with its
// lines, and the contract number drawn on the server.
//
// The decoration and other item lines live in their own datasets of the data module, read for the
// contract and written with it: the save applies the contract, both line sets, the strategy lines
// and the stock rows in one server call and one server transaction (see htsave.h).

#include <QString>
#include <QVariant>

namespace tarvik {

class ClientDataSet;

// Labels and formats of the contract and line datasets, once per data module (later calls do nothing).
void SetUpContractRecord();

// Opens `cds_xsht` empty when it is closed and appends a new contract of the business type `ywlx`
// with the defaults of a new row (dealer, outlet, dates, salesperson, payment and advance flags).
void AppendNewContract(const QString& ywlx);

// Loads one contract of the dealer into `cds_xsht`; false when the dealer has no such contract.
bool LoadContract(const QString& htbh);

// Reads the decoration and other item lines of a contract into `cds_xszs` and `cds_shxm` (empty
// for a contract without a number yet).
void LoadContractLines(const QString& htbh);

// The strategy lines of a contract into `cds_htxscl` (opened empty for a new contract).
void OpenStrategyLines(const QString& htbh);

// The next contract number, reserved on the server: "yymm" of today's server date and a serial.
QString DrawContractNumber();

// Today's server date "yyyymmdd" (ServerDateCompact, read from the server when nothing has set it yet).
QString ContractToday();

// An amount as the contract lists show it: two decimals ("0.00"); an empty amount shows empty.
QString TwoDecimalAmount(const QVariant& v);

// The text of a contract column of the current row, trimmed ("" when the column is missing).
QString ContractText(const char* field);

} // namespace tarvik
