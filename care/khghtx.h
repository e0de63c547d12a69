#pragma once

// "提醒处理": one care reminder of the care list (its current row, in edit state), with the customer's
// reminders of the extraction period below. 确定提醒 writes the handling and, for a quarterly
// inspection, the archive's next inspection date in one transaction.

#include "platform/ui/workforms.h"

#include <QHash>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvik {

class ClientDataSet;
class DataGrid;

class Tkhgh_tx_f : public EntryForm {
    Q_OBJECT
  public:
    Tkhgh_tx_f(ClientDataSet* reminder, ClientDataSet* history, QWidget* parent = nullptr);

    QHash<QString, QWidget*> Boxes; // by field name
    QLineEdit *JSTX_edit, *hjid_edit;
    QComboBox *txfs_combo, *lpmc_combo, *txjg_combo;
    DataGrid* HistoryGrid;
    QPushButton *ok_btn, *close_btn, *dial_btn;

    void confirmClick();
    void dialClick();
    // The next quarterly inspection a reminder of `today` proposes: three months on, the day clamped.
    static QString NextInspection(const QString& today);

  protected:
    void firstShown() override;

  private:
    QString text(const char* field) const;
    ClientDataSet* reminder_;
};

} // namespace tarvik
