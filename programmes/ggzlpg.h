#pragma once

// "广告质量评估": the database's evaluation of the dealer's advertising in a month (the procedure
// SP_ggzlpg), shown with the columns it comes with, and exported.

#include "platform/ui/workforms.h"

class QLabel;
class QLineEdit;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class FormAction;

class Tggzlpgf : public WorkForm {
    Q_OBJECT
  public:
    Tggzlpgf();
    ClientDataSet* cds_ggzlpg;
    QLineEdit* MonthBox; // "yyyy/mm"
    QLineEdit* OutletBox;
    QLabel* ResultLabel;
    DataGrid* Grid;
    FormAction *StatisticsAction, *ExportAction, *CloseAction;

    void statistics();

  protected:
    void firstShown() override;
};

} // namespace tarvik
