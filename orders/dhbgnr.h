#pragma once

// The discount request "折扣申请报告" of an order: the order's lines above, the request's lines
// below with the requested unit price typed by the dealer. The opener puts the request into the
// data module's cds_dhbgml (in edit or insert state) and, for an editable request, the order's lines
// into cds_ddnr. Saved whole by the server; opened by class name from the order list.

#include <QDialog>

class QLineEdit;

namespace tarvik {

class DataGrid;
class FormAction;

class Tdhbgnrf : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
  public:
    explicit Tdhbgnrf(QWidget* parent = nullptr);
    ~Tdhbgnrf() override;

    // A request no longer editable: the order's lines hidden, every button but 退出 disabled.
    void SetReadOnlyView();

    QString OpenMode;
    QLineEdit *ReporterEdit, *DateEdit, *NumberEdit, *MemoEdit;
    DataGrid* OrderGrid;
    DataGrid* LinesGrid;
    FormAction *SaveAction, *AddAction, *DeleteAction, *ExitAction;

  private:
    void addLine();
    void deleteLine();
    void save();
};

} // namespace tarvik
