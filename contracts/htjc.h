#pragma once

// The handover "出库交车" of a vehicle that passed the PDI (the current row of `cds_ckpdi`): who
// hands over and who takes the vehicle, the customer's rating from the rating device, and "确认",
// which closes the sale on the server (wx_htjc: contract "4", customer archive, vehicle sold), then
// copies the vehicle to the after-sales store where the dealer syncs, queues the delivery text
// message and offers the exit pass where the site has one.

#include <QDialog>
#include <QString>

class QAction;
class QComboBox;
class QLineEdit;
class QTimer;

namespace tarvik {

class Thtjcf : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString CustomerPhone MEMBER CustomerPhone)
  public:
    explicit Thtjcf(QWidget* parent = nullptr);

    QString CustomerPhone;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *MaskEdit1, *Edit6; // see the caption of each
    QComboBox* ComboBox1;                                                 // 不满意原因
    QAction *Close_btn, *sure_spbtn, *khdf_btn;
    QTimer* Timer1; // the rating is read once, ten seconds after the device asked for it

    void sure_spbtnClick();
    void khdf_btnClick();
    void Timer1Timer();

  private:
    void tellSalesManager();
    void copyToAfterSales(const QString& date);
    void printExitPass(const QString& htbh);
    void queueDeliveryMessage(const QString& date, const QString& time);
};

} // namespace tarvik
