/*
 * Lists the dealer's salespeople in a searchable grid and adds, changes or deletes one. Two shared
 * datasets of dm divide the work: cds_xsy holds the list and takes deletions, while cds_xsyxj
 * carries the one row being entered. The list form must open cds_xsyxj before it shows the dialog,
 * because saving there writes straight into that dataset without opening it. After a successful
 * save the dialog has the list search again and then closes.
 */
#include "organisation/xsy.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "organisation/orgsql.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

const QString kHint = QStringLiteral("提示");

} // namespace

Txsyf::Txsyf()
    : ListForm({.formName = QStringLiteral("xsyf"), .caption = QStringLiteral("销售员"), .dataSet = dm->cds_xsy,
                .keyFields = QStringLiteral("xsy;lxdh"), .filtersPerRow = 2}) {
    // The dataset belongs to dm, not to this form, so it is closed by hand. dm is tested when the
    // callback runs, since it may be gone by then.
    releaseWhenClosed([] {
        if (dm) dm->cds_xsy->Close();
    });
    NameEdit = addFilter(QStringLiteral("姓名"), new QLineEdit);
    NameEdit->setObjectName(QStringLiteral("xm_edit"));
    PhoneEdit = addFilter(QStringLiteral("电话"), new QLineEdit);
    PhoneEdit->setObjectName(QStringLiteral("dh_edit"));
    grid()->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid()->setColumns({{"fgsh", "销售网点"}, {"xsy", "姓名"}, {"lxdh", "联系电话"}});
    SearchAction = addAction({.caption = QStringLiteral("检索")}, [this] { RunSearch(); });
    AddAction = addAction({.caption = QStringLiteral("增加")}, [this] { AddSalesperson(); });
    ChangeAction = addAction({.caption = QStringLiteral("修改")}, [this] { ChangeSalesperson(); });
    DeleteAction = addAction({.caption = QStringLiteral("删除")}, [this] { DeleteSalesperson(); });
    CloseAction = addCloseAction(QStringLiteral("退出"));
    setWindowState(windowState() | Qt::WindowMaximized);
    // Has to follow the creation of both edits, whose text buildQuery reads.
    RunSearch();
}

Txsyf::~Txsyf() = default;

// Both filters compare for equality, so a part of a name finds nothing. rtrim drops trailing
// blanks of the stored value: a stored "123  " is found by typing "123".
QueryBuilder Txsyf::buildQuery() {
    QueryBuilder q(OrgSql("xsy_search"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("rtrim(xsy) = :xsy"), QStringLiteral("xsy"), ValueOrNull(NameEdit->text()));
    q.optional(QStringLiteral("rtrim(lxdh) = :lxdh"), QStringLiteral("lxdh"), ValueOrNull(PhoneEdit->text()));
    return q;
}

void Txsyf::RunSearch() {
    search();
}

// The new row does not exist yet at this point; Save appends it. EditMode must be set before the
// dialog runs, as Save chooses between appending and editing by it.
void Txsyf::AddSalesperson() {
    OpenWith(*dm->cds_xsyxj, OrgSql("xsy_none"));
    Txsyxjf dialog(this, this);
    dialog.EditMode = QStringLiteral("new");
    ExecModal(dialog);
}

// The dialog's boxes are filled from the list's current row, but the row to be written is fetched
// separately into cds_xsyxj by dealer and name. EditMode stays empty, which Save takes as a
// change. Without a current row nothing opens.
void Txsyf::ChangeSalesperson() {
    ClientDataSet* list = dm->cds_xsy;
    if (!list->Active() || list->IsEmpty()) return;
    const QString name = OrgText(list, "xsy");
    OpenWith(*dm->cds_xsyxj, OrgSql("xsy_by_name"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("xsy"), name}});
    Txsyxjf dialog(this, this);
    dialog.setWindowTitle(QStringLiteral("销售员信息修改"));
    dialog.NameBox->setText(name);
    dialog.PhoneEdit->setText(OrgText(list, "lxdh"));
    ExecModal(dialog);
}

void Txsyf::DeleteSalesperson() {
    ClientDataSet* list = dm->cds_xsy;
    if (!list->Active() || list->IsEmpty()) return;
    if (MessageBox(QStringLiteral("  确认要删除此销售员吗？  "), kHint, MsgIcon::Question, {mbYes, mbNo}) != mbYes)
        return;
    list->Delete();
    if (!ApplyChanges(*list)) {
        // Puts the row back into the list and drops the pending deletion, which a later apply
        // would otherwise send again.
        list->CancelUpdates();
        MessageBox(QStringLiteral("  删除失败。      "), kHint, MsgIcon::Information);
        return;
    }
    MessageBox(QStringLiteral("  删除成功。      "), kHint, MsgIcon::Information);
    RunSearch();
}

Txsyxjf::Txsyxjf(Txsyf* list, QWidget* parent) : QDialog(parent), list_(list) {
    setObjectName(QStringLiteral("xsyxjf"));
    setWindowTitle(QStringLiteral("新增销售员"));
    auto* outer = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    outer->addWidget(bar);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    NameBox = new DBComboBox(this);
    NameBox->setObjectName(QStringLiteral("xm_box"));
    NameBox->setListOnly(true);
    // The names come from a query made in this callback, not from a list fixed at construction.
    NameBox->setDropDownFill([] {
        return OrgColumn("staff_names", {{QStringLiteral("fwzh"), DealerCode}});
    });
    // PhoneEdit is created further down; the lambda reads the member when a name is chosen, so the
    // order does no harm.
    connect(NameBox, &DBComboBox::valueChosen, this, [this] { PhoneEdit->setFocus(); });
    form->addRow(QStringLiteral("姓名 *"), NameBox);
    PhoneEdit = new QLineEdit(this);
    PhoneEdit->setObjectName(QStringLiteral("dh_edit"));
    form->addRow(QStringLiteral("联系电话 *"), PhoneEdit);
    SaveAction = new FormAction({.caption = QStringLiteral("保存")}, [this] { Save(); }, this);
    SaveAction->addTo(bar);
    CloseAction = new FormAction({.caption = QStringLiteral("退出")}, [this] { reject(); }, this);
    CloseAction->addTo(bar);
}

// Both values are trimmed before the check, so a telephone of blanks counts as missing and " 123 "
// is stored as "123". When the check or the apply fails, the dialog stays open with its text.
void Txsyxjf::Save() {
    const QString name = NameBox->text().trimmed();
    const QString phone = PhoneEdit->text().trimmed();
    if (name.isEmpty() || phone.isEmpty()) {
        MessageBox(QStringLiteral("  请输入完整信息。    "), kHint, MsgIcon::Information);
        return;
    }
    ClientDataSet* row = dm->cds_xsyxj;
    if (EditMode == QLatin1String("new")) {
        row->Append();
        // The dealer is written for a new row alone; a change leaves the stored one untouched.
        row->FieldByName(QStringLiteral("jxsh")).SetValue(DealerCode);
    } else {
        row->First();
        row->Edit();
    }
    row->FieldByName(QStringLiteral("xsy")).SetValue(name);
    row->FieldByName(QStringLiteral("lxdh")).SetValue(phone);
    row->Post();
    if (!ApplyChanges(*row)) {
        MessageBox(QStringLiteral("  保存失败。             "), kHint, MsgIcon::Information);
        return;
    }
    MessageBox(QStringLiteral("  保存成功。            "), kHint, MsgIcon::Information);
    if (list_) list_->RunSearch();
    accept();
}

} // namespace tarvik
