#pragma once

// Cards of the demo data that the card tests of several programs issue.

#include "devices/Icxx_u.h"

#include <QLineEdit>
#include <QString>

namespace tarvik::testing {

// The issue dialog filled for a personal card for 何先生's car: 500 paid, 50 given, 10 points (the
// card number left as the dialog proposes it).
inline void fillPersonalCard(TIcxx_f& d) {
    d.CPH->setText(QStringLiteral("浙A12345"));
    d.KHMC->setText(QStringLiteral("何先生"));
    d.DPH->setText(QStringLiteral("LYLE3CA26TK000199"));
    d.KHH = QStringLiteral("100001000001");
    d.CL_DM = QStringLiteral("100001000001");
    d.CZJE->setText(QStringLiteral("500"));
    d.ZSJE->setText(QStringLiteral("50"));
    d.zsjf_edt->setText(QStringLiteral("10"));
}

} // namespace tarvik::testing
