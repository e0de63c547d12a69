/*
 * Edits the accessories of one stock vehicle in a private record set. When the form is first
 * shown, it takes the vehicle's `dph` from the current stock row and loads the lines for it; that
 * text then serves as the key for saving too. The chooser and the line editor both work on the
 * same set, and the save stamps dealer, branch and vehicle on every line before applying them.
 * Deletion is the exception: it goes to the server immediately and is followed by a reload.
 */
#include "decorations/kcclzs.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/reconcile.h"
#include "decorations/htzhxz.h"
#include "decorations/xszsbj.h"
#include "decorations/zsrules.h"
#include "decorations/zssql.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

Tkcclzsf::Tkcclzsf(QWidget* parent) : EntryForm(parent) {
    setObjectName(QStringLiteral("kcclzsf"));
    setWindowTitle(S("精品明细"));
    // Closing this form does not ask about unsaved changes.
    setCloseQuestionEnabled(false);
    cds_kcclzs = new ClientDataSet(QStringLiteral("cds_kcclzs"), this);
    cds_kcclzs->SetRemoteServer(dm->cds_pub->RemoteServer());
    cds_kcclzs->SetProviderName(QStringLiteral("dsp_pub"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    SaveAction = AddToolAction(this, bar, S("保存"), [this] { SaveClick(); });
    CloseAction = AddToolAction(this, bar, S("关闭"), [this] { reject(); });
    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    top->addWidget(new QLabel(S("底盘号"), this));
    dph = new QLineEdit(this);
    dph->setObjectName(QStringLiteral("dph"));
    // Read-only because the save takes the vehicle key from this text.
    dph->setReadOnly(true);
    top->addWidget(dph);
    top->addStretch();
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(cds_kcclzs);
    grid->setColumns({{"clss", S("所属")},
                      {"zsdm", S("装潢编码")},
                      {"mc", S("装潢名称")},
                      {"xsj", S("原价")},
                      {"sl", S("数量")},
                      {"zkj", S("结算价")},
                      {"gss", S("工时")},
                      {"lb", S("赠送")}});
    grid->setToolTip(S("装潢精品,右键删除"));
    layout->addWidget(grid, 1);
    // Changing, deleting and adding all depend on the same right code.
    EditAction = new FormAction({.caption = S("修改"), .rightCode = QStringLiteral("B010614")},
                                [this] { EditClick(); }, this);
    DeleteAction = new FormAction({.caption = S("删除"), .rightCode = QStringLiteral("B010614")},
                                  [this] { DeleteClick(); }, this);
    // With this policy Qt builds the grid's context menu from the actions added to it, so the two
    // calls below are what put the entries there.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addAction(EditAction);
    grid->addAction(DeleteAction);
    memo = new DBMemo(this);
    memo->setObjectName(QStringLiteral("memo"));
    // Bound to the same set as the grid, so it shows and edits the remark of the current line, not
    // one for the whole vehicle.
    memo->setDataField(cds_kcclzs, QStringLiteral("memo"));
    memo->setMaximumHeight(60);
    layout->addWidget(new QLabel(S("备注"), this));
    layout->addWidget(memo);
    AddAction = new FormAction({.caption = S("增加"), .rightCode = QStringLiteral("B010614")},
                               [this] { AddClick(); }, this);
    QAbstractButton* add = AddAction->makeButton(this);
    add->setObjectName(QStringLiteral("addButton"));
    layout->addWidget(add, 0, Qt::AlignLeft);
    // The grid's gift column shows a tick for a gift.
    cds_kcclzs->DeclareField(QStringLiteral("lb")).SetDisplayDecoder([](const QVariant& v) {
        // Affects only what is displayed: a stored "赠送", with or without surrounding blanks, shows
        // as a tick, and everything else as an empty cell.
        return v.toString().trimmed() == S("赠送") ? S(" √") : QString();
    });
    resize(720, 460);
}

Tkcclzsf::~Tkcclzsf() = default;

void Tkcclzsf::firstShown() {
    const ClientDataSet* stock = dm->cds_kcgl;
    // Without a current stock row the text is left empty, and the query below runs with that empty
    // value.
    dph->setText(HasLines(stock) ? stock->FieldByName(QStringLiteral("dph")).AsString().trimmed() : QString());
    OpenWith(*cds_kcclzs, ZsSql("vehicle_accessories"), {{QStringLiteral("dph"), dph->text()}});
}

void Tkcclzsf::AddClick() {
    ReopenDealerCatalogue();
    Thtzhxzf chooser(this);
    chooser.CallerForm = QStringLiteral("kcclzsf");
    chooser.TargetDataSet = cds_kcclzs;
    ExecModal(chooser);
}

void Tkcclzsf::EditClick() {
    if (!HasLines(cds_kcclzs)) return;
    Txszsbjf editor(this);
    editor.CallerForm = QStringLiteral("kcclzs");
    editor.TargetDataSet = cds_kcclzs;
    ExecModal(editor);
}

// Works on the current line only. On failure the list stays as it is; on success it is read again.
void Tkcclzsf::DeleteClick() {
    if (!HasLines(cds_kcclzs)) return;
    if (MessageBox(S("确认要删除该精品信息吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    if (!DeleteOnServer(*cds_kcclzs)) {
        MessageBox(S("该精品信息删除失败。"), S("提示"), MsgIcon::Information);
        return;
    }
    MessageBox(S("该精品信息删除成功。"), S("提示"), MsgIcon::Information);
    ReopenQuietly(*cds_kcclzs);
}

void Tkcclzsf::SaveClick() {
    // An empty list is refused, so saving cannot be used to record that a vehicle has no
    // accessories; lines are removed by the delete action.
    if (!HasLines(cds_kcclzs)) {
        MessageBox(S("请选择装饰。"), S("提示"), MsgIcon::Information);
        return;
    }
    // A line still being edited is settled before the loop starts moving through the rows.
    cds_kcclzs->CheckBrowseMode();
    for (cds_kcclzs->First(); !cds_kcclzs->Eof(); cds_kcclzs->Next()) {
        cds_kcclzs->Edit();
        cds_kcclzs->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
        cds_kcclzs->FieldByName(QStringLiteral("fgsh")).SetAsString(BranchCode);
        cds_kcclzs->FieldByName(QStringLiteral("dph")).SetAsString(dph->text());
        cds_kcclzs->Post();
    }
    bool saved = false;
    try {
        // Only a result of 0 refused rows counts as saved. One refused row or a thrown error leads
        // to the failure message, and the form stays open with its lines.
        saved = cds_kcclzs->ApplyUpdates(0) == 0;
    } catch (const Error&) {
        LogCaught();
    }
    if (!saved) {
        MessageBox(S("精品明细保存失败。 "), S("提示"), MsgIcon::Information);
        return;
    }
    MessageBox(S("精品明细保存成功。 "), S("提示"), MsgIcon::Information);
    accept();
}

} // namespace tarvik
