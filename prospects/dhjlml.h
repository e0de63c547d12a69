#pragma once

// The call log "电话记录": the dealer's call records searched, opened in the entry form, deleted,
// their recordings played, counted by hour band, day, month, week and weekday with charts,
// exported, and imported from spreadsheets.

#include "prospects/visitlist.h"

class QComboBox;
class QLineEdit;

namespace tarvik {

class Tdhjlmlf : public VisitListForm {
    Q_OBJECT
  public:
    explicit Tdhjlmlf(QWidget* parent = nullptr);

    ClientDataSet* cds_dhjlml;
    DataGrid* plainGrid; // under the result grid; the export dialog writes it
    QComboBox *kind, *direction, *state;
    QLineEdit* branch;
    MaskEdit *timeFrom, *timeTo;
    FormAction *newAction, *openAction, *deleteAction, *playAction, *chartAction, *templateAction,
        *importAction, *exportDialogAction, *exportAction;

    // Appends a row with the dealer's defaults and the server's date and time ("新建" and the
    // telephone-box routines start from it).
    void appendCall();
    void newCall();
    void openCall();
    void deleteCall();
    void playRecording();
    void exportDialog();
    // The folder of the recordings: the dealer parameter "LY", else "call/" beside the program.
    static QString RecordingFolder();
    static const QHash<QString, QString>& Labels();

  protected:
    QueryBuilder buildQuery() override;
    QVector<StatsRow> readStatsRows(const QString& from, const QString& to) override;
    QString statsCountText(StatsPage page, int rows, qint64 sum) const override;
    void firstShown() override;

  private:
    void openEntry(const QString& mode);
};

} // namespace tarvik
