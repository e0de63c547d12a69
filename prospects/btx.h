#pragma once

// The required-field settings "必填项设置": which fields of a form the dealer's outlet must fill,
// kept per dealer, branch, form and category in dm_btx and read by the shared required-field check.

#include <QDialog>
#include <QPair>
#include <QVector>

class QListWidget;

namespace tarvik {

class Tbtx_f : public QDialog {
    Q_OBJECT
  public:
    // The candidates are the form's fields with their titles, in the form's order.
    explicit Tbtx_f(QVector<QPair<QString, QString>> candidates, QWidget* parent = nullptr);

    // Shows the settings of a form modally.
    static void ShowRequiredFieldSettings(const QVector<QPair<QString, QString>>& candidates,
                                          const QString& formKey, const QString& category,
                                          QWidget* parent = nullptr);

    QString SettingsFormKey, SettingsCategory;
    QListWidget* Items;

    void load();
    void SelectAllClick();
    void SelectNoneClick();
    void OkClick();

  private:
    QVector<QPair<QString, QString>> candidates_;
};

} // namespace tarvik
