#pragma once

// "文件下载" and "项目管理": the documents the manufacturer publishes for every dealer (wjxz, by
// category, fetched by the HTTP download program) and the tasks it gives the dealer (xmgl on the
// data module's cds_xmgl), with the task form where the dealer reports how it handled an open task.

#include "organisation/exchangeeditor.h"
#include "organisation/exchangelist.h"

class QLabel;

namespace tarvik {

class DBComboBox;

class Twjxzgl : public ListForm {
    Q_OBJECT
  public:
    Twjxzgl();

    DBComboBox* fl_cmb;
    QLabel* wait_pbx;
    FormAction *SearchAction, *CloseAction, *DownloadAction;

    void RunSearch();
    void Download();

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;
};

class Txmgl : public ExchangeList {
    Q_OBJECT
  public:
    Txmgl();
    FormAction *SearchAction, *OpenAction, *CloseAction;
    void OpenTask();

  protected:
    QueryBuilder buildQuery() override;
};

class Txmglbj : public ExchangeEditor {
    Q_OBJECT
  public:
    explicit Txmglbj(QWidget* parent = nullptr);

    QLabel* badge_lbl;

    void ShowRow() override;
    void Upload();

  protected:
    void firstShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tarvik
