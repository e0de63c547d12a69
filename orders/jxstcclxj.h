#pragma once

// A new return "经销商退车处理": the order's sales job number found in the orders (or, after a
// question, in the stock), the vehicles of that job to choose from, and the lines of the return;
// saved whole by the server, which numbers it.

#include <QDialog>

class QLineEdit;

namespace tarvik {

class DataGrid;
class DBEdit;
class FormAction;
class Tjxstcclmlf;

class Tjxstcclxjf : public QDialog {
    Q_OBJECT
  public:
    explicit Tjxstcclxjf(Tjxstcclmlf* list);
    ~Tjxstcclxjf() override;

    QString EditMode = QStringLiteral("xj");
    QLineEdit* JobEdit;
    DBEdit *WarehouseEdit, *CompanyEdit, *RemarkEdit;
    DataGrid* CandidateGrid;
    DataGrid* LinesGrid;
    FormAction *FindAction, *DeleteAction, *ConfirmAction, *ExitAction;

  private:
    void find();
    void jobChanged();
    void choose();
    void deleteLine();
    void confirm();
    Tjxstcclmlf* list_;
};

} // namespace tarvik
