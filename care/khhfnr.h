#pragma once

// "客户回访": one return visit (the current row of dm->cds_khhf, prepared by the visit list) with
// its questionnaire answers (the visit's nested lines, table hfwj): the call's outcome, suggestion
// and complaint, the answers (F1 .. F7 in 满意度), the recording (录音, 放音), and the turn into a
// customer opinion (转意见). The scored variant `Tkhhfnr_fz_f` (site Varnholt) has plain boxes for
// the outcome, scores per answer with the weighted total, and the hosted call centre (讯通).
// A successful save closes the form and runs the list's search (`onSaved`).

#include "platform/data/clientdataset.h"
#include "platform/ui/documentform.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace tarvik {

class DataGrid;
class DBMemo;

class Tkhhfnr_f : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tkhhfnr_f(QWidget* parent = nullptr, bool scored = false);

    bool scored() const { return scored_; }
    ClientDataSet* lines() const { return lines_; }
    std::function<void()> onSaved; // the list's search after a save

    QLabel* status_label;
    QComboBox* wjlx_combo;
    QPushButton *confirm_btn, *opinion_btn;
    DataGrid* AnswerGrid;
    QCheckBox *jy_check, *ts_check;
    FormAction *save_btn, *close_btn, *record_btn, *play_btn, *call_btn;
    double ScoreTotal = 0; // the scored form's running total

    void loadQuestionnaire(); // 确定
    bool answerKey(int functionKey); // F1 .. F7 in the 满意度 column
    bool saveClick();
    void recordClick();
    void playClick();
    void opinionClick();
    void callClick();

  protected:
    void firstShown() override;
    void beforeApply() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void scoreLine(ClientDataSet& line);
    void setLineKeysReadOnly(bool on);
    QString text(const char* field) const;
    bool scored_;
    bool loading_ = false;
    ClientDataSet* lines_ = nullptr;
    DBMemo *jynr_memo, *tsnr_memo;
};

class Tkhhfnr_fz_f : public Tkhhfnr_f {
    Q_OBJECT
  public:
    explicit Tkhhfnr_fz_f(QWidget* parent = nullptr) : Tkhhfnr_f(parent, true) {}
};

} // namespace tarvik
