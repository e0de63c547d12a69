#pragma once

// The follow-up entry "潜在客户回访跟进": one follow-up of a prospect entered or changed and saved
// through the server procedure that also moves the prospect on (level, last follow-up, count, due
// date, defeat), and a manager's approval of a follow-up.
//
// Opening contract: the caller puts dm->cds_gkjdgj on the prospect's follow-ups and either appends a
// row (jxsh, zyh, gjr, gjsj, fs) with EntryMode "new" or puts the current follow-up into edit state,
// then shows the form modally. The prospect of a new follow-up is the row's zyh, else the current
// row of dm->cds_gkjd.

#include "platform/data/clientdataset.h"
#include "platform/ui/documentform.h"

class QLineEdit;

namespace tarvik {

class DBComboBox;
class DBMemo;

class Tgkjdgjf : public DocumentForm {
    Q_OBJECT
    Q_PROPERTY(QString EntryMode MEMBER EntryMode)
  public:
    explicit Tgkjdgjf(QWidget* parent = nullptr);
    ~Tgkjdgjf() override;

    QString EntryMode; // "new" inserts; anything else changes the current follow-up
    // Shows the follow-up without a save or an approval: nothing of it is offered to change.
    bool ShowOnly = false;
    // The prospect editor that opened the form, whose save button follows the reread prospect.
    QPointer<DocumentForm> Prospect;

    FormAction *save_btn, *sh_btn, *close_btn;
    QLineEdit *gjsjEdit, *lxdhEdit, *lxrEdit;

  public slots:
    void save_btnClick();
    void sh_btnClick();
    void purposeStateChosen();

  public:

  protected:
    void firstShown() override;

  private:
    QString prospectNo() const;
    QString text(const QString& field) const;
    void reloadFollowUps(const QString& zyh);
    void setDefeatEditable(bool on);
};

} // namespace tarvik
