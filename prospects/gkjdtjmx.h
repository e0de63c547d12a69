#pragma once

// The statistics detail "潜在客户统计明细": the prospects behind a cell of the prospect statistics,
// read-only, to look at and export. The statistics form sets the command text of cds_gkjd, opens
// it and shows this form modally.

#include <QDialog>

namespace tarvik {

class ClientDataSet;
class DataGrid;

class Tgkjdtjmxf : public QDialog {
    Q_OBJECT
  public:
    explicit Tgkjdtjmxf(QWidget* parent = nullptr);

    ClientDataSet* cds_gkjd; // owned by the form (provider "dsp_pub")
    DataGrid* Grid;

    void ExportClick(); // 导出
};

} // namespace tarvik
