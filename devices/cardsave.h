#pragma once

// What the issue, recharge and reissue dialogs share: the card written first, then the database in
// one server transaction, and the card put back as it was when the database refuses; the card fields
// of a T_ICXX row; the discount card's password boxes checked.

#include "core/sharedroutines.h"
#include "devices/IcCard_U.h"

#include <QDialog>

class QFormLayout;
class QLineEdit;
class QPushButton;

namespace tarvik {

// The fields of the dataset's current T_ICXX row as a card holds them (password empty).
CardFields CardFromRow(ClientDataSet& row);

// Writes the card; a result other than "写卡成功！" is shown in an error box. Then runs the statements
// as one server transaction; when that fails the card gets back what it held before and failText is
// shown. True when both the card and the database took the change.
bool WriteCardAndStore(const CardFields& card, const SqlBatch& statements, const QString& failText);

// A money record of T_ZMWL: the amount parameter (":czje", ...), the payment and the kind; the other
// values by name (fwzh, fc, wtsh, cph, khmc, czy, rq, sj, khh, updaterq).
QString CardMoneyStatement(const QString& amountParameter, const QString& payment, const QString& kind);

// The discount card's password and its repetition: "请输入打折卡密码！  ", "请输入验证密码！  ",
// "验证密码错误！  " (warnings, the focus on the box concerned).
bool CheckCardPasswords(QLineEdit* password, QLineEdit* repeated);

// Whether the card of that serial has a row of this dealer and outlet already; the rows are found by
// their serial, so a second row would take every later change of the first: "此卡已经发行，不能重复发卡！  "
// (warning) and true. An empty serial (no card found) is left to the card routines.
bool CardSerialRegistered(const QString& serial);

// The card number a new card of this dealer and outlet is offered (sp_getbh 't_icxx'): the highest
// number plus one, the same width with leading zeros; none (empty) when the outlet has no card yet or
// its highest number holds a letter. Only proposed: two dialogs open at once are offered the same
// number, and the save takes it (CardNumberFree, CardNumberTakeStatement).
QString NextCardNumber();

// The statement that takes a new card's number (:fwzh, :fc, :icbh) in the transaction that stores its
// row, refused when a card of the outlet holds it already; first in the statements of an issue and of
// a reissue.
QString CardNumberTakeStatement();

// Whether the card number in box is free at this outlet; an empty one is. When another card holds it
// the save must not go on: a number the dialog proposed and the operator left as it was is replaced
// by the next proposal (proposal follows), and the warning says which number the box holds now; a
// number the operator typed stays as typed, and the warning asks for another. The focus goes to box.
bool CardNumberFree(QLineEdit* box, QString& proposal);

// The server clock as "yyyymmdd", "hh:mm:ss" and the stamp "yyyy-mm-dd hh:mm:ss".
struct CardMoment {
    QString date, time, stamp;
};
CardMoment CardNow();

// A read-only box of the dialogs, grey like the other read-only boxes.
void SetCardBoxEditable(QLineEdit* box, bool editable);

// The recharge and reissue dialogs: the toolbar "确定", "关闭", "帮助", boxes of the list's current row
// (the dataset handed over as the property "Cards"), the buttons "确定" and the cancel button below.
// "确定" runs confirm() and closes with OK when it succeeds.
class CardRowDialog : public QDialog {
    Q_OBJECT
  public:
    CardRowDialog(const QString& name, const QString& caption, QWidget* parent);
    QPushButton *OkButton, *ToolOkButton, *CloseButton, *CancelButton, *HelpButton;
    virtual bool confirm() = 0;

  protected:
    QLineEdit* addBox(const char* caption, const char* name, bool editable);
    void finishLayout(const QString& cancelCaption); // after the boxes
    ClientDataSet* cards() const;
    QString text(const char* field) const; // of the current row, trimmed
    QFormLayout* form_;
};

} // namespace tarvik
