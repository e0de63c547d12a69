#pragma once

// The unlock records "解锁记录": the late prospects that sales managers unlocked in a date range.

#include <QDialog>

class QDateEdit;
class QLabel;

namespace tarvik {

class ClientDataSet;
class DataGrid;

class Tjsjl_f : public QDialog {
    Q_OBJECT
  public:
    explicit Tjsjl_f(QWidget* parent = nullptr);
    ~Tjsjl_f() override;

    QDateEdit *FromDate, *ToDate;
    QLabel* CountLabel;
    DataGrid* Grid;
    ClientDataSet* Records;

    void SearchClick();
    void ExportClick();
};

} // namespace tarvik
