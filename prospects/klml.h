#pragma once

// The showroom traffic list "来店客流": visits of the dealer searched, opened in the entry form,
// deleted and exported, visitor batches counted by hour band, day, month, week and weekday with
// charts, the counter direction check, and the spreadsheet template and imports.

#include "prospects/visitlist.h"

class QComboBox;
class QLineEdit;

namespace tarvik {

class Tklmlf : public VisitListForm {
    Q_OBJECT
  public:
    explicit Tklmlf(QWidget* parent = nullptr);

    ClientDataSet* cds_klml;
    QComboBox* kind;
    QLineEdit* branch;
    MaskEdit* timeFrom;
    MaskEdit* timeTo;
    QLineEdit* customer;
    QLineEdit* phone;
    FormAction *newAction, *openAction, *chartAction, *directionAction, *deleteAction, *exportAction,
        *importAction, *templateAction;

    void newVisit();
    void openVisit();
    void deleteVisit();
    // The counter's visitors classified one after the other in the entry form; then the list shows
    // its search again, the classified visits among its rows.
    void classifyCountedVisits();

    // The captions of the visit's columns.
    static const QHash<QString, QString>& Labels();

  protected:
    QueryBuilder buildQuery() override;
    QVector<StatsRow> readStatsRows(const QString& from, const QString& to) override;
    void firstShown() override;

  private:
    // The entry form on the list's rows; a saved visit (and every classification) shows in the list
    // and its count at once.
    void openEntry(const QString& mode);
};

// Whole minutes in the showroom from the arrival "hhmmss" to the leave time "hhmm" (taken at 30
// seconds past that minute), rounded down; null when either is empty or not a time.
QVariant MinutesInShowroom(const QString& arrival, const QString& leave);

} // namespace tarvik
