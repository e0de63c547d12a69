#pragma once

// "图片": the picture of the current line of an order (`PIC` of `T_DD_MX`), one window beside the
// detail view. Its pop-up menu chooses a picture while none is shown (a JPG up to 204800 bytes, a BMP
// up to 2048000 bytes turned into JPEG), saves the shown one to a file, or clears it ("0xffff"); each
// change is applied at once, and a refused one leaves the line as the server keeps it.

#include <QWidget>

class QAction;
class QLabel;

namespace tarvik {

class ClientDataSet;

class Tddxx_pic_f : public QWidget {
    Q_OBJECT
  public:
    Tddxx_pic_f(ClientDataSet* lines, QWidget* parent = nullptr);

    ClientDataSet* ddmx_cds;
    QLabel* Image1;
    QAction *Choose_item, *SaveAs_item, *Clear_item;

    void showLine(); // the current line's picture
    bool pictureShown() const;
    void chooseClick();
    void saveAsClick();
    void clearClick();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    bool store(const QVariant& pic);
    QByteArray shown_;
};

} // namespace tarvik
