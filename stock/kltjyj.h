#pragma once

// "新建": one stock-age band of the band list, new or opened.

#include <QDialog>

class QPushButton;

namespace tarvik {

class DBEdit;

class Tkltjyj_new : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString EditMode MEMBER EditMode)
  public:
    explicit Tkltjyj_new(QWidget* parent = nullptr);
    QString EditMode; // "new" or "open"
    DBEdit *ts_edit, *ts2_edit, *kl_edit, *fa_edit;
    QPushButton *new_btn, *save_btn, *close_btn;

    void new_btnClick();
    void save_btnClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
};

} // namespace tarvik
