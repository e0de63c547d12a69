#pragma once

// The market-activity picker "市场活动选择": the dealer's activities submitted in a date range;
// the chosen one's number and theme go into the prospect.

#include <QDialog>

class QDateEdit;

namespace tarvik {

class DataGrid;

class Tschdxzf : public QDialog {
    Q_OBJECT
  public:
    explicit Tschdxzf(QWidget* parent = nullptr);
    ~Tschdxzf() override;

    QDateEdit *FromDate, *ToDate;
    DataGrid* Grid;

    void SearchClick();
    void OpenClick();
};

} // namespace tarvik
