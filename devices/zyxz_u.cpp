/*
 * Lets the user search the staff of the current dealer and branch and returns the name of the
 * chosen person. `PickStaff` is the way in: it fills the choices, presets the position, searches
 * once and runs the dialog. Later searches start from the button, the Enter key, the two combo
 * boxes or the department list, and all end in `search`, which reopens `zy_cds` for the grid. The
 * flag `filled_` keeps the combo boxes from searching while code is changing them.
 */
#include "devices/zyxz_u.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "devices/devicesql.h"
#include "devices/fdx_sp.h"
#include "platform/data/clientdataset.h"
#include "platform/data/logcategories.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/errorboundary.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace tarvik {

namespace {

// Both an entry of the lists and a mark: `search` compares the chosen text with it to leave a
// condition out.
const QString kAll = QStringLiteral("全部");

// Reads the first column of each row, trimmed, with the dealer and the branch as parameters.
// Errors go to the caller, which has to catch them.
QStringList distinctTexts(const char* statement) {
    QStringList out;
    PrivateQuery q;
    q.open(DeviceSql(statement), {{QStringLiteral("fwzh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode}});
    for (q->First(); !q->Eof(); q->Next())
        out << q->Fields(0).AsString().trimmed();
    return out;
}

} // namespace

Tzyxz_f::Tzyxz_f(QWidget* parent)
    : ListDialog(nullptr,
                 {{QStringLiteral("zymc"), QStringLiteral("姓名")},
                  {QStringLiteral("zw"), QStringLiteral("职务")},
                  {QStringLiteral("BZMC"), QStringLiteral("班组")},
                  {QStringLiteral("szbm"), QStringLiteral("部门")},
                  {QStringLiteral("xb"), QStringLiteral("性别")},
                  {QStringLiteral("zt"), QStringLiteral("状态")}},
                 QStringLiteral("职员查找"), parent) {
    setObjectName(QStringLiteral("zyxz_f"));
    zy_cds = new ClientDataSet(QStringLiteral("zy_cds"), this);
    // The data set has no connection of its own and shares the remote server of `cds_tmp`, so `dm`
    // must exist before this dialog is made.
    zy_cds->SetRemoteServer(dm->cds_tmp->RemoteServer());
    zy_cds->SetProviderName(QStringLiteral("zy_dsp"));
    setDataSet(zy_cds);
    addButton({.caption = QStringLiteral("检索")}, [this] { search(); });
    addButton({.caption = QStringLiteral("关闭")}, [this] { reject(); });
    addButton({.caption = QStringLiteral("帮助")}, [] {});
    addButton({.caption = QStringLiteral("选中")}, [this] { choose(); });
    zymc_edt = new QLineEdit(this);
    zymc_edt->setObjectName(QStringLiteral("zymc_edt"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    zylb_cb = new QComboBox(this);
    zylb_cb->setObjectName(QStringLiteral("zylb_cb"));
    szbm_cb = new QComboBox(this);
    szbm_cb->setObjectName(QStringLiteral("szbm_cb"));
    countLabel = new QLabel(this);
    for (auto [caption, control] : {std::pair<const char*, QWidget*>{"姓名", zymc_edt}, {"工号", Edit1},
                                    {"职务", zylb_cb}, {"部门", szbm_cb}}) {
        topLayout()->addWidget(new QLabel(QString::fromUtf8(caption), this));
        topLayout()->addWidget(control);
    }
    topLayout()->addWidget(countLabel);
    bm_lb = new QListWidget(this);
    bm_lb->setObjectName(QStringLiteral("bm_lb"));
    bm_lb->setMaximumWidth(140);
    // The department list stands at the left of the grid.
    if (auto* row = new QHBoxLayout; grid()->parentWidget() && grid()->parentWidget()->layout()) {
        auto* parentLayout = qobject_cast<QBoxLayout*>(grid()->parentWidget()->layout());
        // -1 when the surrounding layout is no box layout or doesn't hold the grid directly; the
        // arrangement is then left as it was.
        const int at = parentLayout ? parentLayout->indexOf(grid()) : -1;
        if (at >= 0) {
            parentLayout->removeWidget(grid());
            row->addWidget(bm_lb);
            row->addWidget(grid(), 1);
            // The new row takes the grid's former place, with stretch 1 so that it still fills the
            // free height or width.
            parentLayout->insertLayout(at, row, 1);
        } else {
            delete row;
        }
    }
    grid()->setWhatsThis(QStringLiteral("职员信息"));
    // True only when the data set is open and has a row, since `PickStaff` reads the name from the
    // current row afterwards.
    onChoose = [this] { return zy_cds->Active() && !zy_cds->IsEmpty(); };
    connect(zymc_edt, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { search(); }); });
    // Qt sends this signal for changes made by code too, including the first `addItem`. Without
    // the flag, filling the list would already start searches.
    connect(zylb_cb, &QComboBox::currentIndexChanged, this, [this] {
        if (filled_) RunGuarded([this] { search(); });
    });
    connect(szbm_cb, &QComboBox::currentIndexChanged, this, [this] {
        if (filled_) RunGuarded([this] { search(); });
    });
    connect(bm_lb, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        RunGuarded([&] {
            // Changing the index starts the search through the combo box's own signal, so
            // searching here as well would run the query twice. Clicking the department already
            // selected changes no index and sends no signal, so that case searches directly.
            const int i = szbm_cb->findText(item->text());
            if (i >= 0 && i != szbm_cb->currentIndex())
                szbm_cb->setCurrentIndex(i); // searches
            else
                search();
        });
    });
}

void Tzyxz_f::fillChoices() {
    if (filled_) return;
    try {
        zylb_cb->addItem(kAll);
        zylb_cb->addItems(distinctTexts("staff_positions"));
        szbm_cb->addItem(kAll);
        szbm_cb->addItems(distinctTexts("staff_departments"));
    } catch (const std::exception& e) {
        // The error ends here: the dialog still opens with the entries added so far.
        LogCaught();
        MessageBox(QStringLiteral("初始化代码出错，错误原因：") + QString::fromUtf8(e.what()), QStringLiteral("错误"),
                   MsgIcon::Error);
    }
    // "全部", or the empty position when the list holds one.
    const int empty = zylb_cb->findText(QString());
    // Example: with entries `全部`, `A` and an empty one, `findText` gives 2 and the empty position
    // is selected; without an empty one the index is 0.
    zylb_cb->setCurrentIndex(empty >= 0 ? empty : 0);
    filled_ = true;
}

// Returns the trimmed name, or an empty string when the dialog is cancelled. An empty `position`
// keeps the preselection of `fillChoices`, and one that isn't in the list falls back to the first
// entry. With `positionEditable` false the user can't change the position.
QString Tzyxz_f::PickStaff(const QString& position, bool positionEditable) {
    filled_ = false;
    fillChoices();
    // `fillChoices` has set the flag, so it is cleared again while the position is preset. The
    // single search then follows below with all choices in place.
    filled_ = false;
    if (!position.isEmpty()) {
        const int i = zylb_cb->findText(position);
        zylb_cb->setCurrentIndex(i >= 0 ? i : 0);
    }
    zylb_cb->setEnabled(positionEditable);
    filled_ = true;
    search();
    if (ExecModal(*this) != QDialog::Accepted) return QString();
    return zy_cds->FieldByName(QStringLiteral("zymc")).AsString().trimmed();
}

// The department list is emptied and read again at each showing, so it follows changes in the data
// without doubling entries. `RunGuarded` is there because an exception must not escape from a Qt
// event handler.
void Tzyxz_f::showEvent(QShowEvent* event) {
    ListDialog::showEvent(event);
    RunGuarded([this] {
        bm_lb->clear();
        bm_lb->addItem(kAll);
        bm_lb->addItems(distinctTexts("staff_departments"));
        grid()->setFocus();
    });
}

void Tzyxz_f::search() {
    QueryBuilder q(DeviceSql("staff_search"), {{QStringLiteral("fwzh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode}});
    q.optional(QStringLiteral("zymc like :zymc"), QStringLiteral("zymc"), Contains(zymc_edt->text().trimmed()));
    q.optional(QStringLiteral("zygh like :zygh"), QStringLiteral("zygh"), StartsWith(Edit1->text().trimmed()));
    const QString position = zylb_cb->currentText();
    // The empty position is not left out but gives the pattern `%%`. As `coalesce` turns a null
    // position into an empty text, that pattern matches each row, with or without a position.
    if (position != kAll)
        q.where(QStringLiteral("coalesce(zw, '') like :zw"), {{QStringLiteral("zw"), QStringLiteral("%") + position + QStringLiteral("%")}});
    const QString department = szbm_cb->currentText();
    // Departments must match exactly, while positions above match in part: `A` also finds `BAC`.
    if (department != kAll && !department.isEmpty())
        q.where(QStringLiteral("szbm = :szbm"), {{QStringLiteral("szbm"), department}});
    try {
        OpenWith(*zy_cds, q.sql(), q.params());
        // Reached only when the query has opened, so the count belongs to the rows now in the
        // grid.
        countLabel->setText(QStringLiteral("[找到数量:%1]").arg(zy_cds->RecordCount()));
    } catch (const std::exception& e) {
        LogCaught();
        MessageBox(QStringLiteral("职员查找出错,原因：") + QString::fromUtf8(e.what()), QStringLiteral("错误"),
                   MsgIcon::Error);
    }
}

} // namespace tarvik
