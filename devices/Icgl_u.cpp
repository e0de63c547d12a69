/*
 * Searches the dealer's stored-value cards, adds them up and changes their state. Search and
 * totals build their SQL from the same filter boxes, and each result goes into its own dataset and
 * grid, one per tab, with decorateCards giving the fields their display form. Dialogs receive the
 * list's dataset and the list is refreshed after them, while cancelling and undoing edit the
 * current row and pass through setState. The card check goes the other way: it starts from the
 * card in the reader and moves the list to its row.
 */
#include "devices/Icgl_u.h"

#include "core/datam.h"
#include "core/dispatch.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/pubdevices.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "devices/IcCard_U.h"
#include "devices/devicesql.h"
#include "devices/dxjl_u.h"
#include "devices/formwords.h"
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/errorboundary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The position in the combo box is the code itself, so the items must stay in the order of the
// codes: the second card type stands at 2 and gives "2". Position 0 ("全部") and no selection give
// an empty text, which means no restriction.
QString codeOf(const QComboBox* box) {
    return box->currentIndex() > 0 ? QString::number(box->currentIndex()) : QString();
}

// Eight digits with leading zeros sort as text in date order, and this is the form decorateCards
// expects in the date columns.
QString ymd(const QDateEdit* edit) {
    return edit->date().toString(QStringLiteral("yyyyMMdd"));
}

// Dates as year/month/day, amounts with two decimals, the category and the state in words.
void decorateCards(ClientDataSet* ds) {
    // The list and both totals pass through here, but the totals have only some of these columns.
    // FindField is therefore tested each time, and a missing column is passed over.
    for (const char* name : {"FKRQ", "JFRQ", "ZJCZRQ", "ZJKKRQ"})
        if (Field* f = ds->FindField(QString::fromLatin1(name)))
            f->SetDisplayDecoder([](const QVariant& v) {
                // "20240305" is shown as 2024/03/05; a text of any other length, the empty one
                // included, is shown as it is.
                const QString s = v.toString().trimmed();
                return s.size() == 8 ? s.left(4) + QLatin1Char('/') + s.mid(4, 2) + QLatin1Char('/') + s.mid(6) : s;
            });
    // A null stays an empty cell, so it can be told from a real zero, which shows as 0.00.
    for (const char* name : {"GFYH", "CLYH", "LJCZYE", "KYYE", "CZJE", "ZSJE"})
        if (Field* f = ds->FindField(QString::fromLatin1(name)))
            f->SetDisplayDecoder([](const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2); });
    if (Field* f = ds->FindField(QStringLiteral("ICLB")))
        f->SetDisplayDecoder([](const QVariant& v) { return CardCategoryText(v.toString().trimmed()); });
    if (Field* f = ds->FindField(QStringLiteral("ZT")))
        f->SetDisplayDecoder([](const QVariant& v) {
            // The normal state gives an empty cell, so only rows with another state carry a word
            // in this column.
            const QString code = v.toString().trimmed();
            return code == QLatin1String("1") ? QString() : CardStateText(code);
        });
}

// Typed text is turned to upper case at once, as the search compares with "=". textEdited is
// emitted for typing only, not for setText, so the handler does not call itself. setText moves the
// cursor to the end, hence the position is saved and put back; otherwise typing in the middle of a
// plate would jump.
QLineEdit* upperCaseBox(const char* name) {
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(name));
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
        if (text == text.toUpper()) return;
        const int at = box->cursorPosition();
        box->setText(text.toUpper());
        box->setCursorPosition(at);
    });
    return box;
}

} // namespace

// "2" gives the second word. toInt yields 0 for a text that is no number, so an unknown or empty
// code falls outside 1 to 3 and is returned unchanged instead of indexing past the list.
QString CardCategoryText(const QString& code) {
    static const QStringList words{QStringLiteral("个人卡"), QStringLiteral("单位卡"), QStringLiteral("打折卡")};
    const int i = code.toInt();
    return i >= 1 && i <= 3 ? words[i - 1] : code;
}

namespace {

// A check box and the two dates of a range in one row of their own.
QWidget* dateRangeRow(QCheckBox* check, QDateEdit* from, QDateEdit* to) {
    // Adding the widgets to the layout makes them children of the row, which then owns them. The
    // row itself has no parent until the caller places it.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(check);
    line->addWidget(from);
    line->addWidget(new QLabel(QStringLiteral("～"), row));
    line->addWidget(to);
    line->addStretch();
    return row;
}

} // namespace

// Works as CardCategoryText does, with the codes of ZT: "2" is a cancelled card, and an unknown
// code comes back as it was.
QString CardStateText(const QString& code) {
    static const QStringList words{QStringLiteral("正常"), QStringLiteral("注销"), QStringLiteral("报废")};
    const int i = code.toInt();
    return i >= 1 && i <= 3 ? words[i - 1] : code;
}

TIcgl_f::TIcgl_f(QWidget* parent)
    : ListForm({.formName = QStringLiteral("Icgl_f"),
                .caption = QStringLiteral("充值服务卡管理"),
                .dataSet = new ClientDataSet(QStringLiteral("Icxx_cds")),
                .layoutKey = QStringLiteral("icgl"),
                .keyFields = QStringLiteral("IDNO")},
               parent),
      Icxx_cds(dataSet()) {
    // The dataset is created among the base class's arguments, before this form can serve as a
    // parent, so it becomes the form's child here.
    Icxx_cds->setParent(this);
    // All three datasets borrow the server connection of dm->cds_tmp, so dm must exist before this
    // form is built.
    Icxx_cds->SetRemoteServer(dm->cds_tmp->RemoteServer());
    Icxx_cds->SetProviderName(QStringLiteral("khgl5_dsp"));
    // The loop runs over the addresses of the two members, as it assigns the pointers themselves.
    // The totals are opened with SQL of their own through another provider than the list, whose
    // provider also takes the changes made by setState.
    for (ClientDataSet** totals : {&byCategory_cds, &byDate_cds}) {
        *totals = new ClientDataSet(QStringLiteral("slt_cds"), this);
        (*totals)->SetRemoteServer(dm->cds_tmp->RemoteServer());
        (*totals)->SetProviderName(QStringLiteral("slt_dsp"));
    }
    khmc_edt = addFilter(QStringLiteral("客户名称"), new QLineEdit);
    khmc_edt->setObjectName(QStringLiteral("khmc_edt"));
    cph_edt = addFilter(QStringLiteral("车牌号"), upperCaseBox("cph_edt"));
    Ickh_edt = addFilter(QStringLiteral("卡号"), upperCaseBox("Ickh_edt"));
    Icklb_cmb = addFilter(QStringLiteral("卡类别"), new QComboBox);
    Icklb_cmb->setObjectName(QStringLiteral("Icklb_cmb"));
    Icklb_cmb->addItems({QStringLiteral("全部"), QStringLiteral("个人卡"), QStringLiteral("单位卡"), QStringLiteral("打折卡")});
    // Each date filter stands on one line: its check box, the first date, "～", the second date.
    fkrq_chk = new QCheckBox;
    fkrq_chk->setObjectName(QStringLiteral("fkrq_chk"));
    fkrq1 = NewMessageDateEdit();
    fkrq2 = NewMessageDateEdit();
    addFilter(QStringLiteral("发卡日期"), dateRangeRow(fkrq_chk, fkrq1, fkrq2));
    czrq_chk = new QCheckBox;
    czrq_chk->setObjectName(QStringLiteral("czrq_chk"));
    czrq1 = NewMessageDateEdit();
    czrq2 = NewMessageDateEdit();
    addFilter(QStringLiteral("充值日期"), dateRangeRow(czrq_chk, czrq1, czrq2));
    Ickzt_cmb = addFilter(QStringLiteral("状态"), new QComboBox);
    Ickzt_cmb->setObjectName(QStringLiteral("Ickzt_cmb"));
    Ickzt_cmb->addItems({QStringLiteral("全部"), QStringLiteral("正常"), QStringLiteral("注销"), QStringLiteral("报废")});
    Edit4 = addFilter(QStringLiteral("销售网点"), new QLineEdit);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    // The date boxes can be used only while their check box is ticked, which is also the condition
    // under which buildQuery and totalsQuery read them. They start disabled by hand because
    // toggled is not emitted for the initial unticked state.
    for (auto [check, from, to] : {std::tuple{fkrq_chk, fkrq1, fkrq2}, std::tuple{czrq_chk, czrq1, czrq2}}) {
        from->setEnabled(false);
        to->setEnabled(false);
        connect(check, &QCheckBox::toggled, from, &QWidget::setEnabled);
        connect(check, &QCheckBox::toggled, to, &QWidget::setEnabled);
    }
    // SearchAction is created further down; the lambda captures this and looks the member up when
    // Enter is pressed, so the order does no harm.
    for (QLineEdit* box : {khmc_edt, cph_edt, Ickh_edt, Edit4})
        connect(box, &QLineEdit::returnPressed, this, [this] { SearchAction->run(); });

    // The three grids number their rows in 序号 and paint the current row.
    for (ClientDataSet* ds : {Icxx_cds, byCategory_cds, byDate_cds})
        ds->AddCalcField(QStringLiteral("XH"), FieldType::Integer, 0, QStringLiteral("序号"));
    grid()->setColumns({{QStringLiteral("XH"), QStringLiteral("序号")},
                        {QStringLiteral("ICLB"), QStringLiteral("类别")},
                        {QStringLiteral("ICBH"), QStringLiteral("卡号")},
                        {QStringLiteral("KHMC"), QStringLiteral("客户名称")},
                        {QStringLiteral("KHJB"), QStringLiteral("客户级别")},
                        {QStringLiteral("CPH"), QStringLiteral("车牌号")},
                        {QStringLiteral("GFYH"), QStringLiteral("工费优惠")},
                        {QStringLiteral("CLYH"), QStringLiteral("材料优惠")},
                        {QStringLiteral("LJCZYE"), QStringLiteral("累计充值余额")},
                        {QStringLiteral("KYYE"), QStringLiteral("可用余额")},
                        {QStringLiteral("CZJE"), QStringLiteral("最近充值金额")},
                        {QStringLiteral("ZSJE"), QStringLiteral("充值赠送")},
                        {QStringLiteral("LJJF"), QStringLiteral("累计积分")},
                        {QStringLiteral("KYJF"), QStringLiteral("可用积分")},
                        {QStringLiteral("JFRQ"), QStringLiteral("积分日期")},
                        {QStringLiteral("ZJCZRQ"), QStringLiteral("最近充值日期")},
                        {QStringLiteral("ZJCZSJ"), QStringLiteral("充值时间")},
                        {QStringLiteral("ZJKKRQ"), QStringLiteral("最近扣款日期")},
                        {QStringLiteral("ZJKKSJ"), QStringLiteral("扣款时间")},
                        {QStringLiteral("FKRQ"), QStringLiteral("发卡日期")},
                        {QStringLiteral("FKR"), QStringLiteral("发卡人")},
                        {QStringLiteral("ZT"), QStringLiteral("状态")},
                        {QStringLiteral("FC"), QStringLiteral("分厂")}});
    grid()->setToolTip(QStringLiteral("双击给充值服务卡充值"));
    grid()->setCellPainter(NumberedRowsPainter(QStringLiteral("XH")));
    const ListTabPages pages =
        PutTabsOverGrid(this, "Tabs", {QStringLiteral("查询结果"), QStringLiteral("按类别"), QStringLiteral("按发卡日期")});
    Tabs = pages.tabs;
    stack_ = pages.stack;
    // The pages must be added in the order of the tab captions, as the tab's index is passed
    // straight on to the stack. totals() relies on the same order: 1 is by category, 2 by issue
    // date.
    stack_->addWidget(grid());
    // Both totals grids share these columns; the names have to match the aliases in totalsQuery,
    // SL being its count(*).
    const QVector<GridColumn> sums{{QStringLiteral("SL"), QStringLiteral("数量")},
                                   {QStringLiteral("LJCZYE"), QStringLiteral("累计充值余额")},
                                   {QStringLiteral("KYYE"), QStringLiteral("可用余额")},
                                   {QStringLiteral("LJJF"), QStringLiteral("累计积分")},
                                   {QStringLiteral("KYJF"), QStringLiteral("可用积分")}};
    categoryGrid = new DataGrid(stack_);
    categoryGrid->setObjectName(QStringLiteral("category_grid"));
    categoryGrid->setDataSet(byCategory_cds);
    categoryGrid->setColumns(QVector<GridColumn>{{QStringLiteral("XH"), QStringLiteral("序号")},
                                                 {QStringLiteral("ICLB"), QStringLiteral("类别")}} +
                             sums);
    categoryGrid->setCellPainter(NumberedRowsPainter(QStringLiteral("XH")));
    stack_->addWidget(categoryGrid);
    dateGrid = new DataGrid(stack_);
    dateGrid->setObjectName(QStringLiteral("date_grid"));
    dateGrid->setDataSet(byDate_cds);
    dateGrid->setColumns(QVector<GridColumn>{{QStringLiteral("XH"), QStringLiteral("序号")},
                                             {QStringLiteral("FKRQ"), QStringLiteral("发卡日期")}} +
                         sums);
    dateGrid->setCellPainter(NumberedRowsPainter(QStringLiteral("XH")));
    stack_->addWidget(dateGrid);
    connect(Tabs, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);

    countText = [](int rows) { return QStringLiteral("共【%1】张充值服务卡").arg(rows); };
    auto right = [](const char* code) { return QString::fromLatin1(code); };
    SearchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = right("B011101")}, [this] {
        try {
            search();
        } catch (const std::exception& e) {
            LogCaught();
            ShowError(QStringLiteral("充值服务卡信息检索出错！ \n错误原因：") + QString::fromUtf8(e.what()));
        }
    });
    // Issuing needs an open list but no row, since the issue dialog appends a row of its own for
    // the customer's data. Recharging and reissuing start from an existing card, so they also ask
    // for a list that is not empty.
    IssueAction = addAction({.caption = QStringLiteral("发卡"), .rightCode = right("B011102")}, [this] {
        if (Icxx_cds->Active()) openCardDialog("TIcxx_f");
    });
    RechargeAction = addAction({.caption = QStringLiteral("充值"), .rightCode = right("B011103")}, [this] {
        if (Icxx_cds->Active() && !Icxx_cds->IsEmpty()) openCardDialog("TIcgl_cz_f");
    });
    CancelAction = addAction({.caption = QStringLiteral("注销"), .rightCode = right("B011104")}, [this] { cancelCard(); });
    UndoAction = addAction({.caption = QStringLiteral("撤消"), .rightCode = right("B011105")}, [this] { undoCancel(); });
    UndoAction->setToolTip(QStringLiteral("撤销状态为“注销”的卡，恢复为“正常”卡。"));
    ReissueAction = addAction({.caption = QStringLiteral("补卡"), .rightCode = right("B011106")}, [this] {
        if (Icxx_cds->Active() && !Icxx_cds->IsEmpty()) openCardDialog("TIcgl_bk_f");
    });
    CheckAction = addAction({.caption = QStringLiteral("查卡"), .rightCode = right("B011107")}, [this] { checkCard(); });
    TotalsAction = addAction({.caption = QStringLiteral("统计"), .rightCode = right("B011108")}, [this] { totals(); });
    ChartAction = addAction({.caption = QStringLiteral("图表"), .rightCode = right("B011109")}, [] {});
    SlipAction = addAction({.caption = QStringLiteral("充值单"), .rightCode = right("B011110")}, [] {});
    ExportAction = addAction({.caption = QStringLiteral("导出"), .rightCode = right("B011111")}, [] {});
    HelpAction = addAction({.caption = QStringLiteral("帮助")}, [] {});
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    // The double click runs the action instead of opening the dialog itself, so its test for an
    // open, non-empty list applies here too.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { RechargeAction->run(); });
}

// With a branch code set, the outlet box is filled and locked, which holds both the search and the
// totals to that outlet. This has to happen before the search at the end, or the first list would
// cover all outlets. The dates are preset to today but restrict nothing until their check boxes
// are ticked.
void TIcgl_f::firstShown() {
    if (!BranchCode.isEmpty()) {
        Edit4->setText(BranchCode);
        Edit4->setReadOnly(true);
    }
    for (QDateEdit* d : {fkrq1, fkrq2, czrq1, czrq2})
        d->setDate(QDate::currentDate());
    Ickh_edt->setFocus();
    Tabs->setCurrentIndex(0);
    SearchAction->run();
}

// Each condition compares with "=", so a customer name or plate has to be entered in full to be
// found. The values travel as parameters and are not pasted into the SQL. With outlet "01" and
// "单位卡" chosen, for example, the parameters are fc "01" and iclb "2".
QueryBuilder TIcgl_f::buildQuery() {
    QueryBuilder q(DeviceSql("cards"), {{QStringLiteral("fwzh"), DealerCode}});
    q.optional(QStringLiteral("FC = :fc"), QStringLiteral("fc"), ValueOrNull(Edit4->text()));
    q.optional(QStringLiteral("ICLB = :iclb"), QStringLiteral("iclb"), ValueOrNull(codeOf(Icklb_cmb)));
    q.optional(QStringLiteral("ICBH = :icbh"), QStringLiteral("icbh"), ValueOrNull(Ickh_edt->text()));
    q.optional(QStringLiteral("ZT = :zt"), QStringLiteral("zt"), ValueOrNull(codeOf(Ickzt_cmb)));
    q.optional(QStringLiteral("KHMC = :khmc"), QStringLiteral("khmc"), ValueOrNull(khmc_edt->text()));
    q.optional(QStringLiteral("CPH = :cph"), QStringLiteral("cph"), ValueOrNull(cph_edt->text()));
    // The date boxes always hold a date, so only the check box can tell whether the range is
    // wanted.
    if (fkrq_chk->isChecked()) q.dateRange(QStringLiteral("FKRQ"), ymd(fkrq1), ymd(fkrq2));
    if (czrq_chk->isChecked()) q.dateRange(QStringLiteral("ZJCZRQ"), ymd(czrq1), ymd(czrq2));
    q.orderBy(QStringLiteral("ICBH"));
    return q;
}

void TIcgl_f::afterSearch() {
    decorateCards(Icxx_cds);
}

// The column name is pasted into the SQL, because a name cannot be bound as a parameter. Pass only
// column names fixed in the code, as totals() does with ICLB and FKRQ, and not text that was typed
// in.
QueryBuilder TIcgl_f::totalsQuery(const QString& groupColumn) const {
    // Only valid cards count; the outlet and the two date ranges apply.
    QueryBuilder q(QStringLiteral("select %1, count(*) as SL, sum(LJCZYE) as LJCZYE, sum(KYYE) as KYYE, sum(LJJF) as "
                                  "LJJF, sum(KYJF) as KYJF from T_ICXX where FWZH = :fwzh and ZT = '1'")
                       .arg(groupColumn),
                   {{QStringLiteral("fwzh"), DealerCode}});
    q.optional(QStringLiteral("FC = :fc"), QStringLiteral("fc"), ValueOrNull(Edit4->text()));
    if (fkrq_chk->isChecked()) q.dateRange(QStringLiteral("FKRQ"), ymd(fkrq1), ymd(fkrq2));
    if (czrq_chk->isChecked()) q.dateRange(QStringLiteral("ZJCZRQ"), ymd(czrq1), ymd(czrq2));
    // The grouping is appended last because the optional conditions and date ranges above still
    // belong to the where clause.
    q.append(QStringLiteral(" group by ") + groupColumn);
    q.orderBy(groupColumn);
    return q;
}

// Computes only the tab that is open; the first tab holds the search result and has nothing to add
// up. Changing the tab merely shows its page, so the figures there are those of the last run made
// on that tab, even if the filters have changed since.
void TIcgl_f::totals() {
    const int tab = Tabs->currentIndex();
    if (tab == 0) return;
    ClientDataSet* ds = tab == 1 ? byCategory_cds : byDate_cds;
    const QueryBuilder q = totalsQuery(tab == 1 ? QStringLiteral("ICLB") : QStringLiteral("FKRQ"));
    try {
        // The decoders are applied only after a successful open, when the fields of this result
        // are there. An error in either step is logged and told with the kind of total it belongs
        // to.
        OpenWith(*ds, q.sql(), q.params());
        decorateCards(ds);
    } catch (const std::exception& e) {
        LogCaught();
        ShowError((tab == 1 ? QStringLiteral("按类别统计出错！ \n错误原因：") : QStringLiteral("按发卡日前统计出错！ \n错误原因：")) +
                  QString::fromUtf8(e.what()));
    }
}

// The dialog is created from its class name, so this form needs no header of the three dialogs. An
// unknown name, or a form that is no QDialog, ends in the "not provided" message. The unique_ptr
// keeps ownership, and the dialog is destroyed on return.
void TIcgl_f::openCardDialog(const char* className) {
    // The issue, recharge and reissue dialogs work on the list's current row.
    std::unique_ptr<QWidget> form(Forms().create(QString::fromLatin1(className)));
    auto* dialog = qobject_cast<QDialog*>(form.get());
    if (!dialog) {
        Tell(QString::fromUtf8(kNotProvided));
        return;
    }
    // Must be set before the dialog is shown, as the recharge dialog fills its boxes from the
    // dataset in showEvent. It is stored as a QObject pointer, the type TIcxx_f asks for when it
    // reads the property back.
    dialog->setProperty("Cards", QVariant::fromValue(static_cast<QObject*>(Icxx_cds)));
    ExecModal(*dialog);
    // The dialogs save through SQL statements of their own and not through this dataset, so the
    // list shows their changes only after a new fetch. It runs after a dismissed dialog too.
    refresh();
}

// Shows what the card itself holds, so it works without an open list. An empty DPH marks a blank
// card, the same test that recharging uses.
void TIcgl_f::checkCard() {
    const QString result = ReadCard(ICCardParameter);
    if (result != kCardRead) {
        ShowError(result);
        return;
    }
    if (LastCard().DPH.isEmpty()) {
        ShowError(QStringLiteral("充值服务卡上无数据！  "));
        return;
    }
    // Moves the list to the card's row as a help only: the result is not used, and a card outside
    // the current search is still shown, because the view takes its data from LastCard().
    if (Icxx_cds->Active()) Icxx_cds->Locate(QStringLiteral("IDNO"), LastCard().CardSerial);
    TICCard_Xx_f view;
    ExecModal(view);
}

// Changes ZT of the current row and sends it to the server at once. The callers must have made
// sure that there is a current row and that the change is allowed; nothing of that is tested here.
// The messages for both outcomes come from the caller.
bool TIcgl_f::setState(const QString& state, const QString& done, const QString& failed) {
    Icxx_cds->Edit();
    Icxx_cds->FieldByName(QStringLiteral("ZT")).SetAsString(state);
    Icxx_cds->Post();
    // A change the server refuses as a whole (a right the operator lacks) comes as an error: told as
    // received, or else in the server's words here, and then as the change's failure.
    int errors = 0;
    try {
        // A failure can arrive as a count of refused rows or as an exception. Both end as errors >
        // 0, so the clean-up below is written once.
        errors = Icxx_cds->ApplyUpdates(0);
    } catch (const Error& e) {
        LogCaught();
        if (!RefusalTold(e)) ShowError(e.message());
        errors = 1;
    }
    if (errors > 0) {
        // Takes the posted change out of the local dataset. Without it the list would show a state
        // the server does not have, and the next ApplyUpdates would try to send it again.
        Icxx_cds->CancelUpdates();
        ShowError(failed);
        return false;
    }
    Tell(done);
    return true;
}

// Only a card in state "1" can be cancelled. A remaining balance does not prevent it; it is put
// into the question, so the operator decides knowing the amount.
void TIcgl_f::cancelCard() {
    if (!Icxx_cds->Active() || Icxx_cds->IsEmpty()) return;
    if (Icxx_cds->FieldByName(QStringLiteral("ZT")).AsString().trimmed() != QLatin1String("1")) {
        Tell(QStringLiteral("此卡已经注销或报废，不能再次注销！  "));
        return;
    }
    const QString name = Icxx_cds->FieldByName(QStringLiteral("KHMC")).AsString().trimmed();
    const QString balance = Icxx_cds->FieldByName(QStringLiteral("KYYE")).AsString();
    if (AskOkCancel(name + QStringLiteral("的充值服务卡还有可用余额") + balance +
                        QStringLiteral("元。\n此卡注销之后将不能使用，你确定要注销吗？"),
                    false) != mbOk)
        return;
    // Only the row changes: the card itself is not written, so cancelling works without the card
    // in the reader.
    setState(QStringLiteral("2"), QStringLiteral("充值服务卡注销成功！  "), QStringLiteral("充值服务卡注销失败！  "));
}

// Both refusals come before the question, so the operator is not asked about a card that cannot be
// restored.
void TIcgl_f::undoCancel() {
    if (!Icxx_cds->Active() || Icxx_cds->IsEmpty()) return;
    if (Icxx_cds->FieldByName(QStringLiteral("ZT")).AsString().trimmed() == QLatin1String("1")) {
        Tell(QStringLiteral("此卡状态为“正常”，不能撤销！  "));
        return;
    }
    // A card replaced by a reissue stays cancelled: its replacement carries the balance.
    if (!Icxx_cds->FieldByName(QStringLiteral("BBKID")).AsString().trimmed().isEmpty()) {
        Tell(QStringLiteral("此卡已补卡，不能撤销！  "));
        return;
    }
    const QString name = Icxx_cds->FieldByName(QStringLiteral("KHMC")).AsString().trimmed();
    if (AskOkCancel(name + QStringLiteral("的充值服务卡是“注销”状态，你确定要撤销吗？"), false) != mbOk) return;
    // With ZT back at "1" the card also counts in the totals again, as totalsQuery takes only that
    // state.
    setState(QStringLiteral("1"), QStringLiteral("充值服务卡撤销成功！  "), QStringLiteral("充值服务卡撤销失败！  "));
}

// ---------------------------------------------------------------- the card view

TICCard_Xx_f::TICCard_Xx_f(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ICCard_Xx_f"));
    setWindowTitle(QStringLiteral("充值服务卡信息"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The captions are also the keys of boxes_. showEvent looks up each of its values by caption
    // and uses the box without a test, so a caption changed here must be changed there in the same
    // spelling.
    for (const char* caption : {"类别", "车牌号", "客户名称", "客户级别", "底盘号", "工费优惠(%)", "材料优惠(%)", "累计充值",
                                "可用余额", "累计积分", "可用积分", "最近充值", "最近扣款", "发卡日期", "发卡人"}) {
        auto* box = new QLineEdit(this);
        box->setReadOnly(true);
        boxes_.insert(QString::fromUtf8(caption), box);
        form->addRow(QString::fromUtf8(caption), box);
    }
    layout->addLayout(form);
    stateLabel = new QLabel(QStringLiteral("正常"), this);
    stateLabel->setObjectName(QStringLiteral("state_label"));
    layout->addWidget(stateLabel);
    auto* close = new QPushButton(QStringLiteral("关闭(Esc)"), this);
    // Without this, Enter in one of the boxes would press the button and close the view.
    close->setAutoDefault(false);
    layout->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// An unknown caption finds no box and gives an empty text.
QString TICCard_Xx_f::text(const QString& caption) const {
    QLineEdit* box = boxes_.value(caption);
    return box ? box->text() : QString();
}

// Takes its values from LastCard(), so a successful ReadCard must come before the view is opened,
// as in checkCard.
void TICCard_Xx_f::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RunGuarded([this] {
        const CardFields& card = LastCard();
        QString state;
        // The state is asked from the database by the card's serial, because setState changes the
        // row and leaves the card as it was.
        if (QueryString(DeviceSql("card_state"), QStringLiteral("ZT"), state,
                        {{QStringLiteral("fwzh"), DealerCode},
                         {QStringLiteral("fc"), BranchCode},
                         {QStringLiteral("idno"), card.CardSerial}}))
            stateLabel->setText(CardStateText(state));
        // "20240305" becomes 2024-03-05. Unlike in the list, a text of another length is left out
        // altogether, so a date never written shows as an empty box.
        auto date = [](const QString& d) {
            return d.size() == 8 ? d.left(4) + QLatin1Char('-') + d.mid(4, 2) + QLatin1Char('-') + d.mid(6) : QString();
        };
        const QVector<QPair<const char*, QString>> values{
            {"类别", CardCategoryText(card.ICLB)}, {"车牌号", card.CPH},      {"客户名称", card.KHMC},
            {"客户级别", card.KHJB},               {"底盘号", card.DPH},      {"工费优惠(%)", card.GFYH},
            {"材料优惠(%)", card.CLYH},            {"累计充值", card.LJCZYE}, {"可用余额", card.KYYE},
            {"累计积分", card.LJJF},               {"可用积分", card.KYJF},   {"最近充值", date(card.ZJCZRQ)},
            {"最近扣款", date(card.ZJKKRQ)},       {"发卡日期", date(card.FKRQ)}, {"发卡人", card.FKR}};
        for (const auto& [caption, value] : values)
            boxes_.value(QString::fromUtf8(caption))->setText(value);
    });
}

} // namespace tarvik
