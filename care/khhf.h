#pragma once

// "客户回访": the return visits. The vehicles due for a visit of the kind "售后N天" (未回访, from the
// archive), the visits by outcome, their questionnaire lines, and the statistics by day, month,
// visitor, way, outcome and satisfaction (the per-salesperson scores at the site Varnholt); a new
// visit is prepared here and recorded in the entry form, a visit is deleted with its answer lines.

#include "platform/ui/workforms.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBDateEdit;
class FormAction;

class Tkhhf_f : public WorkForm {
    Q_OBJECT
  public:
    enum Tab {
        Due = 0, Visited, Ignored, Refused, Unreachable, Lines, ByDay, ByMonth, ByVisitor, Scores, ByWay,
        ByFailure, BySatisfaction, ByDissatisfaction, TabCount
    };
    Tkhhf_f();
    ~Tkhhf_f() override;

    DBDateEdit *DateTimePicker1, *DateTimePicker2, *DateTimePicker3, *DateTimePicker4;
    QLineEdit *Edit1, *Edit2, *Edit3, *fgsh_edt;
    QCheckBox* CheckBox1;
    QLabel* count_label;
    QTabWidget* Tabs;
    DataGrid* Grids[TabCount] = {};
    ClientDataSet* scores_cds;
    FormAction *search_btn, *help_btn, *close_btn, *open_btn, *play_btn, *questionnaire_btn, *delete_btn, *export_btn,
        *stat_btn, *sms_btn;

    Tab tab() const;
    void searchClick();
    void openClick();
    void playClick();
    void questionnaireClick();
    void deleteClick();
    void exportClick();
    void statClick();

  protected:
    void firstShown() override;

  private:
    void searchDue();
    void searchVisits(Tab tab);
};

} // namespace tarvik
