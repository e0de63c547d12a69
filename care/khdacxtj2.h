#pragma once

// "统计条件": the conditions and the grouping mode of the free archive statistics. It stays on top,
// starts empty with the mode "按车系" each time it is shown, and hands its choice to the statistics
// form through `onConfirm`, which answers whether the form may close.

#include "platform/data/querybuilder.h"

#include <QDialog>
#include <QHash>
#include <QVector>
#include <functional>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace tarvik {

class MaskEdit;

class Tkhdacxtjf2 : public QDialog {
    Q_OBJECT
  public:
    explicit Tkhdacxtjf2(QWidget* parent = nullptr);

    QVector<QRadioButton*> Modes;
    QHash<QString, QWidget*> Boxes; // by the box's object name
    int mode() const;               // index into ArchiveStatModes()
    void setMode(int index);
    // Empties every box and selects 按车系.
    void reset();
    // The conditions of the filled boxes, in their order, after the dealer term.
    QueryBuilder conditions(const QString& select) const;
    QLineEdit* edit(const char* name) const;
    QComboBox* combo(const char* name) const;
    MaskEdit* date(const char* name) const;

    std::function<bool()> onConfirm; // 确定: true closes the form
    void confirmClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tarvik
