#pragma once

// "自定义报表函数库": the functions the server evaluates in custom spreadsheet reports (b_hs), listed
// by 检索; opened modally from "自定义报表操作".

#include "platform/ui/listdialog.h"

namespace tarvik {

class TreportFunf : public ListDialog {
    Q_OBJECT
  public:
    explicit TreportFunf(QWidget* parent = nullptr);
    QAbstractButton *search_btn, *close_btn;
    void search(); // 检索
};

} // namespace tarvik
