#pragma once

// "汽车放大图": a car picture as large as the window allows; any key closes it.

#include <QDialog>

namespace tarvik {

class PictureView;

class Tzoom : public QDialog {
    Q_OBJECT
  public:
    explicit Tzoom(QWidget* parent = nullptr);
    PictureView* ShockwaveFlash1;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace tarvik
