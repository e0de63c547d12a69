#pragma once

// The modes the dispatcher sets before it opens a form.

#include <QString>

namespace tarvik {

extern QString AccessoryOrderKind; // "2" accessories, "3" care products
extern QString StockFormMode;      // "1" opened as "KLJG", "0" as "KCGL"

} // namespace tarvik
