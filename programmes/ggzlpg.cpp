/*
 * Runs a monthly evaluation query for the dealer and shows whatever columns it returns. The
 * constructor builds the window and its actions, firstShown() proposes the current month and
 * leaves the grid empty, and statistics() does the work. It checks the month, fetches the dealer's
 * authorisation values, passes them to the evaluation and rebuilds the grid's columns from the
 * result. The export action writes from the same data set and grid, so it follows the last
 * evaluation.
 */
#include "programmes/ggzlpg.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricingui.h"
#include "programmes/plansql.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

Tggzlpgf::Tggzlpgf() {
    setObjectName(QStringLiteral("ggzlpgf"));
    setWindowTitle(QStringLiteral("广告质量评估"));
    cds_ggzlpg = new ClientDataSet(QStringLiteral("cds_ggzlpg"), this);
    cds_ggzlpg->SetProviderName(QStringLiteral("dsp_pub"));
    cds_ggzlpg->SetRemoteServer(dm->SocketConnection1);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    StatisticsAction = AddToolAction(this, bar, {.caption = QStringLiteral("统计"), .rightCode = QStringLiteral("R010401")},
                                     [this] { statistics(); });
    ExportAction = AddToolAction(this, bar, QStringLiteral("导出"), [this] { ExportGridToFile(cds_ggzlpg, Grid); });
    // Inside an MDI area the surrounding subwindow has to be closed, since closing only the inner
    // widget would leave its frame; a free-standing form closes itself.
    CloseAction = AddToolAction(this, bar, QStringLiteral("退出"), [this] {
        if (QMdiSubWindow* w = subWindow())
            w->close();
        else
            close();
    });
    auto* panel = new QHBoxLayout;
    panel->addWidget(new QLabel(QStringLiteral("月份"), this));
    MonthBox = new QLineEdit(this);
    MonthBox->setObjectName(QStringLiteral("yf_edt"));
    // The slash belongs to the mask and is part of text(); places not filled are left out of it.
    MonthBox->setInputMask(QStringLiteral("9999/99; "));
    MonthBox->setMaximumWidth(80);
    panel->addWidget(MonthBox);
    panel->addWidget(new QLabel(QStringLiteral("销售网点"), this));
    OutletBox = new QLineEdit(this);
    OutletBox->setObjectName(QStringLiteral("fgsh_edt"));
    OutletBox->setStyleSheet(QStringLiteral("background: #e0e0e0"));
    panel->addWidget(OutletBox);
    ResultLabel = new QLabel(this);
    ResultLabel->setObjectName(QStringLiteral("result_lbl"));
    panel->addWidget(ResultLabel, 1);
    layout->addLayout(panel);
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    Grid->setDataSet(cds_ggzlpg);
    Grid->setTextElideMode(Qt::ElideRight);
    Grid->setFooterVisible(true);
    Grid->setGroupFootersVisible(true);
    // Removes the changing buttons and the bookmark from the navigator, so that browsing remains.
    Grid->setNavigatorButtons(NavAll & ~(NavInsert | NavDelete | NavEdit | NavPost | NavCancel | NavBookmark));
    layout->addWidget(Grid, 1);
}

void Tggzlpgf::firstShown() {
    if (QMdiSubWindow* w = subWindow()) w->showMaximized();
    // Takes year and month without the separator, and the mask puts its slash in: "2024-05-17"
    // gives "202405", shown as "2024/05".
    MonthBox->setText(ServerDate.left(4) + ServerDate.mid(5, 2));
    ResultLabel->clear();
    cds_ggzlpg->Close();
    // A user with a branch code sees it fixed in the box; without one the box stays open for
    // typing.
    if (!BranchCode.isEmpty()) {
        OutletBox->setText(BranchCode);
        OutletBox->setReadOnly(true);
    }
}

void Tggzlpgf::statistics() {
    // The columns depend on the result, so the old ones go first. A refused month therefore also
    // leaves the grid without columns.
    Grid->setColumns({});
    const QString typed = MonthBox->text(); // "yyyy/mm"
    const QString year = typed.left(4).trimmed(), month = typed.mid(5, 2).trimmed();
    const QDate first = QDate::fromString(year + QLatin1Char('-') + month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    // The lengths catch places left blank, and the date check catches months outside 01 to 12:
    // "2024/13" has the right lengths but gives no valid date.
    if (year.size() != 4 || month.size() != 2 || !first.isValid()) {
        MessageBox(QStringLiteral("月份信息输入有误，请重新输入！"), QStringLiteral("警告"), MsgIcon::Warning);
        MonthBox->setFocus();
        return;
    }
    BusyScope busy(Grid);
    // Three of the evaluation's parameters come from the dealer's authorisation record, so this
    // query has to run first.
    PrivateQuery authorisation;
    authorisation.open(ProgrammeSql("authorisation"), {{QStringLiteral("jxsh"), DealerCode}});
    OpenWith(*cds_ggzlpg, ProgrammeSql("quality"),
             {{QStringLiteral("xsgsdm"), authorisation.text(QStringLiteral("xsgsdm"))},
              {QStringLiteral("fxc"), authorisation.text(QStringLiteral("fxc"))},
              {QStringLiteral("swdb"), authorisation.text(QStringLiteral("swdb"))},
              {QStringLiteral("jxsh"), DealerCode},
              {QStringLiteral("yyyymm"), year + month}});
    // Built only after the set is open, because the fields and their labels are known from the
    // result. The second column alone gets 100 instead of 0.
    QVector<GridColumn> columns;
    for (int i = 0; i < cds_ggzlpg->FieldCount(); ++i) {
        const Field& f = cds_ggzlpg->Fields(i);
        columns.append(GridColumn(f.FieldName(), f.DisplayLabel(), i == 1 ? 100 : 0));
    }
    Grid->setColumns(columns);
    ResultLabel->setText(QStringLiteral("共检索到<%1>条数据").arg(cds_ggzlpg->RecordCount()));
}

} // namespace tarvik
