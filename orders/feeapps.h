#pragma once

// The two fee applications of an order, the network-operation evaluation award (网络运营费) and the
// customer support fee (客户支持费): twin lists of the dealer's applications by application date and
// state, and twin dialogs that ask for more than the order's regular amount, up to the balance of
// the dealer's fee account at the order's sales company. The twins differ only in their kind.

#include "platform/ui/listform.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tarvik {

class DBDateEdit;
class DBEdit;

enum class FeeKind { Network, Support };

// The balance of the kind's account of the dealer at a sales company, as a number text ("0" without
// an entry).
QString FeeBalance(FeeKind kind, const QString& xsgsdm);

class FeeApplicationList : public ListForm {
    Q_OBJECT
  public:
    explicit FeeApplicationList(FeeKind kind);
    ~FeeApplicationList() override;
    FeeKind Kind() const { return kind_; }

    DBDateEdit* DateFrom;
    DBDateEdit* DateTo;
    QComboBox* StatusBox;
    FormAction *SearchAction, *OpenAction, *DeleteAction, *CloseAction;

  protected:
    QueryBuilder buildQuery() override;

  private:
    void openApplication();
    void deleteApplication();
    FeeKind kind_;
};

class FeeApplicationDialog : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode READ openMode WRITE setOpenMode)
    Q_PROPERTY(QString Balance READ balance WRITE setBalance)
  public:
    explicit FeeApplicationDialog(FeeKind kind, QWidget* parent = nullptr);
    ~FeeApplicationDialog() override;

    QString openMode() const { return openMode_; }
    void setOpenMode(const QString& mode) { openMode_ = mode; }
    QString balance() const;
    void setBalance(const QString& balance);

    QLineEdit* AmountEdit; // 申请金额, as typed
    DBEdit* MemoEdit;
    QLineEdit* RegularEdit; // 常规可返金额
    QLabel* BalanceLabel;
    FormAction *SaveAction, *ExitAction;

  private:
    void save();
    FeeKind kind_;
    QString openMode_;
};

} // namespace tarvik
