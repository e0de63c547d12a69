#pragma once

// The new-car sales profit account "销售核算利润" (XSLR): the dealer's monthly records of xshslr,
// entered one by one in the record form (which computes the derived figures) or imported.

#include "reports/lrhsparts.h"

#include <QHash>

namespace tarvik {

class Txshslrmlf : public ProfitAccountList {
    Q_OBJECT
  public:
    explicit Txshslrmlf(QWidget* parent = nullptr);

    void newClick() override;
    void openClick() override;
};

// The nine derived figures of a record from its inputs (fields of xshslr; a missing input is 0):
// hsml, dyhsxsml, bmdlfy_dyhs, xj (MIS人员 subtracted), gtfy_dyhs, dz_dyhs (yearly rent ÷ 12 × share),
// fyhj, xshstjlr, tzhxshstjlr.
QHash<QString, double> NewCarProfitFigures(const QHash<QString, double>& inputs);

} // namespace tarvik
