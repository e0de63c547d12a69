#pragma once

// The new-prospect type chooser "客户类型": a showroom visitor, a caller or a customer of a
// secondary outlet, each starting a new prospect with its defaults in the prospect editor.

#include <QDialog>

class QPushButton;

namespace tarvik {

class ClientDataSet;

// The defaults every new prospect starts with (dealer, operator, outlet, the server's date and
// time, the dealer's address defaults, "待定", "近期", "观看新车").
void FillNewProspectDefaults(ClientDataSet* prospect);

class Tkhlx_f : public QDialog {
    Q_OBJECT
  public:
    explicit Tkhlx_f(QWidget* parent = nullptr);

    QString DefaultSalesType;    // the sales type proposed for new prospects
    QPushButton* ShowroomButton; // 来店客户
    QPushButton* CallerButton;   // 来电客户
    QPushButton* OutletButton;   // 二级网点客户

    // A button: the new row in cds_gkjdxj, then the editor with the source kind ("ld", "lp", "wd").
    void newProspect(const QString& visitWay, const QString& sourceKind);

  private:
    void readDefaultSalesType();
};

} // namespace tarvik
