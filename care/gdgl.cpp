/*
 * Lists the dealer's hotline tickets and opens one of them for a reply. The filter boxes feed one
 * query, run against the hotline server into the dataset of the shared hotline module; the status
 * tabs then only filter the rows already fetched. The connection is made when the form is first
 * shown, and the form closes itself when that fails. The ticket form works on the same dataset and
 * the same current row, so the list lifts its filter before opening it and restores filter and
 * position afterwards.
 */
#include "care/gdgl.h"

#include "care/bdpz.h"
#include "care/crm_dm.h"
#include "care/gdxx.h"
#include "care/global_crm.h"
#include "care/caresql.h"
#include "core/configure.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/win/system.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>

namespace tarvik {

namespace {

// The position is the status code: tab 3 is 已回复 and selects status "3", tab 0 selects everything.
// tabChanged builds its filter from the index, so the order must follow the codes.
const char* const kTicketTabs[] = {"全部", "已接单", "已派单", "已回复", "已回访", "已闭环"};

} // namespace

Tgdgl_f::Tgdgl_f()
    : ListForm({.formName = QStringLiteral("gdgl_f"),
                .caption = S("热线管理"),
                .dataSet = CrmDm().cds_gdxx,
                .layoutKey = QString(),
                .keyFields = QStringLiteral("gdh"),
                .filtersPerRow = 5}) {
    cds_gdxx = dataSet();
    auto edit = [this](const char* label, const char* name) {
        auto* e = addFilter(S(label), new QLineEdit);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    gdh_edt = edit("热线单号", "gdh_edt");
    khmc_edt = edit("客户名称", "khmc_edt");
    khsj_edt = edit("来电号码", "khsj_edt");
    cph_edt = edit("车牌号", "cph_edt");
    cph_edt->setToolTip(S("为提高查询速度，请输入完整的车牌号，如无完整车牌号，请以部分车牌号后加“*”"));
    dph_edt = edit("底盘号", "dph_edt");
    // textEdited fires for typing but not for setText, so the handler does not call itself. The
    // comparison leaves text that is already upper case alone, because setText would move the
    // cursor to the end.
    connect(dph_edt, &QLineEdit::textEdited, dph_edt, [this](const QString& t) {
        if (t != t.toUpper()) dph_edt->setText(t.toUpper());
    });
    kdrq_chk = addFilter(QString(), new QCheckBox(S("开单日期")));
    kdrq_chk->setObjectName(QStringLiteral("kdrq_chk"));
    kdrq_chk->setChecked(true);
    rq1 = addFilter(S("从"), new DBDateEdit);
    rq1->setObjectName(QStringLiteral("rq1"));
    rq2 = addFilter(S("至"), new DBDateEdit);
    rq2->setObjectName(QStringLiteral("rq2"));
    // This only greys the two boxes. Whether the dates restrict the search is decided in
    // buildQuery from the check box itself, so values left in disabled boxes have no effect.
    connect(kdrq_chk, &QCheckBox::toggled, this, [this](bool on) {
        rq1->setEnabled(on);
        rq2->setEnabled(on);
    });
    gdlb_cmb = addFilter(S("类别"), new QComboBox);
    gdlb_cmb->setObjectName(QStringLiteral("gdlb_cmb"));
    gdlb_cmb->setMinimumContentsLength(8);

    QStringList captions;
    for (const char* caption : kTicketTabs)
        captions << S(caption);
    const ListTabPages pages = PutTabsOverGrid(this, "PageControl1", captions);
    Tabs = pages.tabs;
    // The one grid serves all the tabs; switching tabs changes the dataset's filter, not the page.
    pages.stack->addWidget(grid());
    grid()->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    QVector<GridColumn> columns;
    for (const auto& [f, caption] :
         {std::pair{"gdh", "热线单号"}, {"khmc", "客户名称"}, {"khsj", "来电号码"}, {"cph", "车牌号"}, {"gdlb", "类别"},
          {"wtms", "来电描述"}, {"zt", "状态"}, {"cljg", "处理结果"}, {"kdrmc", "热线员"}, {"kdrq", "热线日期"},
          {"kdsj", "热线时间"}, {"pdrq", "派单日期"}, {"pdsj", "派单时间"}, {"jxsh", "经销商号"}, {"jxsjc", "经销商名称"},
          {"jdbm", "接单部门"}, {"jdrmc", "接单人"}, {"pdms", "派单描述"}, {"hhrq", "回复日期"}, {"hhsj", "回复时间"},
          {"hhrmc", "回复人"}, {"hhnr", "回复内容"}, {"hfsj", "回访时间"}, {"hfrq", "回复日期"}, {"hfrmc", "回访人"},
          {"hfjg", "回访记录"}, {"dph", "底盘号"}, {"fdjh", "发动机号"}, {"xh", "型号"}, {"xslc", "行驶里程"},
          {"clys", "车辆颜色"}, {"clyt", "车辆用途"}, {"scrq", "生产日期"}, {"lzrq", "购车日期"}})
        columns.append(GridColumn(QLatin1String(f), S(caption)));
    grid()->setColumns(columns);
    // The current row sky blue but its focused cell; the status red until the ticket is closed.
    PaintNumberedCurrentRow(grid(), QString(), [](const CellContext& cell, CellStyle& style) {
        if (cell.field.FieldName().compare(QLatin1String("zt"), Qt::CaseInsensitive) != 0) return;
        // An empty or unknown status is red as well, since "5" is the single exception.
        if (cell.value.toString().trimmed() != QLatin1String("5")) style.foreground = QColor(Qt::red);
    });
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { open_btn->run(); });
    connect(Tabs, &QTabBar::currentChanged, this, [this] { RunGuarded([this] { tabChanged(); }); });

    close_btn = addCloseAction(S("关闭"));
    config_btn = addAction({.caption = S("配置")}, [this] { configClick(); });
    open_btn = addAction({.caption = S("打开")}, [this] { openClick(); });
    search_btn = addAction({.caption = S("检索")}, [this] { searchClick(); });
}

void Tgdgl_f::firstShown() {
    ListForm::firstShown();
    TCRM_dm_f& crm = CrmDm();
    // The connection comes before anything that queries the hotline server. On failure the form is
    // closed and the rest skipped, as the category query would only fail a second time.
    if (!crm.ConnectHotline()) {
        ShowError(S("服务器连接不上，可能原因是：                        \n1、网络故障\n2、服务器繁忙或发生故障"));
        CloseWorkForm(this);
        return;
    }
    // The wanted value is empty and 全部 is not added, so no category is selected at first unless
    // the table holds a blank name.
    FillComboFromQuery(QStringLiteral("SELECT lbmc FROM gdlbk order by bh "), QString(), gdlb_cmb, crm.cds_tmp, false);
    // remove() changes the string in place, so it works on a copy and leaves the global ServerDate
    // alone. "2024-03-05" becomes "20240305", the form kdrq is compared in.
    const QString today = QString(ServerDate).remove(QLatin1Char('-'));
    rq1->setValue(today);
    rq2->setValue(today);
    // The dataset belongs to the module and outlives this form, so rows of an earlier opening
    // could still be in it.
    cds_gdxx->Close();
    // A VIN put into the box before the form is shown is searched at once. This has to follow the
    // setting of the dates, which the query reads while the date box is checked.
    if (!dph_edt->text().trimmed().isEmpty()) searchClick();
    ReadCallCentreAccount();
    QDir().mkpath(QDir(GetExeDir()).filePath(QStringLiteral("call")));
}

QueryBuilder Tgdgl_f::buildQuery() {
    QueryBuilder q(QStringLiteral("select * from gd where jxsh = :jxsh"), {{QStringLiteral("jxsh"), DealerCode}});
    // Both ends count: 20240301 to 20240305 takes in tickets of the first and of the fifth. Text
    // comparison gives date order because year, month and day have fixed widths.
    if (kdrq_chk->isChecked())
        q.where(QStringLiteral("kdrq between :d1 and :d2"), {{QStringLiteral("d1"), rq1->value()},
                                                             {QStringLiteral("d2"), rq2->value()}});
    const auto text = [](const QLineEdit* e) { return e->text().trimmed(); };
    q.optional(QStringLiteral("gdh like :gdh"), QStringLiteral("gdh"), Contains(text(gdh_edt)));
    q.optional(QStringLiteral("khmc like :khmc"), QStringLiteral("khmc"), Contains(text(khmc_edt)));
    q.optional(QStringLiteral("khsj like :khsj"), QStringLiteral("khsj"), Contains(text(khsj_edt)));
    // A plate ending in "*" finds every plate holding what stands before it; otherwise the plate itself.
    const QString plate = text(cph_edt);
    // "A123*" is cut to "A123" and searched as a part of the plate; "A1234" without the star has
    // to match the whole plate.
    if (plate.endsWith(u'*'))
        q.optional(QStringLiteral("cph like :cph"), QStringLiteral("cph"), Contains(plate.chopped(1)));
    else
        q.optional(QStringLiteral("cph = :cph"), QStringLiteral("cph"), ValueOrNull(plate));
    q.optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(text(dph_edt)));
    q.optional(QStringLiteral("gdlb = :gdlb"), QStringLiteral("gdlb"), ValueOrNull(gdlb_cmb->currentText().trimmed()));
    // coalesce makes a null receiver count like an empty one. The brackets matter: without them
    // "or" would also let through tickets of other departments that name the operator.
    if (!HotlineAdministrator())
        q.where(QStringLiteral("jdbm = '经销商' and (coalesce(jdrmc, '') = '' or jdrmc = :me)"),
                {{QStringLiteral("me"), OperatorName.trimmed()}});
    q.orderBy(QStringLiteral("gdh desc"));
    return q;
}

void Tgdgl_f::searchClick() {
    // The tab's filter is lifted before the new rows arrive and put back by tabChanged, but only
    // after a successful search.
    cds_gdxx->SetFiltered(false);
    if (search()) tabChanged();
}

void Tgdgl_f::tabChanged() {
    // A filter of the fetched tickets, no new query.
    const int i = Tabs->currentIndex();
    // Tab 2 gives zt='2'. Tab 0 clears the filter text and switches filtering off.
    cds_gdxx->SetFilter(i > 0 ? QStringLiteral("zt='%1'").arg(i) : QString());
    cds_gdxx->SetFiltered(i > 0);
}

void Tgdgl_f::openClick() {
    if (!cds_gdxx->Active() || cds_gdxx->IsEmpty()) return;
    // The tab's filter rests while the ticket is open: a reply that changes its state keeps the form on it.
    const QVariant gdh = cds_gdxx->FieldByName(QStringLiteral("gdh")).Value();
    cds_gdxx->SetFiltered(false);
    cds_gdxx->Locate(QStringLiteral("gdh"), gdh);
    try {
        Tgdxx_f form(cds_gdxx, this);
        ExecModal(form);
    } catch (...) {
    }
    tabChanged();
    // After a reply on the 已派单 tab the ticket has status 3 and is filtered out, so this finds
    // nothing there; on the 全部 tab it returns to the ticket.
    cds_gdxx->Locate(QStringLiteral("gdh"), gdh);
}

void Tgdgl_f::configClick() {
    Tbdpz_f form(this);
    ExecModal(form);
}

} // namespace tarvik
