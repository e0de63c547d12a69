#pragma once

// The visit-kind chooser "二手车客户类型" of the used-car buyer list: a showroom visitor, a caller
// or a customer of a secondary outlet, each starting a new buyer prospect with its defaults in the
// buyer editor. While it is open, Ctrl+1, Ctrl+2, Ctrl+3 and Ctrl+0 press its buttons from anywhere
// in the application.

#include <QDialog>

class QPushButton;
class QShortcut;

namespace tarvik {

class Tesc_khlx_f : public QDialog {
    Q_OBJECT
  public:
    explicit Tesc_khlx_f(QWidget* parent = nullptr);

    QPushButton* ShowroomButton; // &1.来店客户
    QPushButton* CallerButton;   // &2.来电客户
    QPushButton* OutletButton;   // &3.二级网点客户
    QPushButton* QuitButton;     // &0.退出

    // A kind's button: the new row in cds_esc_gkjdxj with its defaults, then the editor.
    void newProspect(const QString& visitWay, const QString& visitKind);
};

// Appends a new buyer prospect of the logged-in operator to dm2->cds_esc_gkjdxj (opened empty)
// with the defaults of its visit way ("来店" also takes the dealer's district).
void AppendNewUsedCarBuyer(const QString& visitWay);

} // namespace tarvik
