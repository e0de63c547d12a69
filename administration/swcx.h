#pragma once

// "登陆日志": the dealer's logins, who is online, logins per operator, clearing old records.

#include "platform/ui/workforms.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace tarvik {

class DataGrid;
class DBDateEdit;
class FormAction;

class Tswcxf : public WorkForm {
    Q_OBJECT
  public:
    Tswcxf();
    ~Tswcxf() override;

    DBDateEdit *FromDate, *ToDate;
    QComboBox* StateBox;
    QLineEdit *PcEdit, *OperatorEdit;
    QLabel *CountLabel, *WaitLabel;
    QTabWidget* Pages;
    DataGrid *QueryGrid, *CountGrid;
    FormAction *CloseAction, *SearchAction, *ClearAction, *CountAction, *ExportAction;

    void SpeedButton3bClick();  // 检索
    void SpeedButton11bClick(); // 清除
    void SpeedButton1bClick();  // 统计
    void SpeedButton8bClick();  // 导出
    void StateClick();
    void CountDoubleClick();

  private:
    void showCount(int rows);
    void pageChanged();
    bool switching_ = false;
};

} // namespace tarvik
