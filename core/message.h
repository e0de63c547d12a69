#pragma once

// The online messages "【在线消息】": the operator's sent and received messages (ywxx) in the data
// module's cds_ywxx, searched by send date and direction, with the pages all / not replied /
// replied; new messages, reading and replying, deleting.

#include "platform/ui/workforms.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tarvik {

class DataGrid;
class DBDateEdit;

class Tmessagef : public WorkForm {
    Q_OBJECT
  public:
    explicit Tmessagef(QWidget* parent = nullptr);

    QPushButton *SearchButton, *NewButton, *ReplyButton, *DeleteButton, *CloseButton;
    DBDateEdit *rq_dtp, *rq_dtp2;
    QRadioButton *AllRadio, *SentRadio, *ReceivedRadio; // "所有", "发出", "收到"
    QTabWidget* PageControl1;                           // "所有消息", "未回复", "已回复"
    QVector<DataGrid*> Grids;                           // one per page, all on cds_ywxx
    QLabel* Label10;                                    // the count

    void FormShow();    // dates of this month, the ten newest messages
    void SearchClick(); // "检索"
    void NewClick();    // "新建"
    void ReplyClick();  // "回复" and double-clicks
    void DeleteClick(); // "删除"
    void PageChanged(int page);

  protected:
    void firstShown() override;

  private:
    void openList(const QString& sql, const QVector<QPair<QString, QVariant>>& params);
    void showCount();
};

// "共检索到【n】条信息！", empty for none.
QString MessageCountText(int count);

} // namespace tarvik
