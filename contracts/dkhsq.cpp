/*
 * Lists fleet purchase applications, opens them for editing, deletes them, sums them up and prints
 * the purchase contract of the current one. The applications live in the shared dataset
 * dm2->cds_dkhsq, whose current row is what the dialog and the printout work on. The statistics
 * tab has its own grid over dm->cds_tmp but takes its conditions from the same filters as the
 * list. Printing fills a Word template from the current row, its purchase lines and the dealer's
 * record, and hands back the path of the saved document.
 */
#include "contracts/dkhsq.h"

#include "contracts/dkhsqnr.h"
#include "contracts/htfollowsql.h"
#include "contracts/prompts.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/listtabs.h"
#include "core/moneytext.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/office/docxtemplate.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gridexport.h"
#include "platform/win/system.h"
#include "prospects/visitforms.h"

#include <QDir>
#include <QFile>
#include <QStackedWidget>
#include <QTabBar>

namespace tarvik {

using prompts::ask;
using prompts::tell;

namespace {

// Two decimals are always written first, so the pattern can only strip zeros from the fraction:
// 12.50 becomes "12.5" and 100.00 becomes "100", with the zeros before the point kept.
QString plainNumber(double v) {
    return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// A customer's name as part of a file name: characters a file name cannot hold become "_".
QString safeFileName(QString name) {
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    name.replace(unsafe, QStringLiteral("_"));
    name = name.trimmed();
    // Leading dots go, so the name cannot come out as ".." or as a hidden file. If nothing
    // remains, "_" stands in, and a long name is cut to 80 characters.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("_") : name.left(80);
}

// A field that the dataset lacks reads as empty text, so the printout leaves that place blank.
QString fieldText(ClientDataSet* ds, const char* field) {
    Field* f = ds->FindField(QString::fromLatin1(field));
    return f ? f->AsString().trimmed() : QString();
}

} // namespace

// Works on the current application and returns the full path of the saved document. An empty
// string means that nothing was saved; apart from the case of no current row, the user has then
// already been told why.
QString PrintFleetContract(const QString& templateFile, const QString& targetDir) {
    ClientDataSet* a = dm2->cds_dkhsq;
    if (!a->Active() || a->IsEmpty()) return QString();
    if (!QFile::exists(templateFile)) {
        ShowError(S("未找到模板文件,请联系管理员!"));
        return QString();
    }
    DocxTemplate doc;
    QString error;
    if (!doc.open(templateFile, &error)) {
        MessageBox(S("连接WORD服务器失败，请确定您已经正确安装。"), S("错误框"), MsgIcon::Error);
        return QString();
    }
    PrivateQuery lines;
    lines.open(HtFollowSql("fleet_lines"), {{QStringLiteral("zyh"), fieldText(a, "zyh")}});
    if (lines->IsEmpty()) {
        ShowInfo(S("没有购车记录,不需要打印!"));
        return QString();
    }
    // The lines stand below the table's header row, the total row after them.
    double quantity = 0, amount = 0;
    int i = 0;
    QVector<QStringList> rows;
    for (lines->First(); !lines->Eof(); lines->Next()) {
        const double price = lines->FieldByName(QStringLiteral("price")).AsFloat();
        const double num = lines->FieldByName(QStringLiteral("num")).AsFloat();
        // Each line supplies eight cells: a running number from 1, four descriptive and price
        // columns, the quantity, the line's amount and an empty last cell.
        rows.append({QString::number(++i), lines.text(QStringLiteral("xh")), lines.text(QStringLiteral("memo")),
                     lines.text(QStringLiteral("color")), plainNumber(price), plainNumber(num),
                     plainNumber(price * num), QString()});
        quantity += num;
        amount += price * num;
    }
    QStringList total;
    // The last row is looked up and its texts are kept before any row is added, because it stops
    // being the last one afterwards. The first table must hold just a header and this total row:
    // with three lines, the copies make it rows 0 to 4, the lines fill 1 to 3 and the total lands
    // in row 4.
    const int totalRow = doc.rowCount(0) - 1;
    for (int c = 0; c < doc.columnCount(0, totalRow); ++c)
        total << doc.rowTexts(0, totalRow).value(c);
    // The template's total row is copied for every line, then filled; the last copy is the total.
    for (int r = 0; r < rows.size(); ++r)
        doc.appendTableRow(0, total);
    // The second bound stops at the columns the row really has, so a narrower table drops the
    // surplus cells.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < doc.columnCount(0, r + 1); ++c)
            doc.setCellText(0, r + 1, c, rows[r][c]);
    const int sumRow = rows.size() + 1;
    // This row still holds the first copy's place in the count, so its original texts are written
    // back first. The sums go in afterwards, as the other order would overwrite them.
    for (int c = 0; c < total.size(); ++c)
        doc.setCellText(0, sumRow, c, total[c]);
    doc.setCellText(0, sumRow, 1, plainNumber(quantity));
    doc.setCellText(0, sumRow, 2, plainNumber(amount));
    // The total is given twice, in figures and in Chinese words, both from the same sum.
    doc.setValue(QStringLiteral("amount"), plainNumber(amount));
    doc.setValue(QStringLiteral("dxamount"), MoneyToChinese(amount));
    PrivateQuery dealer;
    dealer.open(HtFollowSql("fleet_dealer"), {{QStringLiteral("jxsh"), fieldText(a, "jxsh")}});
    // Without a dealer record the three places are set to empty text, so the document is still
    // produced.
    const bool known = !dealer->IsEmpty();
    doc.setValue(QStringLiteral("jxsmc"), known ? dealer.text(QStringLiteral("jxsmc")) : QString());
    doc.setValue(QStringLiteral("jsxdz"), known ? dealer.text(QStringLiteral("dz")) : QString());
    doc.setValue(QStringLiteral("jsxyb"), known ? dealer.text(QStringLiteral("yb")) : QString());
    for (const char* f : {"gmdwmc", "address", "postcode", "customer_tele", "czy_tele"})
        doc.setValue(QString::fromLatin1(f), fieldText(a, f));
    const QString rq = fieldText(a, "rq");
    // Eight digits are split into a date, "20240315" becoming "2024-03-15"; a shorter value is
    // printed as it stands.
    doc.setValue(QStringLiteral("rq"), rq.size() >= 8 ? rq.left(4) + u'-' + rq.mid(4, 2) + u'-' + rq.mid(6, 2) : rq);
    const QString target = QDir(targetDir).filePath(S("汽车批量采购合同(") + safeFileName(fieldText(a, "gmdwmc")) +
                                                    QStringLiteral(").docx"));
    if (!doc.saveAs(target, &error)) {
        ShowError(error);
        return QString();
    }
    return target;
}

Tdkhsqf::Tdkhsqf()
    : ListForm({.formName = QStringLiteral("dkhsqf"),
                .caption = S("大客户申请报告"),
                .dataSet = dm2->cds_dkhsq,
                .layoutKey = QString(),
                .keyFields = QStringLiteral("zyh")}) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The statistics grid reads dm->cds_tmp, so that shared dataset is closed along with the list.
    releaseWhenClosed([] {
        dm2->cds_dkhsq->Close();
        dm->cds_tmp->Close();
    });
    Dates = MakeDateRange();
    addFilter(S("申请日期"), Dates.row);
    ComboBox1 = addFilter(S("状态"), new DBComboBox);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setItems({S("所有"), S("未审核"), S("已审核"), S("已审批")});
    // Free text is allowed on purpose of the query: buildQuery() knows seven states while the list
    // offers three, so the others can be typed in.
    ComboBox1->setListOnly(false);
    ComboBox1->setText(S("所有"));
    const ListTabPages pages = PutTabsOverGrid(this, "PageControl1", {S("全部"), S("统计")});
    Tabs = pages.tabs;
    // The pages must be added in the order of the tabs, since the tab's index alone selects the
    // page: 0 is the list, 1 the statistics.
    pages.stack->addWidget(grid());
    StatGrid = new DataGrid(pages.stack);
    StatGrid->setObjectName(QStringLiteral("StatGrid"));
    StatGrid->setDataSet(dm->cds_tmp);
    StatGrid->setColumns({{"zyh", S("流水号")}, {"gmdwmc", S("购买单位")}, {"car_pb", S("车系")}, {"xh", S("型号")},
                          {"num", S("购买台数")}, {"price", S("单车金额")}, {"hj_price", S("购车合计金额")}});
    pages.stack->addWidget(StatGrid);
    connect(Tabs, &QTabBar::currentChanged, pages.stack, &QStackedWidget::setCurrentIndex);
    grid()->setColumns({{"zyh", S("流水号")},          {"zt", S("状态")},       {"rq", S("日期")},
                        {"gmdwmc", S("购买单位")},     {"dwxz", S("单位性质")}, {"address", S("地址")},
                        {"postcode", S("邮编")},       {"customer_name", S("联系人")},
                        {"customer_position", S("职务")}, {"customer_tele", S("联系电话")},
                        {"customer_fax", S("传真")},   {"gcyt", S("购车用途")}, {"czymc", S("操作员")},
                        {"url", S("附件")}});
    grid()->setCellPainter([](const CellContext& cell, CellStyle& style) {
        if (cell.field.FieldName().toLower() != QLatin1String("zt")) return;
        static const QHash<QString, QString> labels{
            {"1", S("未审核")}, {"2", S("已审核")}, {"3", S("已审批")}, {"4", S("综合管理员")}, {"5", S("业务科长")},
            {"6", S("综合管理部部长已审核")}, {"7", S("总经理已审批")}, {"A", S("已注销")}};
        // A code missing from the table is shown as empty text.
        style.text = labels.value(cell.value.toString().trimmed());
    });
    searchAction = addAction({.caption = S("检索")}, [this] { searchShownTab(); });
    closeAction = addAction({.caption = S("关闭")}, [this] { close(); });
    newAction = addAction({.caption = S("新建")}, [this] { newApplication(); });
    openAction = addAction({.caption = S("打开"), .needsRow = dataSet()}, [this] { openApplication(); });
    deleteAction = addAction({.caption = S("删除"), .needsRow = dataSet()}, [this] { deleteApplication(); });
    printAction = addAction({.caption = S("打印")}, [this] { printContract(); });
    exportAction = addAction({.caption = S("导出")}, [this] {
        if (dataSet()->Active() && !dataSet()->IsEmpty()) ExportGridToFile(dataSet(), grid());
    });
    exportAction->setToolTip(S("导出为Excel"));
    // A double click does not pass through the action's needsRow condition, so openApplication()
    // tests for a row itself.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { RunAction({}, [this] { openApplication(); }); });
}

void Tdkhsqf::firstShown() {
    ListForm::firstShown();
}

QueryBuilder Tdkhsqf::buildQuery() {
    QueryBuilder q(HtFollowSql("fleet_applications"), {{QStringLiteral("jxsh"), DealerCode}});
    // Both ends of the date range are included.
    q.where(QStringLiteral("rq >= :rq1 and rq <= :rq2"),
            {{QStringLiteral("rq1"), Dates.fromValue()}, {QStringLiteral("rq2"), Dates.toValue()}});
    static const QHash<QString, QString> states{{S("未审核"), "1"}, {S("已审核"), "2"}, {S("已审批"), "3"},
                                                {S("综合管理员已审核"), "4"}, {S("业务科长已审核"), "5"},
                                                {S("综合管理部部长已审核"), "6"}, {S("总经理已审批"), "7"}};
    // "所有" and any text not in the table give an empty state, which adds no condition and so lists
    // every state.
    const QString state = states.value(ComboBox1->text().trimmed());
    if (!state.isEmpty()) q.where(QStringLiteral("zt = :zt"), {{QStringLiteral("zt"), state}});
    return q;
}

// The details are fetched with the list's own query, rebuilt from the filters, and tied to each
// application by zyh. The two must use the same conditions, or applications and details would not
// match.
void Tdkhsqf::afterSearch() {
    const QueryBuilder q = buildQuery();
    NestDetails(dataSet(), QStringLiteral("dkhsqbg"), q.sql(), q.params(), QStringLiteral("zyh"), {{QStringLiteral("dkhsqnr"), QString()}});
}

void Tdkhsqf::searchShownTab() {
    if (Tabs->currentIndex() == 0) {
        search();
        return;
    }
    // The statistics: the same conditions over the applications, one row per series, model and price.
    QString state;
    const QueryBuilder query = buildQuery(); // its parameters live as long as it does
    // The state is recovered from the finished query by its parameter name, so the label table
    // stays in one place. It remains empty when no state is chosen, and it is passed twice because
    // the statement has two parameters for it.
    for (const Param& p : query.params())
        if (p.name == QLatin1String("zt")) state = p.value.toString();
    OpenWith(*dm->cds_tmp, HtFollowSql("fleet_statistics"),
             {{QStringLiteral("jxsh"), DealerCode},
              {QStringLiteral("rq1"), Dates.fromValue()},
              {QStringLiteral("rq2"), Dates.toValue()},
              {QStringLiteral("zt1"), state},
              {QStringLiteral("zt2"), state}});
}

// An application can be started before any search: a closed dataset is first opened through the
// empty query, with its details nested, so that there is something to append to. The dialog is
// given no record; it relies on the new row being current. The search afterwards reloads the list
// whether or not the dialog was confirmed.
void Tdkhsqf::newApplication() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active()) {
        OpenWith(*ds, HtFollowSql("fleet_applications_empty"));
        NestDetails(ds, QStringLiteral("dkhsqbg"), HtFollowSql("fleet_applications_empty"), {}, QStringLiteral("zyh"),
                    {{QStringLiteral("dkhsqnr"), QString()}});
    }
    ds->Append();
    ds->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    ds->FieldByName(QStringLiteral("jxsjc")).SetAsString(DealerShortName);
    ds->FieldByName(QStringLiteral("czymc")).SetAsString(OperatorName);
    ds->FieldByName(QStringLiteral("rq")).SetAsString(ServerDateCompact);
    Tdkhsqnrf form(this);
    form.EditMode = QStringLiteral("new");
    ExecModal(form);
    search();
}

void Tdkhsqf::openApplication() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    // The row is put into edit mode before the dialog opens, and the review button shows only
    // while the application stands at "1".
    ds->Edit();
    Tdkhsqnrf form(this);
    form.review_btn->setVisible(ds->FieldByName(QStringLiteral("zt")).AsString().trimmed() == QLatin1String("1"));
    ExecModal(form);
}

void Tdkhsqf::deleteApplication() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    if (!ask(S("确认要删除这份申请报告吗？"))) return;
    // The codes are compared as text, so "2" to "7" and also "A" count as later than "1" and block
    // the deletion.
    if (ds->FieldByName(QStringLiteral("zt")).AsString().trimmed() > QLatin1String("1"))
        return tell(S("申请报告已经审核，不能删除。"));
    // The row is deleted by a server statement, not through the dataset, so the list is searched
    // again after success. On an error the list stays as it was.
    try {
        ExecuteWith(*dm->cds_tmp, HtFollowSql("fleet_delete"),
                    {{QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("zyh"), ds->FieldByName(QStringLiteral("zyh")).AsString().trimmed()}});
    } catch (const Error&) {
        return tell(S(" 该份申请报告删除失败，请重试。 "));
    }
    tell(S("  该份申请报告删除成功。 "));
    search();
}

void Tdkhsqf::printContract() {
    // The template is looked for below the program's directory and the result goes to the desktop;
    // it is opened only if a path came back.
    const QString file = PrintFleetContract(GetExeDir() + S("/excel/汽车批量采购合同_模板.docx"), DesktopDir);
    if (!file.isEmpty()) ShellOpen(file);
}

} // namespace tarvik
