#pragma once

// The test-drive list "客户试乘试驾": the dealer's test drives and, with the pending-work tabs on,
// the prospects without one; test drives created, opened and deleted, counted by day and month
// with charts, exported, the declaration printed from its template, and the bookings of the
// micro web site fetched.

#include "prospects/visitlist.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tarvik {

class Tkhscsjmlf : public VisitListForm {
    Q_OBJECT
  public:
    explicit Tkhscsjmlf(QWidget* parent = nullptr);

    ClientDataSet* cds_khscsj;
    DataGrid* plainGrid; // under the result grid; the export dialog writes it
    QCheckBox* useDates;
    QLineEdit *branch, *chassis, *plate;
    MaskEdit *timeFrom, *timeTo;
    QComboBox* satisfaction;
    FormAction *newAction, *bookingsAction, *openAction, *deleteAction, *chartAction, *exportDialogAction,
        *exportAction, *printAction;

    void searchShownPage(); // "检索"
    void newTestDrive();
    void newForPendingProspect(); // double-click on a pending prospect
    void openTestDrive();
    void deleteTestDrive();
    void exportDialog();
    void exportToFile();
    void printDeclaration();
    void fetchBookings();

  protected:
    QueryBuilder buildQuery() override;
    QVector<StatsRow> readStatsRows(const QString& from, const QString& to) override;
    QString statsCountText(StatsPage page, int rows, qint64 sum) const override;

  private:
    void filter(QueryBuilder& q) const;
    void searchPending();
    void openEntry(const QString& mode);
};

// The declaration of the current test drive filled from the template into `target`; false with the
// reason in *error.
bool WriteTestDriveDeclaration(const ClientDataSet& drive, const QString& dealerName,
                               const QString& templateFile, const QString& target, QString* error);

} // namespace tarvik
