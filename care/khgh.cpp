/*
 * Lists the dealer's care reminders and starts the work done on them: searching, extracting a
 * day's reminders anew, handling one, picking archives by hand, messaging and export. The filter
 * panel feeds the query, and its extraction period also bounds the history shown when a reminder
 * is handled. Handling puts the current record into edit state before the modal form opens and
 * cleans it up afterwards, so the form works on the list's own dataset. A confirmed handling ends
 * with a refresh from the server.
 */
#include "care/khgh.h"

#include "care/caresql.h"
#include "care/khdatx.h"
#include "care/khghtx.h"
#include "care/rowmarks.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/shuchu.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>

namespace tarvik {

namespace {

// Field and heading in display order, shared by the list and the history grid, so both queries
// have to deliver these fields. The number column sxh is added by AddRowNumber.
const std::pair<const char*, const char*> kReminderColumns[] = {
    {"sxh", "序号"},        {"TXLB", "提醒类别"},   {"CQRQ", "抽取日期"},     {"yhmc", "客户名称"},
    {"lxr", "联系人"},      {"dz", "地址"},         {"lxdh", "手机"},         {"dwdh", "办公电话"},
    {"yb", "邮编"},         {"cph", "车牌号"},      {"dph", "底盘号"},        {"xh", "车型"},
    {"clys", "颜色"},       {"xsrq", "购车日期"},   {"lpmc", "礼品名称"},     {"lppsrq", "礼品派送日期"},
    {"khqz", "客户签字"},   {"TXRQ", "提醒日期"},   {"TXZT", "提醒确认"},     {"BZ", "备注"},
    {"TXFS", "提醒方式"},   {"TXR", "提醒人"},
};

QString reminderToday() {
    QString d, t;
    GetServerDate(&d, &t, true);
    return d;
}

// Turns typed letters into capitals without disturbing editing in the middle of the text. setText
// moves the cursor to the end, so its place is restored: typing b between A and C gives ABC with
// the cursor still after the B, at 2 and not 3.
void upperCaseTyping(QLineEdit* e) {
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t == t.toUpper()) return;
        const int at = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(at);
    });
}

} // namespace

// The reminder grids: the running number (centred, red in the focused row, green elsewhere), the
// confirmation as "√", the current row sky blue.
void SetUpReminderGrid(DataGrid* grid, ClientDataSet* ds) {
    // The number field is added only while the dataset is closed. The history dataset gets its
    // field in the list form's constructor and is already open when the handling form calls this,
    // so it is not given a second one.
    if (!ds->Active()) AddRowNumber(ds);
    QVector<GridColumn> columns;
    for (const auto& [f, caption] : kReminderColumns)
        columns.append(GridColumn(QLatin1String(f), S(caption)));
    grid->setColumns(columns);
    grid->setCellPainter([](const CellContext& cell, CellStyle& style) {
        PaintRowNumber(cell, style);
        // Field names appear in mixed case, hence the comparison without case. A null confirmation
        // converts to 0 and shows as blank.
        if (cell.field.FieldName().compare(QLatin1String("TXZT"), Qt::CaseInsensitive) == 0)
            style.text = cell.value.toInt() != 0 ? S("√") : QString();
    });
    // The handler keeps the bare dataset pointer, so the dataset has to live as long as the grid
    // can be clicked.
    QObject::connect(grid, &DataGrid::titleClicked, grid,
                     [ds](const QString& field) { SortDataSetByColumn(ds, QString(), field); });
    // The grid's own title sorting is switched off, as the handler above sorts the dataset
    // instead.
    grid->setTitleSort(false);
}

// The list dataset is created while the base class is still being constructed, when this form
// cannot yet serve as a parent; it is adopted in the body.
Tkhgh_f::Tkhgh_f()
    : ListForm({.formName = QStringLiteral("khgh_f"),
                .caption = S("客户关怀"),
                .dataSet = NewCareDataSet(QStringLiteral("tx_cds"), QStringLiteral("khgh_dsp"), nullptr),
                .layoutKey = QString(),
                .keyFields = QStringLiteral("LSH"),
                .filtersPerRow = 4}) {
    tx_cds = dataSet();
    tx_cds->setParent(this);
    cftx_cds = NewCareDataSet(QStringLiteral("cftx_cds"), QStringLiteral("khgh_dsp"), this);
    AddRowNumber(cftx_cds);
    auto edit = [this](const char* caption, const char* name) {
        auto* e = addFilter(S(caption), new QLineEdit);
        e->setObjectName(QLatin1String(name));
        // search_btn is assigned further down, but the lambda reads the member only when Enter is
        // pressed.
        connect(e, &QLineEdit::returnPressed, this, [this] { search_btn->run(); });
        return e;
    };
    dph_edit = edit("底盘号", "dph_edit");
    upperCaseTyping(dph_edit);
    cph_edit = edit("车牌号", "cph_edit");
    upperCaseTyping(cph_edit);
    txlb_combo = addFilter(S("提醒类别"), new QComboBox);
    txlb_combo->setObjectName(QStringLiteral("txlb_combo"));
    // The blank last entry is a choice of its own, distinct from 全部: it asks for reminders without
    // a category.
    txlb_combo->addItems({S("全部"), S("年审提醒"), S("季审提醒"), S("保险到期"), S("生日提醒"), S("车辆生日提醒"),
                          S("节日提醒"), QString()});
    txfs_combo = addFilter(S("提醒方式"), new QComboBox);
    txfs_combo->setObjectName(QStringLiteral("txfs_combo"));
    txfs_combo->addItems({S("全部"), S("电话"), S("电子邮件"), S("短信"), S("信件")});
    auto date = [this](const char* caption, const char* name) {
        auto* d = addFilter(S(caption), new DBDateEdit);
        d->setObjectName(QLatin1String(name));
        return d;
    };
    cqrq1 = date("抽取日期", "cqrq1");
    cqrq2 = date("至", "cqrq2");
    txr_edit = edit("提醒人", "txr_edit");
    fgsh_edit = edit("销售网点", "fgsh_edit");
    txrq1 = date("提醒日期", "txrq1");
    txrq2 = date("至", "txrq2");
    ytx_check = addFilter(QString(), new QCheckBox(S("已提醒")));
    ytx_check->setObjectName(QStringLiteral("ytx_check"));
    wait_label = addFilter(QString(), new QLabel(S("检索中，请稍候........")));
    wait_label->setObjectName(QStringLiteral("wait_label"));

    grid()->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    SetUpReminderGrid(grid(), tx_cds);
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { handleClick(); }); });

    search_btn = addAction({.caption = S("检索"), .rightCode = QStringLiteral("B011001")}, [this] { searchClick(); });
    customer_btn = addAction({.caption = S("客户")}, [this] { customerClick(); });
    extract_btn = addAction({.caption = S("抽取")}, [this] { extractClick(); });
    sms_btn = addAction({.caption = S("短信"), .rightCode = QStringLiteral("B011003")}, [this] { smsClick(); });
    export_btn = addAction({.caption = S("导出"), .rightCode = QStringLiteral("B011006")}, [this] { exportClick(); });
    help_btn = addAction({.caption = S("帮助")}, [] {});
    close_btn = addCloseAction(S("关闭"));
    ClientDataSet* list = tx_cds;
    releaseWhenClosed([list] { list->Close(); });
}

Tkhgh_f::~Tkhgh_f() = default;

// Both periods start as the single day of the server's date. A user with a branch code cannot
// change the outlet.
void Tkhgh_f::firstShown() {
    ListForm::firstShown();
    RunGuarded([this] {
        const QString today = reminderToday();
        for (DBDateEdit* d : {cqrq1, cqrq2, txrq1, txrq2})
            d->setValue(today);
        fgsh_edit->setText(BranchCode);
        fgsh_edit->setReadOnly(!BranchCode.isEmpty());
        wait_label->hide();
        grid()->setFocus();
    });
}

// Refuses a period that ends before it begins; equal dates pass as one day. The reminder period is
// checked only when its box is ticked, because only then does it enter the query.
bool Tkhgh_f::rangesRight() {
    if (cqrq2->value() < cqrq1->value()) {
        ShowError(S("抽取日期设置错误!"));
        cqrq1->setFocus();
        return false;
    }
    if (ytx_check->isChecked() && txrq2->value() < txrq1->value()) {
        ShowError(S("提醒日期设置错误!"));
        txrq1->setFocus();
        return false;
    }
    return true;
}

// Turns the panel into the list's query, always within the dealer and the extraction period. The
// plate matches anywhere, so 123 finds A1234, while chassis, outlet and reminder person have to
// match in full.
QueryBuilder Tkhgh_f::buildQuery() {
    QueryBuilder q(CareSql("reminders"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(fgsh_edit->text()));
    q.optional(QStringLiteral("instr(cph, :cph) > 0"), QStringLiteral("cph"), ValueOrNull(cph_edit->text()));
    q.optional(QStringLiteral("dph = :dph"), QStringLiteral("dph"), ValueOrNull(dph_edit->text()));
    // 全部 adds no term. coalesce gives a null category a value that can be compared, for the sake
    // of the blank entry.
    if (txlb_combo->currentText() != S("全部"))
        q.where(QStringLiteral("coalesce(txlb, '') = :txlb"), {{QStringLiteral("txlb"), txlb_combo->currentText()}});
    if (txfs_combo->currentText() != S("全部"))
        q.where(QStringLiteral("txfs = :txfs"), {{QStringLiteral("txfs"), txfs_combo->currentText()}});
    q.optional(QStringLiteral("txr = :txr"), QStringLiteral("txr"), ValueOrNull(txr_edit->text()));
    q.where(QStringLiteral("cqrq between :cq1 and :cq2"),
            {{QStringLiteral("cq1"), cqrq1->value()}, {QStringLiteral("cq2"), cqrq2->value()}});
    if (ytx_check->isChecked())
        q.where(QStringLiteral("txrq between :tx1 and :tx2"),
                {{QStringLiteral("tx1"), txrq1->value()}, {QStringLiteral("tx2"), txrq2->value()}});
    return q;
}

void Tkhgh_f::searchClick() {
    if (!rangesRight()) return;
    wait_label->show();
    search();
    wait_label->hide();
}

// Yes deletes the day's reminders and extracts again, No extracts on top of those present, and
// Cancel changes nothing. All three end in a new search unless the extraction fails.
void Tkhgh_f::extractClick() {
    const QString today = reminderToday();
    int n = 0;
    QueryInteger(CareSql("reminders_of_day"), QStringLiteral("n"), n,
                 {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("cqrq"), today}});
    if (n == 0) return; // the day's reminders come from the server's own run
    const MsgButton answer = MessageBox(S("该日已进行过抽取，您确定要删除重新抽取吗？"), S("提示"), MsgIcon::Question,
                                        {mbYes, mbNo, mbCancel});
    if (answer == mbYes || answer == mbNo) {
        // One set of values serves both statements; ParamsUsedBy picks those each of them names.
        const Params values{{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("cqrq"), today}};
        SqlBatch batch;
        // The day's reminders go and come again together: a failing extraction keeps them.
        if (answer == mbYes)
            batch.append({CareSql("delete_reminders_of_day"), ParamsUsedBy(CareSql("delete_reminders_of_day"), values)});
        batch.append({CareSql("extract_reminders"), ParamsUsedBy(CareSql("extract_reminders"), values)});
        // Stays false when the transaction reports failure and also when it throws, so both cases
        // reach the same message.
        bool done = false;
        try {
            done = RunInOneTransaction(batch);
        } catch (const Error&) {
            LogCaught();
        }
        if (!done) {
            ShowInfo(S("抽取提醒信息失败。"));
            return;
        }
        ShowInfo(S("抽取提醒信息成功。"));
    }
    searchClick();
}

// Opens the handling form on the current reminder. The fields are bound to this dataset, so the
// date and the default way of reminding are set in the edit buffer before the form is built.
void Tkhgh_f::handleClick() {
    ClientDataSet* ds = tx_cds;
    if (!ds->Active() || ds->IsEmpty()) return;
    auto value = [ds](const char* f) { return ds->FieldByName(QLatin1String(f)).AsString().trimmed(); };
    // Read before the form runs, as it decides both the form's mode and whether a refresh is due
    // afterwards.
    const bool confirmed = ds->FieldByName(QStringLiteral("TXZT")).AsInteger() != 0;
    // The customer's reminders of the extraction period, of this dealer.
    OpenWith(*cftx_cds, CareSql("reminder_history"),
             {{QStringLiteral("jxsh"), DealerCode},
              {QStringLiteral("d1"), cqrq1->value()},
              {QStringLiteral("d2"), cqrq2->value()},
              {QStringLiteral("yhmc"), value("yhmc")},
              {QStringLiteral("sfzh"), value("sfzh")},
              {QStringLiteral("dph"), value("dph")}});
    ds->Edit();
    ds->FieldByName(QStringLiteral("TXRQ")).SetAsString(ServerDateCompact);
    ds->FieldByName(QStringLiteral("TXFS")).SetAsString(S("电话"));
    Tkhgh_tx_f form(ds, cftx_cds, this);
    form.OpenMode = confirmed ? QStringLiteral("view") : QStringLiteral("edit");
    const int result = ExecModal(form);
    // Closing without confirming, or viewing a confirmed reminder, leaves the record in edit
    // state; cancelling removes the preset values along with anything typed.
    if (ds->State() != dsBrowse) ds->Cancel();
    // The form writes by SQL and drops its local changes, so the list shows the new state only
    // after reading it again.
    if (!confirmed && result == QDialog::Accepted) refresh();
}

void Tkhgh_f::customerClick() {
    Tkhda_txf picker(this);
    ExecModal(picker);
}

// Adds every row of the current view as a recipient, while the message window opens with the
// number and name of the current row. Those and the key are read before the walk, and Locate
// returns to that row at the end.
void Tkhgh_f::smsClick() {
    ClientDataSet* ds = tx_cds;
    if (!ds->Active() || ds->IsEmpty()) return;
    const QVariant lsh = ds->FieldByName(QStringLiteral("LSH")).Value();
    const QString mobile = ds->FieldByName(QStringLiteral("lxdh")).AsString();
    const QString name = ds->FieldByName(QStringLiteral("yhmc")).AsString();
    const Field& lxdh = ds->FieldByName(QStringLiteral("lxdh"));
    const Field& yhmc = ds->FieldByName(QStringLiteral("yhmc"));
    for (int row = 0; row < ds->viewRowCount(); ++row)
        AddMessageRecipient(ds->valueAt(row, lxdh).toString(), ds->valueAt(row, yhmc).toString());
    ds->Locate(QStringLiteral("LSH"), lsh);
    OpenTextMessage(mobile, name);
}

void Tkhgh_f::exportClick() {
    if (!tx_cds->Active() || tx_cds->IsEmpty()) return;
    // The grid itself is handed over, so the export works from the list as set up on screen.
    Tshuchu_f dialog;
    dialog.ExecuteExport(grid(), QStringLiteral("khgh"), S("客户关怀"));
}

} // namespace tarvik
