#pragma once

// "客户信息": what the system knows of the buyer of a vehicle, or of a customer name: the customer
// archive, the contract receipts, the return visits, the prospect follow-ups and the text messages,
// of every dealer. The vehicle query opens it for its current vehicle.

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;

namespace tarvik {

class DataGrid;
class FormAction;
class PrivateQuery;

class Tkhxxlf : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString ChassisNo MEMBER ChassisNo)
    Q_PROPERTY(QString CustomerName MEMBER CustomerName)
  public:
    explicit Tkhxxlf(QWidget* parent = nullptr);
    ~Tkhxxlf() override;

    // Set by the opener: the form searches them as it is shown.
    QString ChassisNo, CustomerName;
    QLineEdit *khmc_edt, *dph_edt;
    QLabel* jg_label;
    DataGrid *archiveGrid, *receiptGrid, *visitGrid, *followUpGrid, *messageGrid, *prospectGrid, *contractGrid;
    FormAction *search_btn, *open_btn, *close_btn;

    ClientDataSet* cds_dxjl() const;
    void search_btnClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    std::unique_ptr<PrivateQuery> dxjl_, empty_;
    bool shown_ = false;
};

} // namespace tarvik
