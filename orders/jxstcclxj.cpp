/*
 * Draws up a new vehicle return and sends it to the server as one document. find looks up the
 * sales job, fills the header and opens the candidate vehicles; choose copies a candidate into the
 * lines and deleteLine removes one. Typing another job number drops lines and candidates, so find
 * has to run again. confirm checks, saves and refreshes the list. The list must open its header
 * and line datasets and append a header row before this dialog is built, since the controls bind
 * to them directly.
 */
#include "orders/jxstcclxj.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "orders/dhjhrules.h"
#include "orders/followrules.h"
#include "orders/jxstcclml.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

Tjxstcclxjf::Tjxstcclxjf(Tjxstcclmlf* list) : QDialog(list), list_(list) {
    setObjectName(QStringLiteral("jxstcclxjf"));
    setWindowTitle(QStringLiteral("经销商退车处理"));
    ClientDataSet* header = list->cds_tcclml;
    // The return and its lines go to the server as one document of the return's procedure.
    header->SetStoredByProcedure(QStringLiteral("sp_savetcclml"));
    list->cds_tcclnr->SetStoredByProcedure(QStringLiteral("sp_savetcclml"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    DeleteAction = AddToolAction(this, bar, QStringLiteral("删除"), [this] { deleteLine(); });
    ConfirmAction = AddToolAction(this, bar, QStringLiteral("确认"), [this] { confirm(); });
    ExitAction = AddToolAction(this, bar, QStringLiteral("退出"), [this] { reject(); });

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("销售作业号"), this), 0, 0);
    JobEdit = new QLineEdit(this);
    JobEdit->setObjectName(QStringLiteral("xszyh_edit"));
    fields->addWidget(JobEdit, 0, 1);
    FindAction = new FormAction({.caption = QStringLiteral("查找")}, [this] { find(); }, this);
    fields->addWidget(FindAction->makeButton(this), 0, 2);
    connect(JobEdit, &QLineEdit::returnPressed, this, [this] { FindAction->run(); });
    // textEdited is emitted for the user's typing only, not for setText, so a number set by code
    // would not clear the lines.
    connect(JobEdit, &QLineEdit::textEdited, this, [this] { jobChanged(); });
    // Makes a labelled edit bound to the header row, so text typed into sqmemo is in the dataset
    // when confirm builds the document. Object names follow the field: szck gives szck_edit. The
    // lambda captures locals by reference and is usable only inside the constructor.
    auto bound = [&](int row, int column, const char* caption, const char* field, bool readOnly) {
        auto* e = new DBEdit(this);
        e->setObjectName(QString::fromLatin1(field) + QStringLiteral("_edit"));
        e->setDataField(header, QString::fromLatin1(field));
        e->setReadOnly(readOnly);
        fields->addWidget(new QLabel(QString::fromUtf8(caption), this), row, column);
        fields->addWidget(e, row, column + 1);
        return e;
    };
    WarehouseEdit = bound(0, 3, "入库仓库", "szck", true);
    CompanyEdit = bound(0, 5, "销售公司代码", "xsgsdm", true);
    RemarkEdit = bound(1, 0, "经销商备注", "sqmemo", false);
    layout->addLayout(fields);

    CandidateGrid = new DataGrid(this);
    CandidateGrid->setObjectName(QStringLiteral("DBGrid1"));
    CandidateGrid->setToolTip(QStringLiteral("双击选择车辆"));
    // This is the data module's shared dataset, not one of the dialog's own; the destructor closes
    // it because it outlives the dialog.
    CandidateGrid->setDataSet(dm->cds_clcx);
    CandidateGrid->setColumns(WideColumns({{"dph", "底盘号"},  {"zt", "状态"},     {"wlh", "物料号"},  {"cx", "车系"},
                               {"xh", "车型"},     {"ys", "颜色"},     {"pzlx", "配置"},   {"ns", "内饰"},
                               {"scrq", "生产日期"}, {"hgzh", "合格证号"}, {"rkrq", "入库日期"}, {"kw", "库位"},
                               {"jxsh", "经销商号"}, {"jj", "进价"},    {"xszyh", "销售作业号"}, {"ydh", "运单号"}}));
    connect(CandidateGrid, &DataGrid::rowDoubleClicked, this, [this] { choose(); });
    layout->addWidget(CandidateGrid, 1);
    LinesGrid = new DataGrid(this);
    LinesGrid->setObjectName(QStringLiteral("DBGrid2"));
    LinesGrid->setDataSet(list->cds_tcclnr);
    LinesGrid->setColumns(WideColumns({{"dph", "底盘号"}, {"wlh", "物料号"}, {"xh", "型号"},   {"ys", "颜色"},
                           {"pzlx", "配置类型"}, {"ns", "内饰"},  {"kw", "库位"}, {"memo", "备注"}}));
    // choose does not fill kw and memo, so this grid is where they can be entered.
    LinesGrid->setEditable(true);
    layout->addWidget(LinesGrid, 1);
    resize(1100, 640);
}

// Runs as soon as newReturn is finished with the dialog, saved or not. The line dataset is not
// closed here; the list reloads it before each form.
Tjxstcclxjf::~Tjxstcclxjf() {
    EditMode.clear();
    list_->cds_tcclml->Close();
    dm->cds_clcx->Close();
}

// Looks for the job among the orders first and, only if the user agrees, in the stock. Declining
// leaves header and candidates untouched.
void Tjxstcclxjf::find() {
    const QString job = JobEdit->text().trimmed();
    if (job.isEmpty()) {
        ShowInfo(QStringLiteral("    请输入销售作业号！   "));
        return;
    }
    PrivateQuery q;
    const Params params{{QStringLiteral("xszyh"), job}};
    if (!q.open(FollowSql("return_order"), params)) {
        if (!AskYes(QStringLiteral("系统中找不到对应销售作业号【") + job +
                    QStringLiteral("】的订单，您确认也要退车吗？    ")))
            return;
        // The result is not tested here. If the stock has no such job either, the IsEmpty check
        // below writes empty strings, and the return goes on with the job number alone.
        q.open(FollowSql("return_stock_order"), params);
    }
    ClientDataSet* header = list_->cds_tcclml;
    // The header was posted after the last change, so it has to be made editable before values are
    // set; confirm does the same.
    EditRow(header);
    SetPlanValue(header, "xszyh", job);
    // All four fields are written every time, even when empty, so nothing of a previously found
    // job stays in the header.
    for (const char* f : {"jxsh", "jxsjc", "szck", "xsgsdm"})
        SetPlanValue(header, f, q->IsEmpty() ? QString() : q.text(QString::fromLatin1(f)));
    header->Post();
    OpenWith(*dm->cds_clcx, FollowSql("return_candidates"), params);
}

void Tjxstcclxjf::jobChanged() {
    // Another sales job: the vehicles chosen for the last one go.
    ClientDataSet* lines = list_->cds_tcclnr;
    // The Active test comes first so that a closed dataset is not asked for rows. Each round
    // deletes the first row, so three lines take three rounds and the loop ends on an empty
    // dataset.
    while (lines->Active() && !lines->IsEmpty()) {
        lines->First();
        lines->Delete();
    }
    // With the candidates closed, choose has nothing to take until find opens those of the new
    // job.
    dm->cds_clcx->Close();
}

void Tjxstcclxjf::choose() {
    ClientDataSet* candidates = dm->cds_clcx;
    ClientDataSet* lines = list_->cds_tcclnr;
    if (!HasRows(candidates)) return;
    const QString dph = PlanText(candidates, "dph");
    // A vehicle is identified by dph and may appear only once. The scan moves the cursor of the
    // lines, which does no harm: Append starts a new row, and on a duplicate the cursor rests on
    // the line already there.
    for (lines->First(); !lines->Eof(); lines->Next())
        if (PlanText(lines, "dph") == dph) {
            ShowInfo(QStringLiteral("该车辆已在退车列表中，请选则其他车辆！"));
            return;
        }
    lines->Append();
    // The fields have the same names in both datasets, so one list serves for reading and writing.
    for (const char* f : {"dph", "wlh", "xh", "ys", "pzlx", "ns"})
        SetPlanValue(lines, f, PlanText(candidates, f));
    lines->Post();
}

void Tjxstcclxjf::deleteLine() {
    ClientDataSet* lines = list_->cds_tcclnr;
    if (!HasRows(lines)) return;
    if (!AskYes(QStringLiteral("是否要从退车单中的删除该车辆？"))) return;
    // Removes the current line from the local dataset only; the server learns of the lines when
    // confirm saves.
    lines->Delete();
}

void Tjxstcclxjf::confirm() {
    ClientDataSet* header = list_->cds_tcclml;
    ClientDataSet* lines = list_->cds_tcclnr;
    // Both tests are needed. The header gets its number only from find, so a typed number that was
    // never looked up is refused; the edit may also have been emptied after a search.
    if (PlanText(header, "xszyh").isEmpty() || JobEdit->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("   请输入销售作业号！  "));
        JobEdit->setFocus();
        return;
    }
    if (!lines->Active() || lines->IsEmpty()) {
        ShowInfo(QStringLiteral("   车辆不能为空！  "));
        return;
    }
    if (!AskYes(QStringLiteral("您确定保存对退货单所做得修改吗？"), QStringLiteral("提示！"))) return;
    EditRow(header);
    SetPlanValue(header, "czymc", OperatorName);
    // Posted before the document is built, so the operator and the typed remark are in the row it
    // is made from. Only the fields named below are taken from the header. The new flag is true
    // while EditMode has its initial value "xj".
    header->Post();
    // The server numbers the return, dates it and gives it state "1" and the operator's dealer.
    const QString doc = DocumentJson(*header, {"xszyh", "jxsjc", "szck", "xsgsdm", "czymc", "sqmemo", "lx"}, lines,
                                     {{QStringLiteral("new"), EditMode == QLatin1String("xj")}});
    QString error;
    const bool saved = RunReporting(
        [&] {
            PrivateQuery q;
            q.open(FollowSql("return_save"), {{QStringLiteral("doc"), doc}});
        },
        error);
    // After a failure the dialog stays open with its lines, and the header is editable again, so
    // the user can correct the return and confirm once more.
    if (!saved) {
        ShowInfo(QStringLiteral("   退车单保存失败，请重试！  "));
        EditRow(header);
        return;
    }
    ShowInfo(QStringLiteral("   退车单保存成功！  "));
    // Refresh catches a failed search itself, so accept() still follows and a stored return is not
    // presented as unsaved.
    list_->Refresh();
    accept();
}

} // namespace tarvik
