#pragma once

// The pickers of the order editors: the option picker "选装件", which adds one factory option to the
// option text of the current order line, and the outlet address picker "选择销售网点收货地址",
// which copies an outlet's address into the delivery address of the document header. Neither
// saves: each writes into its opener's dataset, which the opener saves with the document.

#include "platform/ui/listdialog.h"

#include <functional>

namespace tarvik {

class ClientDataSet;
class DataGrid;
class FormAction;

class Txzjf : public ListDialog {
    Q_OBJECT
  public:
    // lines: the opener's line set whose current line takes the option (column xzj).
    explicit Txzjf(ClientDataSet* lines, QWidget* parent = nullptr);
    void done(int result) override;

  private:
    bool chooseOption();
    ClientDataSet* lines_;
};

class Tfgsdzf : public ListDialog {
    Q_OBJECT
  public:
    // target: the opener's header; column: its delivery-address column ("dhdz", "jhdd").
    Tfgsdzf(ClientDataSet* target, const QString& column, QWidget* parent = nullptr);
    // A double click on the list: the current outlet's address (empty without one) into the header.
    void chooseOutlet();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ClientDataSet* target_;
    QString column_;
};

// 增加选装件 of an editor: the options of the current line's material number in the picker, after
// the refusal "该物料号没有选装件." when it has none.
void OpenOptionPicker(ClientDataSet* lines, QWidget* parent);
// A double click on an editor's delivery-address field: the dealer's outlets in the picker.
void OpenAddressPicker(ClientDataSet* header, const QString& column, QWidget* parent);

// 删除选装件 of an editor: the current line's options cleared after the question.
void ClearLineOptions(ClientDataSet* lines);

// The pop-up menu of an editor's line grid: 增加选装件 and 删除选装件 on the line set that lines()
// answers when chosen.
struct OptionMenu {
    FormAction* add = nullptr;
    FormAction* clear = nullptr;
};
OptionMenu AddOptionMenu(QWidget* owner, DataGrid* grid, std::function<ClientDataSet*()> lines);

// 图册 of an editor: the car picture catalogue, handed the FTP settings.
void ShowCarAlbum();

} // namespace tarvik
