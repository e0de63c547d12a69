#pragma once

// "销售业务毛利核算" (Txsywmlhsmlf, YWML): the dealer's monthly new-car business gross-profit records,
// a header in xsywmlhsml with its income lines in xsywmlhsnr; new and opened records in the record
// form, a record deleted with its lines in one server transaction.

#include "reports/lrhsparts.h"

#include <QHash>
#include <QString>
#include <QVector>

namespace tarvik {

// The header's columns with their bands, in the list's order.
const QVector<ProfitColumn>& NewCarGrossProfitColumns();

class Txsywmlhsmlf : public ProfitAccountList {
    Q_OBJECT
  public:
    explicit Txsywmlhsmlf(QWidget* parent = nullptr);

    ClientDataSet* cds_xsywmlhsnr; // the lines of the record the form shows

    void newClick() override;
    void openClick() override;
    void deleteRecord() override;
};

// One income line of a record.
struct GrossProfitLine {
    QString part; // 收入部分
    double zcxssr = 0, dyckcb = 0, hscb = 0, xxs = 0, jxs = 0;
};

// The figures of a record: the four subtotals, income I, the actual and adjusted material costs Ms
// and Mt, outbound cost Co, accounting cost Ch, output tax X, surcharge S, 考核毛利 and 毛利率. The
// lines count only when there are two or more; without income the calculation fails (ok false).
struct GrossProfitFigures {
    bool ok = false;
    double zjclcb_xj = 0, wxzrcb_xj = 0, qtfy_xj = 0, tjml_xj = 0;
    double income = 0, ms = 0, co = 0, mt = 0, ch = 0, x = 0, s = 0, khml = 0, mll = 0;
};
GrossProfitFigures NewCarGrossProfit(const QHash<QString, double>& header, const QVector<GrossProfitLine>& lines);

} // namespace tarvik
