/*
 * Asks for one of two reasons in a small frameless dialog and closes as accepted. For the unlock
 * reason it first writes a record built from the current row of the shared dataset dm->cds_gkjdxj,
 * which must therefore be open on the prospect concerned.
 */
#include "prospects/gjyqyy.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"
#include "prospects/khdasql.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvik {

Tgjyqyy_f::Tgjyqyy_f(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("gjyqyy_f"));
    setWindowTitle(QStringLiteral("跟进计划延后原因"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("请选择原因："), this));
    Postpone = new QRadioButton(QStringLiteral("正常计划延后"), this);
    Unlock = new QRadioButton(QStringLiteral("解锁"), this);
    // The preselected reason writes nothing, so confirming without a choice leaves no record. The
    // two buttons exclude each other because they share a parent.
    Postpone->setChecked(true);
    outer->addWidget(Postpone);
    outer->addWidget(Unlock);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    outer->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { OkClick(); }); });
}

void Tgjyqyy_f::OkClick() {
    if (Unlock->isChecked()) {
        ClientDataSet* ds = dm->cds_gkjdxj;
        // Reads the prospect's row at the moment of the click, trimmed.
        auto value = [ds](const char* field) {
            return ds->FieldByName(QString::fromUtf8(field)).AsString().trimmed();
        };
        try {
            PrivateQuery q;
            ExecuteWith(q.ds(), KhdaSql("unlock_add"),
                        {{QStringLiteral("jxsh"), DealerCode},
                         {QStringLiteral("fgsh"), BranchCode},
                         {QStringLiteral("khmc"), value("khdw")},
                         {QStringLiteral("xsy"), value("czy")},
                         {QStringLiteral("jsr"), OperatorName},
                         {QStringLiteral("jssj"), GetServerTimeStamp()},
                         {QStringLiteral("khsj"), value("lxdh")},
                         {QStringLiteral("gkjdh"), value("zyh")}});
            ShowInfo(QStringLiteral("解锁记录写入成功。"));
        } catch (const Error&) {
            // A failed write is reported but not passed on; the operator is asked to note the
            // unlock by hand.
            ShowInfo(FailureWords(QStringLiteral("解锁记录写入失败，请手工记录。")));
        }
    }
    // Reached after a failure too, so an accepted result does not prove that a record was written.
    accept();
}

} // namespace tarvik
