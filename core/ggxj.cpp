/*
 * Shows one record of the shared dataset dm->cds_tzgg at a time in read-only widgets. The dialog
 * keeps no position of its own: the dataset's current record is the notice on view, and the
 * buttons move that record and then refill the widgets through ShowNotice. A download opens the
 * attachment's address, marks the notice as received through dm->cds_tmp, and reopens the list so
 * that it carries the new state.
 */
#include "core/ggxj.h"

#include "core/datam.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/win/system.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Reads the current record, so ShowNotice and DownloadClick first make sure that the dataset is
// open and not empty.
QString notice(const char* name) {
    return dm->cds_tzgg->FieldByName(QString::fromLatin1(name)).AsString();
}

} // namespace

Tggxjf::Tggxjf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ggxjf"));
    setWindowTitle(QStringLiteral("通知查看"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto edit = [this](const char* name) { return DisplayEdit(this, name); };
    Edit2 = edit("Edit2");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Edit1 = edit("Edit1");
    // A QLineEdit has no double-click signal, so eventFilter watches for the event.
    Edit1->installEventFilter(this);
    Edit6 = edit("Edit6");
    Edit7 = edit("Edit7");
    Edit4 = edit("Edit4");
    Edit5 = edit("Edit5");
    Label8 = new QLabel(this);
    Label8->setObjectName(QStringLiteral("Label8"));
    form->addRow(QStringLiteral("发布日期："), Edit2);
    form->addRow(QStringLiteral("主题："), Memo1);
    form->addRow(QStringLiteral("附件："), Edit1);
    form->addRow(QStringLiteral("公告类别："), Edit6);
    form->addRow(QStringLiteral("发布部门："), Edit7);
    form->addRow(QStringLiteral("联系人："), Edit4);
    form->addRow(QStringLiteral("联系电话："), Edit5);
    form->addRow(QStringLiteral("发布人："), Label8);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    PriorButton = AddRowButton(buttons, this, "PriorButton", "上张", &Tggxjf::PriorClick);
    NextButton = AddRowButton(buttons, this, "NextButton", "下张", &Tggxjf::NextClick);
    DownloadButton = AddRowButton(buttons, this, "DownloadButton", "下载", &Tggxjf::DownloadClick);
    DownloadButton->setToolTip(QStringLiteral("下载通知附件"));
    ExitButton = AddRowButton(buttons, this, "ExitButton", "退出", &QDialog::reject);
    layout->addLayout(buttons);
    resize(480, 420);
}

// Filling here rather than in the constructor makes each showing follow the record the dataset
// stands on by then.
void Tggxjf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShowNotice();
}

bool Tggxjf::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::MouseButtonDblClick) {
        DownloadClick();
        // Returning true ends the event here, so the edit does not also select the word under the
        // mouse.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tggxjf::ShowNotice() {
    ClientDataSet* ds = dm->cds_tzgg;
    // With nothing to read, the widgets keep the texts they had.
    if (!ds->Active() || ds->IsEmpty()) return;
    const QString rq = notice("rq");
    // Cuts a date of eight digits by position: 20240131 becomes 2024-01-31. An empty value leaves
    // just the two dashes.
    Edit2->setText(rq.mid(0, 4) + QLatin1Char('-') + rq.mid(4, 2) + QLatin1Char('-') + rq.mid(6, 2));
    Memo1->setPlainText(notice("bt"));
    const QString url = notice("url").trimmed();
    // An address that would lead off the server shows as the notice stores it; 下载 refuses it.
    const QString address = url.isEmpty() ? QString() : ServerWebUrl(url);
    // Three cases: no url gives the fixed text, a url that ServerWebUrl turns down appears as
    // stored, and otherwise the full address appears.
    Edit1->setText(url.isEmpty() ? QString::fromUtf8(kNoAttachment) : address.isEmpty() ? url : address);
    Edit6->setText(notice("lb"));
    Edit4->setText(notice("lxr"));
    Edit7->setText(notice("bm"));
    Edit5->setText(notice("lxdh"));
    Label8->setText(notice("czymc"));
}

void Tggxjf::PriorClick() {
    if (!dm->cds_tzgg->Active()) return;
    dm->cds_tzgg->Prior();
    ShowNotice();
}

void Tggxjf::NextClick() {
    if (!dm->cds_tzgg->Active()) return;
    dm->cds_tzgg->Next();
    ShowNotice();
}

void Tggxjf::DownloadClick() {
    ClientDataSet* ds = dm->cds_tzgg;
    if (!ds->Active() || ds->IsEmpty()) return;
    const QString stamp = GetServerTimeStamp();
    const QString url = notice("url").trimmed();
    if (url.isEmpty()) {
        ShowInfo(QStringLiteral("此通知没有附件！"));
        return;
    }
    QString refused;
    // An empty address means refusal, and the reason shown to the operator comes back in refused.
    const QString address = ServerWebUrl(url, &refused);
    if (address.isEmpty()) {
        ShowWarning(refused);
        return;
    }
    ShellOpen(address);
    // The first fetch by any operator of the dealer is the receipt; later ones change nothing.
    const QString number = notice("bh").trimmed();
    // The number was copied beforehand because the list is closed further down, and both the
    // update and the later Locate need it.
    ClientDataSet* tmp = dm->cds_tmp;
    tmp->Close();
    // The condition hzzt = '0' makes the receipt happen once: the first run sets '1', so a repeat
    // matches no row and the first operator and time stay. The dealer code confines it to this
    // dealer's own row.
    tmp->SetCommandText(
        QStringLiteral("update tzggnr set hzsj = :hzsj, ckrdm = :ckrdm, ckrmc = :ckrmc, hzzt = '1' "
                       "where bh = :bh and fwzh = :fwzh and hzzt = '0'"));
    tmp->ParamByName(QStringLiteral("hzsj")).value = stamp;
    tmp->ParamByName(QStringLiteral("ckrdm")).value = OperatorCode;
    tmp->ParamByName(QStringLiteral("ckrmc")).value = OperatorName;
    tmp->ParamByName(QStringLiteral("bh")).value = number;
    tmp->ParamByName(QStringLiteral("fwzh")).value = DealerCode;
    tmp->Execute();
    // The list is read again and stays on the same notice.
    ds->Close();
    ds->Open();
    // Reopening loses the position, so the notice is found again by its number before it is
    // redrawn.
    ds->Locate(QStringLiteral("bh"), number);
    ShowNotice();
}

} // namespace tarvik
