#pragma once

// The focus-point picker "关注点选择": seven points and a free word, written into the prospect's
// focus points (gzd of dm->cds_gkjdxj) joined by "," in the boxes' order.

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace tarvik {

class Tgzdf : public QDialog {
    Q_OBJECT
  public:
    explicit Tgzdf(QWidget* parent = nullptr);

    QList<QCheckBox*> Points; // "性能", "价格", "外观", "内饰", "油耗", "服务", "配件价格"
    QLineEdit* Other;         // "其他"
    QString FocusPointText;

    void OkClick();
};

} // namespace tarvik
