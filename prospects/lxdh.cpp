/*
 * Lists the dealer's prospects under the editor's LastMobile and brings the chosen one into the
 * record dataset cds_gkjdxj. The double-click branches on the row's zhjg: 已成交 fills the record as
 * a new reception from the old one, anything else reloads the record for editing. Editor has to be
 * set before the dialog is shown: without it the query gets an empty mobile and a double-click
 * does nothing.
 */
#include "prospects/lxdh.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/errorboundary.h"
#include "prospects/gkjdxj.h"
#include "prospects/khdasql.h"

#include <QVBoxLayout>

namespace tarvik {

Tlxdhf::Tlxdhf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("lxdhf"));
    auto* outer = new QVBoxLayout(this);
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("grid"));
    Grid->setToolTip(QStringLiteral("双击调出信息"));
    Grid->setDataSet(dm->cds_ydtj);
    Grid->setColumns({{QStringLiteral("lxdh"), QStringLiteral("手机")},
                      {QStringLiteral("khdw"), QStringLiteral("客户姓名")},
                      {QStringLiteral("czy"), QStringLiteral("接待人")},
                      {QStringLiteral("zhjg"), QStringLiteral("最后结果")}});
    outer->addWidget(Grid);
    connect(Grid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { GridDblClick(); }); });
}

// The query runs again on every show, because LastMobile may have changed since the last one.
void Tlxdhf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RunGuarded([this] {
        OpenWith(*dm->cds_ydtj, KhdaSql("prospects_of_mobile"),
                 {{QStringLiteral("lxdh"), Editor ? Editor->LastMobile : QString()},
                  {QStringLiteral("jxsh"), DealerCode}});
    });
}

void Tlxdhf::GridDblClick() {
    ClientDataSet* list = dm->cds_ydtj;
    if (!list->Active() || list->IsEmpty() || !Editor) return;
    const QString zyh = list->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
    ClientDataSet* record = dm->cds_gkjdxj;
    // Any result other than 已成交 counts as open, an empty one included.
    if (list->FieldByName(QStringLiteral("zhjg")).AsString().trimmed() != QStringLiteral("已成交")) {
        // A prospect still open: the editor edits it from now on, under its own number.
        record->CancelUpdates();
        // Pending changes were dropped just before, so none of them linger when the dataset is
        // loaded with another prospect.
        OpenWith(*record, KhdaSql("prospect"),
                 {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zyh"), zyh}});
        record->Edit();
        Editor->OpenMode = QStringLiteral("xg");
        // The salesperson is locked in this branch only; a new reception leaves the control as it
        // is.
        if (QWidget* salesperson = Editor->control(QStringLiteral("czy"))) salesperson->setEnabled(false);
    } else {
        // A customer who bought before comes again: a new reception with the old customer's data.
        PrivateQuery old;
        // The old record is read through a query of its own, so cds_gkjdxj can keep the new
        // reception while it is being filled.
        old.open(KhdaSql("prospect"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zyh"), zyh}});
        // The number from getddh() gets a G in front, so 1024 becomes the zyh G1024.
        QString number, date, time;
        Editor->getddh(number);
        GetServerDate(&date, &time, true);
        // Fields can't be written in browse state. A record already being inserted or edited keeps
        // its state, so an insert stays an insert.
        if (record->State() == dsBrowse) record->Edit();
        auto set = [record](const char* field, const QVariant& value) {
            record->FieldByName(QString::fromUtf8(field)).SetValue(value);
        };
        set("zyh", QStringLiteral("G") + number);
        set("fgsh", BranchCode);
        set("jqrq", date);
        set("jqsj", time);
        set("zhjg", QStringLiteral("待定"));
        set("htbh", QString());
        set("qyrq", QString());
        set("gjcs", 0);
        set("zhgjsj", date + time);
        set("zbyy", QString());
        // Carried over unchanged from the old record. None of the fields set above may be added
        // here, or the old number, dates, result or contract would overwrite the new values.
        for (const char* f :
             {"khlb", "gcyt", "lffs", "gcyq", "xxly", "gcxz", "qh",    "clsyd", "clspd", "sf",   "cs",
              "xq",   "yb",   "khdw", "dh",   "dz",   "cz",   "email", "lxr",   "lxdh",  "cx",   "xh",
              "ys",   "gzd",  "sj",   "sfzh", "zy",   "zzdb", "stry",  "jtfs",  "ytjz",  "pjyq", "dzcx"})
            set(f, old->FieldByName(QString::fromUtf8(f)).Value());
    }
    // Reached by both branches; an exception in either one skips it, and the dialog is not
    // accepted.
    accept();
}

} // namespace tarvik
