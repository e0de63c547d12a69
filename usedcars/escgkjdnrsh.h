#pragma once

// The follow-up approval list "二手车潜在客户回访跟进审核" of one buyer prospect number: its
// follow-ups of a period (both sides, each opened with its own side), unapproved ones only while
// 跟进未审核 is checked; 打开 shows one in the follow-up form for its approval.

#include "platform/ui/listdialog.h"

class QCheckBox;

namespace tarvik {

struct DateRangeControls;

class Tesc_gkjdnrsh_f : public ListDialog {
    Q_OBJECT
    Q_PROPERTY(QString ProspectNo MEMBER ProspectNo)
  public:
    explicit Tesc_gkjdnrsh_f(QWidget* parent = nullptr);
    ~Tesc_gkjdnrsh_f() override;

    QString ProspectNo;
    QCheckBox* FollowUpUnapproved; // 跟进未审核
    QAbstractButton *SearchButton, *OpenButton, *CloseButton;

    void setDates(const QString& from, const QString& to);
    void searchClick();
    void openClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    DateRangeControls* dates_;
    bool shown_ = false;
};

} // namespace tarvik
