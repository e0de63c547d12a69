#pragma once

// "配件图片": the picture of a catalogue item (a file of "pic_jp"), stretched and centred, with 关闭;
// modal, centred on its owner.

#include <QDialog>

class QLabel;
class QPushButton;

namespace tarvik {

class Tjpdd_pic_f : public QDialog {
    Q_OBJECT
  public:
    Tjpdd_pic_f(const QString& fileName, QWidget* parent = nullptr);
    QString FileName;
    QLabel* Image1;
    QPushButton* Close_btn;
};

} // namespace tarvik
