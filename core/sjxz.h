#pragma once

// The shared date picker "日期选择": a borderless month calendar that opens on the server's date
// (not the workstation's) and gives the chosen day as eight digits "yyyyMMdd".
//
//   Tsjxz_f picker;
//   QString day;
//   picker.PickDate(day);
//   if (!day.isEmpty()) { ds->Edit(); ds->FieldByName("rq").SetAsString(day); }

#include <QDialog>

class QCalendarWidget;
class QPushButton;

namespace tarvik {

class ClientDataSet;

class Tsjxz_f : public QDialog {
    Q_OBJECT
  public:
    explicit Tsjxz_f(QWidget* parent = nullptr);

    QCalendarWidget* day_MC;
    QPushButton* btnOk;     // "确定（&O）"
    QPushButton* btnCancel; // "取消（&C）"

    // Shows the picker modally; `date` is the chosen day on OK, empty otherwise.
    void PickDate(QString& date);
    // The calendar's day as the picker answers it.
    QString ChosenDate() const;

    void FormShow(); // the calendar goes to the server's date

  protected:
    void showEvent(QShowEvent* event) override;
};

// The "..." button beside a date field: picks a day and, on OK, puts the dataset into edit mode and
// stores the eight digits in the field; a cancelled pick leaves the field as it was. Answers
// whether a day was stored.
bool PickDateInto(ClientDataSet& dataSet, const QString& fieldName, QWidget* parent = nullptr);

} // namespace tarvik
