/*
 * Edits one delivery visit in a document form and writes it with statements of its own where a
 * visit number has to be drawn. Saving inserts a new row or applies the changes of an existing
 * one; visiting again updates the row and inserts a copy in the same transaction. Both take their
 * columns from the posted row, so pending edits must be posted before the values are collected. A
 * double click in a memo adds a stock phrase chosen in a small picker dialog.
 */
#include "care/khhff.h"

#include "care/caresql.h"
#include "care/visitrules.h"
#include "core/datam.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/sjxz.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The memo fields that take phrases. The names must match the memos added in the constructor,
// since eventFilter looks the controls up by them and casts each to DBMemo without a check.
const char* const kPhraseMemos[] = {"xck", "ycydwt", "yhyj", "jxsmemo"};

} // namespace

// Shows the rows of dm->cds_tmp, which the caller opens beforehand. The dialog hands nothing back
// itself: the choice is the current row of that data set.
Tkhhfnrf::Tkhhfnrf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("khhfnrf"));
    setWindowTitle(S("回访评价（双击选中）"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setToolTip(S("双击鼠标打开"));
    grid->setDataSet(dm->cds_tmp);
    grid->setColumns({{QStringLiteral("mc"), S("常用语")}});
    layout->addWidget(grid);
    connect(grid, &DataGrid::rowDoubleClicked, this, &QDialog::accept);
    resize(400, 400);
}

Tkhhff::Tkhhff(ClientDataSet* visits, const QStringList& stations, QWidget* parent) : DocumentForm(visits, parent) {
    setObjectName(QStringLiteral("khhff"));
    setWindowTitle(S("交车回访"));
    setCloseQuestionEnabled(false);
    // The cast is unchecked, so the layout of DocumentForm has to be a QVBoxLayout.
    QToolBar* bar = CareToolBar(this, static_cast<QVBoxLayout*>(layout()), 0);
    auto add = [this, bar](const char* name, const char* caption, std::function<void()> body) {
        return CareTool(this, bar, {.caption = S(caption)}, std::move(body), name);
    };
    save_btn = add("save_btn", "保存", [this] { saveClick(); });
    save_btn->setToolTip(S("仅保存录入信息，不改变回访状态。"));
    close_btn = add("close_btn", "关闭", [this] { reject(); });
    again_btn = add("zchf_btn", "再次回访", [this] { againClick(); });

    setFieldsPerRow(3);
    for (const auto& [f, label] : {std::pair{"yhmc", "客户"}, {"xh", "车型"}, {"fdjh", "发动机号"}, {"dph", "底盘号"},
                                   {"lzrq", "购车日期"}, {"cph", "车牌号"}})
        addField({.field = QLatin1String(f), .label = S(label), .editor = Editor::Text, .readOnly = true});
    addField({.field = "yhdh", .label = S("电话"), .editor = Editor::Text});
    addField({.field = "lxr", .label = S("被回访人"), .editor = Editor::Text});
    addField({.field = "lxrdh", .label = S("联系电话"), .editor = Editor::Text});
    addField({.field = "jxshfr", .label = S("回访人"), .editor = Editor::Text});
    addField({.field = "jxshfrq", .label = S("回访日期"), .editor = Editor::Text});
    addField({.field = "fwzh", .label = S("指定服务站"), .codes = stations});
    addField({.field = "xchfrq", .label = S("下次回访日期"), .editor = Editor::Text, .readOnly = true});
    // The editor is read-only, so the date comes from this button and not from typing.
    AddDateButton(control(QStringLiteral("xchfrq")), visits, QStringLiteral("xchfrq"));
    setFieldsPerRow(1);
    for (const auto& [f, label] : {std::pair{"xck", "现车况"}, {"ycydwt", "用车过程中遇到的问题"}, {"yhyj", "客户意见"},
                                   {"jxsmemo", "回访情况"}}) {
        QWidget* memo = addField({.field = QLatin1String(f), .label = S(label), .editor = Editor::Memo});
        memo->setToolTip(S("双击选择常用语"));
        // Mouse events in a scrolling text widget arrive at its viewport, not at the widget
        // itself, so the filter is needed on both.
        if (auto* m = qobject_cast<DBMemo*>(memo)) m->viewport()->installEventFilter(this);
        memo->installEventFilter(this);
    }
}

bool Tkhhff::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick)
        for (const char* f : kPhraseMemos) {
            QWidget* memo = control(QLatin1String(f));
            if (watched == memo || (memo && watched == static_cast<DBMemo*>(memo)->viewport())) {
                RunGuarded([this, f] { addPhrase(QLatin1String(f)); });
                // Returning true ends the double click here, so the memo does not also select the
                // word under the mouse.
                return true;
            }
        }
    return DocumentForm::eventFilter(watched, event);
}

void Tkhhff::addPhrase(const QString& field) {
    OpenWith(*dm->cds_tmp, CareSql("phrases"));
    Tkhhfnrf picker(this);
    ExecModal(picker);
    if (!dm->cds_tmp->Active() || dm->cds_tmp->IsEmpty()) return;
    const QString phrase = dm->cds_tmp->FieldByName(QStringLiteral("mc")).AsString().trimmed();
    ClientDataSet* ds = master();
    // An insert or edit already under way is continued; only a row at rest has to be put into edit
    // state first.
    if (ds->State() == dsBrowse) ds->Edit();
    Field& f = ds->FieldByName(field);
    const QString before = f.AsString();
    // The phrase is added behind the existing text, never in place of it. The car condition
    // becomes a comma list, so A and then B give A,B; the other memos get one phrase per line. An
    // empty field takes the phrase without a separator.
    const QString separator = field == QLatin1String("xck") ? QStringLiteral(",") : QStringLiteral("\n");
    f.SetAsString(before.isEmpty() ? phrase : before + separator + phrase);
}

// Collects the row as column name and value. Calculated fields have no column to be written to,
// and the number bh is left out because the insert draws it and the update must keep it.
Params Tkhhff::rowValues() const {
    Params values;
    ClientDataSet* ds = master();
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const Field& f = ds->Fields(i);
        if (f.IsCalculated() || f.FieldName().compare(QLatin1String("bh"), Qt::CaseInsensitive) == 0) continue;
        values.append({f.FieldName(), f.Value()});
    }
    return values;
}

// Not the platform save: a new visit is numbered by the statement that inserts it.
bool Tkhhff::saveClick() {
    ClientDataSet* ds = master();
    if (!ds->Active()) return false;
    bool saved = false;
    RunGuarded([&] {
        if (ds->State() != dsBrowse) ds->Post();
        if (OpenMode == QLatin1String("new")) {
            // The number is drawn where the row is written: the next of the dealer's visits of the VIN.
            if (ds->State() == dsBrowse) ds->Edit();
            // Set and posted before rowValues reads the row, so that state and dealer are among
            // the inserted columns.
            ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("0"));
            ds->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
            ds->FieldByName(QStringLiteral("jxsjc")).SetAsString(DealerShortName);
            ds->Post();
            Params values = rowValues();
            QStringList columns;
            for (const Param& p : values)
                columns << p.name;
            // Added after the column list is complete, so these keys do not become columns. The
            // prefix k_ keeps them apart from the row's own jxsh and dph. If the dealer's visits
            // of this VIN are numbered 1 and 2, the new one gets 3.
            values.append({QStringLiteral("k_jxsh"), DealerCode});
            values.append({QStringLiteral("k_dph"), ds->FieldByName(QStringLiteral("dph")).AsString()});
            saved = RunInOneTransaction({{NumberedVisitInsert(columns), values}});
            // The row has been written by the statement above; dropping the change log keeps it
            // from being applied once more.
            if (saved) ds->CancelUpdates();
        } else {
            saved = ApplyChanges(*ds);
        }
    });
    // Also reached when an error ended the guarded block early. The dialog stays open with the
    // input, so the user can correct it and save again.
    if (!saved) {
        ShowInfo(S("     客户回访保存失败，请核对信息！  "));
        return false;
    }
    ShowInfo(S("     客户回访保存成功！  "));
    accept();
    return true;
}

bool Tkhhff::againClick() {
    ClientDataSet* ds = master();
    bool saved = false;
    RunGuarded([&] {
        if (!ds->Active() || ds->IsEmpty()) return;
        if (ds->State() != dsBrowse) ds->Post();
        const QString dph = ds->FieldByName(QStringLiteral("dph")).AsString().trimmed();
        const QVariant bh = ds->FieldByName(QStringLiteral("bh")).Value();
        // Without a number the row cannot be addressed by the update, so this ends as a failure.
        if (bh.toString().trimmed().isEmpty()) return;
        // The row keeps its number with the edited values; its copy takes the next number.
        Params values = rowValues();
        QStringList columns, sets;
        for (const Param& p : values) {
            columns << p.name;
            // Each column is set from the parameter of the same name, as in yhmc = :yhmc. The
            // where clause needs the separate k_ parameters because jxsh and dph also occur among
            // the set values.
            sets << QStringLiteral("%1 = :%1").arg(p.name);
        }
        values.append({QStringLiteral("k_jxsh"), DealerCode});
        values.append({QStringLiteral("k_dph"), dph});
        values.append({QStringLiteral("k_bh"), bh});
        const QString update =
            QStringLiteral("update sjhf set %1 where jxsh = :k_jxsh and dph = :k_dph and bh = :k_bh").arg(sets.join(QStringLiteral(", ")));
        saved = RunInOneTransaction({{update, values}, {NumberedVisitInsert(columns), values}});
        if (saved) ds->CancelUpdates();
    });
    if (!saved) {
        // Unlike saveClick, a failure here discards the posted edits and closes the dialog.
        if (ds->Active() && ds->ChangeCount() > 0) ds->CancelUpdates();
        ShowInfo(S("     再次回访保存失败，请核对信息！  "));
        reject();
        return false;
    }
    ShowInfo(S("     再次回访保存成功！  "));
    accept();
    return true;
}

} // namespace tarvik
