#pragma once

// "销售员": the dealer's salespeople (jxs_xsy), searched by whole name and telephone, and the
// dialog that adds or changes one, its name chosen from the dealer's sales staff.

#include "platform/ui/listform.h"

#include <QDialog>

class QLineEdit;

namespace tarvik {

class DBComboBox;

class Txsyf : public ListForm {
    Q_OBJECT
  public:
    Txsyf();
    ~Txsyf() override;

    QLineEdit *NameEdit, *PhoneEdit;
    FormAction *SearchAction, *AddAction, *ChangeAction, *DeleteAction, *CloseAction;

    void RunSearch();
    void AddSalesperson();
    void ChangeSalesperson();
    void DeleteSalesperson();

  protected:
    QueryBuilder buildQuery() override;
};

class Txsyxjf : public QDialog {
    Q_OBJECT
  public:
    explicit Txsyxjf(Txsyf* list, QWidget* parent = nullptr);

    QString EditMode; // "new", or empty for a change
    DBComboBox* NameBox;
    QLineEdit* PhoneEdit;
    FormAction *SaveAction, *CloseAction;

    void Save();

  private:
    Txsyf* list_;
};

} // namespace tarvik
