/*
 * Searches the dealer's remittances and edits one of them in a dialog that works directly on the
 * list's dataset. NewRemittance appends a row and OpenRemittance puts the current one into edit
 * state; both then set OpenMode and run the editor modally. Its save passes through beforeApply,
 * which numbers a new remittance and stamps the time, and afterSave then reads the list again.
 * OpenMode must be set before the dialog runs, because beforeApply decides by it whether a number
 * is due.
 */
#include "organisation/cwdk.h"

#include "core/datam2.h"
#include "core/datecheck.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "organisation/orgsql.h"
#include "organisation/reportsql.h"
#include "platform/data/clientdataset.h"
#include "platform/text/stamps.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "pricing/pricingui.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

namespace tarvik {

namespace {

constexpr const char* kRemittanceEmpty = "cwdk_empty";

// Fourteen digits shown as "yyyy/mm/dd hh:nn:ss".
QString remittanceStamp(const QString& v) {
    return StampText(v.trimmed());
}

} // namespace

Tcwdkf::Tcwdkf()
    : DatedReportList({.formName = QStringLiteral("cwdkf"),
                       .caption = QStringLiteral("财务打款"),
                       .dataSet = dm2->cds_cwdk,
                       .keyFields = QStringLiteral("zyh"),
                       .filtersPerRow = 5},
                      QStringLiteral("打款日期"), "cwdk_search") {
    VoucherEdit = addFilter(QStringLiteral("凭证号"), new QLineEdit);
    VoucherEdit->setObjectName(QStringLiteral("pzh_edit"));
    RemitterEdit = addFilter(QStringLiteral("打款人"), new QLineEdit);
    RemitterEdit->setObjectName(QStringLiteral("dkr_edit"));
    WayBox = addFilter(QStringLiteral("打款方式"), new QComboBox);
    WayBox->setObjectName(QStringLiteral("dkfs_box"));
    WayBox->setEditable(true);
    WayBox->addItems({QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("银行转帐"),
                      QStringLiteral("电子汇兑")});
    // This text is not an entry of the list. buildQuery compares with the same words to leave the
    // condition out, so the two must be changed together.
    WayBox->setEditText(QStringLiteral("所有"));
    WaitLabel = addFilter(QString(), new QLabel);
    WaitLabel->setObjectName(QStringLiteral("wait_label"));
    // Twelve rows found read as 共检索到【 12 】份纪录。
    countText = [](int rows) { return QStringLiteral("共检索到【 %1 】份纪录。").arg(rows); };

    SearchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = QStringLiteral("B040401")},
                             [this] { RunSearch(); });
    HelpAction = addAction({.caption = QStringLiteral("帮助")}, [] {});
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    NewAction = addAction({.caption = QStringLiteral("新建"), .rightCode = QStringLiteral("B040402")},
                          [this] { NewRemittance(); });
    OpenAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B040403")},
                           [this] { OpenRemittance(); });
    // What the chart and the statistics show is not settled: they check their rights only.
    ChartAction =
        addAction({.caption = QStringLiteral("图表"), .rightCode = QStringLiteral("B040406")}, [] {});
    StatisticsAction =
        addAction({.caption = QStringLiteral("统计"), .rightCode = QStringLiteral("B040405")}, [] {});
    grid()->setColumns({{"zt", "状态"},
                        {"zyh", "流水号"},
                        {"pzh", "凭证号"},
                        {"je", "打款金额"},
                        {"dksj", "打款时间"},
                        {"dkfs", "打款方式"},
                        {"shr", "审核人"},
                        {"shsj", "审核时间"},
                        {"xsgsdm", "销售公司"},
                        {"zy", "摘要"},
                        {"memo", "备注"}});
    // Changes only what is drawn: a stored 20240305143000 appears as 2024/03/05 14:30:00.
    grid()->setCellPainter([](const CellContext& c, CellStyle& s) {
        const QString name = c.field.FieldName().toLower();
        if (name == QLatin1String("dksj") || name == QLatin1String("shsj"))
            s.text = remittanceStamp(c.value.toString());
    });
}

// Adds to the date range condition of the base class. The voucher number is matched by its
// beginning, while remitter and way must be equal; rtrim lets values stored with trailing blanks
// match.
QueryBuilder Tcwdkf::buildQuery() {
    QueryBuilder q = DatedReportList::buildQuery();
    q.optional(QStringLiteral("pzh like :pzh"), QStringLiteral("pzh"),
               StartsWith(VoucherEdit->text().trimmed()));
    q.optional(QStringLiteral("rtrim(dkr) = :dkr"), QStringLiteral("dkr"), ValueOrNull(RemitterEdit->text()));
    const QString way = WayBox->currentText().trimmed();
    // The box is editable, so a way typed by hand is searched for as well, for example 银行承兑, which
    // the editor offers but this list does not.
    if (way != QStringLiteral("所有"))
        q.optional(QStringLiteral("rtrim(dkfs) = :dkfs"), QStringLiteral("dkfs"), ValueOrNull(way));
    return q;
}

void Tcwdkf::RunSearch() {
    WaitLabel->setText(QStringLiteral("正在检索数据，请稍候…… "));
    search();
    WaitLabel->clear();
}

// The row exists in the dataset before the editor opens, with the operator as remitter and X01 as
// sales company. Its number stays empty until the first save.
void Tcwdkf::NewRemittance() {
    AppendReport(dataSet(), kRemittanceEmpty, {{"dkr", OperatorName}, {"xsgsdm", QStringLiteral("X01")}});
    Tcwdknrf editor(dataSet(), this);
    editor.OpenMode = QStringLiteral("new");
    ExecModal(editor);
}

// Without a current row nothing opens. With zt "1" the dialog still opens for reading, but its
// save button is disabled; a remittance created here starts with "0".
void Tcwdkf::OpenRemittance() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds)) return;
    ds->Edit();
    Tcwdknrf editor(dataSet(), this);
    editor.OpenMode = QStringLiteral("edit");
    // A remittance the manufacturer has received is no longer changed here.
    if (ds->FieldByName(QStringLiteral("zt")).AsString() == QLatin1String("1"))
        editor.SaveAction->setEnabled(false);
    ExecModal(editor);
}

// The dataset passed in becomes master(), so the fields edit the list's own current row. The
// parent must be the list window, since afterSave hands it on for the refresh.
Tcwdknrf::Tcwdknrf(ClientDataSet* remittances, QWidget* parent) : DocumentForm(remittances, parent) {
    setObjectName(QStringLiteral("cwdknrf"));
    setWindowTitle(QStringLiteral("财务打款"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    QToolBar* bar = EditorToolBar(this);
    CloseAction = AddToolAction(this, bar, QStringLiteral("关闭"), [this] { reject(); });
    NoteAction = AddToolAction(this, bar, QStringLiteral("说明"), [] {});
    SaveAction = AddToolAction(this, bar, QStringLiteral("保存"), [this] { Save(); });
    setSaveWords({.failed = QStringLiteral("打款信息保存失败，请检查网络。"),
                  .saved = QStringLiteral("打款信息保存成功。")});
    // The entries are checked in this order, so a remittance lacking both is first asked for its
    // way of payment.
    addRequiredValues({{"dkfs", "请选择打款方式。"}, {"je", "金额不能为空，请重输。"}});
    addField({.field = QStringLiteral("pmdkdw"), .label = QStringLiteral("票面打款单位")});
    addField({.field = QStringLiteral("je"), .label = QStringLiteral("打款金额")});
    auto* way = qobject_cast<DBComboBox*>(
        addField({.field = QStringLiteral("dkfs"),
                  .label = QStringLiteral("打款方式"),
                  .codes = {QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("银行转帐"),
                            QStringLiteral("电子汇兑"), QStringLiteral("银行承兑")}}));
    // The offered ways are suggestions: the box also accepts other text. The cast gives null if
    // addField answers another kind of control, and the box then keeps its defaults.
    if (way) {
        way->setListOnly(false);
        way->setEditable(true);
    }
    addField({.field = QStringLiteral("memo"), .label = QStringLiteral("备注")});
    addField({.field = QStringLiteral("pzh"), .label = QStringLiteral("凭证号")});
    addField({.field = QStringLiteral("zy"), .label = QStringLiteral("摘要")});
    ClientDataSet* row = master();
    // These three dates are entered as plain text and checked when the field is left. The
    // corrected text is written to the dataset, and the row is put into edit state first if it is
    // only being browsed, as a field can be set only then. The field name is captured by value
    // because it must outlast the loop.
    for (const auto& [field, label] :
         {std::pair{"cdcprq", "承兑出票日期"}, std::pair{"cddqrq", "承兑到期日期"},
          std::pair{"pmdkrq", "票面打款日期"}}) {
        const QString name = QString::fromLatin1(field);
        auto* box = qobject_cast<QLineEdit*>(
            addField({.field = name, .label = QString::fromUtf8(label), .editor = Editor::Text}));
        if (!box) continue;
        CheckDateWhenLeft(box, [row, name](const QString& corrected) {
            if (row->State() == dsBrowse) row->Edit();
            row->FieldByName(name).SetAsString(corrected);
        });
    }
}

// The platform's save: the way and the amount refused in that order, a new remittance numbered and
// every save stamped after the checks, the outcome told, the list read again.
void Tcwdknrf::Save() {
    save();
}

// Fills in what the user does not enter, just before the row is applied. The number is drawn this
// late so that a new remittance given up before saving uses none.
void Tcwdknrf::beforeApply() {
    ClientDataSet* ds = master();
    QString date, time;
    GetServerDate(&date, &time);
    // The test for an empty zyh keeps a second save in the same dialog from drawing another
    // number, since OpenMode remains "new".
    if (OpenMode == QLatin1String("new") && OrgText(ds, "zyh").isEmpty()) {
        QString number, error;
        // The characters 3 to 6 of the compact server date are passed on, so 20240305 gives 2403,
        // the year and month. An error and an empty number are treated alike: the user is told and
        // stopSave ends the save before anything is applied.
        if (!RunReporting(
                [&] { number = DrawOrderNumber(QStringLiteral("cwdk"), ServerDateCompact.mid(2, 4)); },
                error) ||
            number.isEmpty()) {
            Say(QStringLiteral("生成流水号失败，请检查网络。"));
            stopSave();
            return;
        }
        if (ds->State() == dsBrowse) ds->Edit();
        ds->FieldByName(QStringLiteral("zyh")).SetAsString(QStringLiteral("C") + number);
        ds->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
        ds->FieldByName(QStringLiteral("jxsjc")).SetAsString(DealerShortName);
        // The state OpenRemittance still allows to be changed; "1" is the one that locks it.
        ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("0"));
    }
    if (ds->State() == dsBrowse) ds->Edit();
    // Date and time are joined without a separator, 20240305 and 143000 becoming 20240305143000,
    // the form the list's painter expects. Saving an existing remittance replaces its earlier
    // time.
    ds->FieldByName(QStringLiteral("dksj")).SetAsString(date + time);
}

// Receives the list window as parentWidget(), because the list and this editor share the dataset
// that is read again.
void Tcwdknrf::afterSave() {
    RefreshReportList(master(), kRemittanceEmpty, parentWidget());
}

} // namespace tarvik
