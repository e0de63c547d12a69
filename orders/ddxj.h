#pragma once

// The order editors: the weekly dispatch plan "周发车计划", which takes its lines from the month's
// confirmed plan quota, and the special order "订单明细", picked from the configuration catalogue.
// Both edit the order header in `cds_ddml` and the lines (the scratch set of a new order or the
// order's own), compute the totals and fees, and save through the server in one transaction, which
// draws the numbers of a new order.

#include "platform/ui/datagrid.h"

#include <QDialog>

class QCheckBox;
class QGridLayout;
class QToolBar;
class QVBoxLayout;

namespace tarvik {

class CarCatalogue;
class ClientDataSet;
class DBComboBox;
class DBEdit;
class FormAction;
class Tddmlf;

class OrderEditor : public QDialog {
    Q_OBJECT
  public:
    // Set by the list before Prepare: "new" for a new order, the award per car (0 when editing, and
    // for special orders), the dealer's shop subsidy per car.
    QString OpenMode;
    double AwardAmount = 0;
    double ShopSubsidy = 0;
    bool IsNew() const { return OpenMode == QLatin1String("new"); }
    // The lines shown: the scratch set of a new order or the order's own.
    void Prepare();
    ClientDataSet* Lines() const { return lines_; }

    DBComboBox* TypeBox;
    DBEdit *OrdererEdit, *NoteEdit, *AddressEdit, *TimeEdit, *CityEdit, *MonthEdit, *ConsigneeEdit,
        *PhoneEdit;
    DataGrid* LineGrid;
    FormAction *AddAction, *DeleteAction, *SaveAction, *ConfirmAction, *HelpAction, *CloseAction;

    void DeleteLine();
    // 保存 (status "0" for a new order) and 确认 / 上传 (status "1").
    void Save(bool confirm);

  protected:
    OrderEditor(Tddmlf* list, const char* name, const char* caption, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The line grid's columns; the editable ones are dhs, xsbz, ns, yjjlf and flf.
    void setLineColumns(const QVector<GridColumn>& columns);
    // The refusal of the current line when the order is saved (confirm: confirmed or uploaded);
    // empty when it may go. None by default: the lines' quantities are the dealer's to choose.
    virtual QString lineRefusal(bool confirm) const { (void)confirm; return QString(); }
    // The refusal of the order's lines and totals before saving; empty when it may be saved.
    virtual bool checkOrder(int quantity) = 0;
    // The option surcharge of a line beyond the catalogue options it names.
    virtual double extraSurcharge(double quantity) { (void)quantity; return 0; }
    virtual QString numberLetter() const = 0;
    virtual const char* message(bool confirm, bool saved) const = 0;
    virtual void beforeSave() {}
    bool beforeSaveOk_ = true;
    QToolBar* toolBar_;
    QGridLayout* header_;
    QVBoxLayout* body_;
    Tddmlf* list_;
    ClientDataSet* lines_ = nullptr;
};

class Tddxjf : public OrderEditor {
    Q_OBJECT
  public:
    explicit Tddxjf(Tddmlf* list, QWidget* parent = nullptr);
    DBComboBox* WeekBox;
    QCheckBox* AllBox;
    DataGrid* QuotaGrid;
    void AddLines(); // 增加

  protected:
    bool checkOrder(int quantity) override;
    QString numberLetter() const override { return QStringLiteral("M"); }
    const char* message(bool confirm, bool saved) const override;
    void beforeSave() override;

  private:
    bool addFromQuota();
};

class Tddxjtsf : public OrderEditor {
    Q_OBJECT
  public:
    explicit Tddxjtsf(Tddmlf* list, QWidget* parent = nullptr);
    CarCatalogue* Catalogue;
    FormAction *AlbumAction, *AddOptionAction, *ClearOptionAction;
    void AddLine(); // 增加
    void ClearOptions();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    QString lineRefusal(bool confirm) const override;
    bool checkOrder(int quantity) override;
    double extraSurcharge(double quantity) override;
    QString numberLetter() const override { return QStringLiteral("T"); }
    const char* message(bool confirm, bool saved) const override;

  private:
    bool shown_ = false;
};

} // namespace tarvik
