#pragma once

// "二手车照片": the six further photos of a deal (esc_jy_tp, one row per deal under the deal's own
// dealer), each in its box with the menu 选择照片, 图片另存为 …, 清除图片; in "Y" mode a deal without a
// row gets one at once, and closing asks whether to save the changes.
//
// Opening contract: the opener sets PhotoEditFlag ("Y" or "N"), PhotoDealNo, PhotoVin and the deal's
// dealer PhotoDealer (the logged-in dealer when not set) and shows the form modally (class name
// "Tesc_zp_F").

#include <QDialog>

class QAction;

namespace tarvik {

class EscPhotoBox;

class Tesc_zp_F : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString PhotoEditFlag MEMBER PhotoEditFlag)
    Q_PROPERTY(QString PhotoDealNo MEMBER PhotoDealNo)
    Q_PROPERTY(QString PhotoVin MEMBER PhotoVin)
    Q_PROPERTY(QString PhotoDealer MEMBER PhotoDealer)
  public:
    explicit Tesc_zp_F(QWidget* parent = nullptr);

    QString PhotoEditFlag, PhotoDealNo, PhotoVin, PhotoDealer;
    QString CurrentPicture; // "pic1" … "pic6": the photo the menu acts on
    EscPhotoBox* Boxes[6];
    QAction *Choose_item[6], *SaveAs_item[6], *Clear_item[6];

    void chooseClick();
    void saveAsClick();
    void clearClick();
    int boxOf(const QString& column) const;

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void formShow();
    bool shown_ = false;
};

} // namespace tarvik
