#pragma once

// "库龄条件设置": the dealer's stock-age bands (name, lower and upper bound in days, label), listed
// from the shared dataset the stock list loaded; added, edited and deleted here.

#include <QDialog>

class QPushButton;

namespace tarvik {

class DataGrid;

class Tkltsf : public QDialog {
    Q_OBJECT
  public:
    explicit Tkltsf(QWidget* parent = nullptr);
    DataGrid* grid;
    QPushButton *add_btn, *edit_btn, *delete_btn, *close_btn;

    void add_btnClick();
    void edit_btnClick();
    void delete_btnClick();

  private:
    void openEditor(const QString& mode);
};

} // namespace tarvik
