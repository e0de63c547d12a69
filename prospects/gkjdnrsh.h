#pragma once

// The follow-up audit "潜在客户回访跟进审核": the follow-ups of the audit list's current prospect,
// each opened in the follow-up entry to be confirmed there.

#include "prospects/prospectcolumns.h"

#include <QDialog>

class QCheckBox;

namespace tarvik {

class Tgkjdnrshf : public QDialog {
    Q_OBJECT
  public:
    explicit Tgkjdnrshf(QWidget* parent = nullptr);

    DateRangeControls Dates; // 跟进日期 ... 至
    QCheckBox* UnauditedBox; // 跟进未审核
    DataGrid* Grid;

    void SearchClick(); // 检索
    void OpenClick();   // 打开, double-click
};

} // namespace tarvik
