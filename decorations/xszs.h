#pragma once

// The items of a paid contract: "装潢项目" (Txszsf) over the contract's decoration lines and "其它项目"
// (Txsshxmf) over its other items. In the settling mode (SettleMode "js", from the contract editor)
// a save writes the lines together with the contract's actual amounts in one server transaction;
// without it the decoration items are only shown (the customer archive disables 增加, 保存, 删除).

#include "platform/ui/workforms.h"

class QAbstractButton;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBEdit;
class FormAction;

class Txszsf : public EntryForm {
    Q_OBJECT
    Q_PROPERTY(QString SettleMode MEMBER SettleMode)
    Q_PROPERTY(double PreviousDecorationTotal MEMBER PreviousDecorationTotal)
  public:
    explicit Txszsf(QWidget* parent = nullptr);
    ~Txszsf() override;

    QString SettleMode;
    double PreviousDecorationTotal = 0;
    DataGrid* grid;
    FormAction *add_btn, *delete_btn, *save_btn, *print_btn, *export_btn, *help_btn, *close_btn;

    void AddClick();
    void DeleteClick();
    void SaveClick();
    void PrintClick();
    bool closeQuery() override;
};

class Txsshxmf : public EntryForm {
    Q_OBJECT
    Q_PROPERTY(QString SettleMode MEMBER SettleMode)
  public:
    explicit Txsshxmf(QWidget* parent = nullptr);
    ~Txsshxmf() override;

    QString SettleMode;
    DataGrid* grid;
    DBEdit *sjkqbzj, *sjhmbt, *sjqybt, *sjyajin, *sjjiuche, *sjqtf, *sjzje, *tkje;
    FormAction *add_btn, *delete_btn, *save_btn, *print_btn, *help_btn, *close_btn;

    void AddClick();
    void DeleteClick();
    // The actual other fees and totals from the typed amounts and the items.
    void Recompute();
    void SaveClick();
    void PrintClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tarvik
