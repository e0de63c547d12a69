#pragma once

// "订单详情——空格键关闭窗口": the read-only view of an order that is no longer unconfirmed: its header
// values, its state, its lines (title click sorts), the printed purchase note (states "4", "5") and
// stock-in note (state "6"), the amount update while no payment was processed, and the line picture
// of a "P" order (Tddxx_pic_f). Releasing the Space key closes it.

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class Tddxx_pic_f;

class Tddmx_browse_f : public QDialog {
    Q_OBJECT
  public:
    Tddmx_browse_f(ClientDataSet* order, ClientDataSet* lines, QWidget* parent = nullptr);
    ~Tddmx_browse_f() override;

    ClientDataSet *dd_cds, *ddmx_cds;
    QLabel* StatusLabel;
    DataGrid* DBGrid1;
    QPushButton *Purchase_btn, *Stockin_btn, *Update_btn, *Export_btn, *Help_btn, *Close_btn;
    QPointer<Tddxx_pic_f> PictureWindow; // made on first use

    void purchaseNoteClick();
    void stockInNoteClick();
    void updateAmountsClick();
    void lineDoubleClicked();

  protected:
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    void preview(const QString& templateName);
};

} // namespace tarvik
