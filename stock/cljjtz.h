#pragma once

// The purchase-price change log of stock vehicles (cljjtz): every change of a vehicle's purchase
// price made on its edit forms is appended, numbered per dealer and chassis.

#include <QString>

namespace tarvik {

// Appends one entry (the prices and the receiving date as the calling form shows them); false and
// nothing written for an empty chassis number. A failing insert reaches the caller.
bool AppendPriceChangeLog(const QString& chassis, const QString& oldPrice, const QString& newPrice,
                          const QString& receivingDate);

} // namespace tarvik
