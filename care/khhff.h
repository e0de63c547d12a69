#pragma once

// "交车回访": one visit after the handover (the current row of the register's `cds_sjhf`). A new
// visit is written with the next number of the dealer's visits of the vehicle, drawn in the saving
// transaction; 再次回访 records a further visit from the current one (the row keeps its number with
// the edited values, a copy gets the next number), both in one transaction.

#include "platform/data/params.h"
#include "platform/ui/documentform.h"

class QComboBox;

namespace tarvik {

class ClientDataSet;

class Tkhhff : public DocumentForm {
    Q_OBJECT
  public:
    Tkhhff(ClientDataSet* visits, const QStringList& stations, QWidget* parent = nullptr);

    FormAction *save_btn, *close_btn, *again_btn;

    bool saveClick();
    bool againClick();
    void addPhrase(const QString& field); // double click on a phrase memo

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Params rowValues() const;
};

// "回访评价（双击选中）": the common phrases (b_hfxx) in the scratch dataset; a double click closes it.
class Tkhhfnrf : public QDialog {
    Q_OBJECT
  public:
    explicit Tkhhfnrf(QWidget* parent = nullptr);
};

} // namespace tarvik
