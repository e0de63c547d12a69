#pragma once

// The dealer's sales switches, payment modes and the operator's discount limits: the login reads
// the limits, the main window the switches as it is created.

#include <QString>

namespace tarvik {

extern double CarDiscountLimit;   // yhje of the operator
extern double MonthDiscountLimit; // yyhje of the operator

// --- dealer switches and payment modes, read when the main window is created
extern bool DirectSaleAllowed, FreeVehicleSearch, DecorationInContracts, AllowZeroStockDecoration,
    AllowDuplicateProspectPhone;
extern QString InsurancePayMode, PlateFeePayMode, ReceiptMode;
extern double InterestRate; // the dealer's interest rate in percent

} // namespace tarvik
