/*
 * Lists the dealer's market reports by month of filing and edits, saves, confirms or deletes one.
 * List and editor share one dataset: a new report is appended to it before the editor opens, and
 * the editor works on its current row. Saving runs through the platform's save, which calls back
 * into the editor's hooks for attachment and report number; confirming is a separate step that
 * needs a saved report. The status code decides what is still allowed, so the checks in the list
 * and in the editor have to be changed together.
 */
#include "organisation/zdscxxfk.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "organisation/orgreports.h"
#include "organisation/orgsql.h"
#include "organisation/reportsql.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "pricing/pricingui.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>

namespace tarvik {

namespace {

// Statement name given both when a row is appended and when the list is refreshed, so the two stay
// in step.
constexpr const char* kMarketEmpty = "zdscxxfk_empty";

// The month's first or last day as "yyyymmdd"; "" for a month that is not one.
QString reportMonthEnd(const QString& yyyymm, bool last) {
    // A day is added to make the month parseable. "202402" becomes 1 February 2024; for the last
    // day, one month on and one day back gives "20240229", so month lengths and leap years need no
    // table. "202413" or an empty month does not parse and yields "".
    const QDate first = QDate::fromString(yyyymm + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    if (!first.isValid()) return QString();
    return (last ? first.addMonths(1).addDays(-1) : first).toString(QStringLiteral("yyyyMMdd"));
}

// The words of the status, as the list shows them; "" for a report not saved yet.
QString marketStatusWord(const QString& code) {
    // An unlisted code yields an empty string just as an empty one does, and firstShown relies on
    // that to recognise a report without a known status.
    static const QHash<QString, QString> words{{QStringLiteral("1"), QStringLiteral("未确认")},
                                               {QStringLiteral("2"), QStringLiteral("已确认")},
                                               {QStringLiteral("3"), QStringLiteral("已审核")},
                                               {QStringLiteral("4"), QStringLiteral("已评分")}};
    return words.value(code);
}

} // namespace

Tzdscxxfk_f::Tzdscxxfk_f()
    : ListForm({.formName = QStringLiteral("zdscxxfk_f"),
                .caption = QStringLiteral("重大市场信息反馈"),
                .dataSet = dm->cds_zdscxxfk,
                .keyFields = QStringLiteral("bgh")}) {
    FromMonth = addFilter(QStringLiteral("报告月份"), NewMonthEdit("yf1_edit"));
    ToMonth = addFilter(QStringLiteral("至"), NewMonthEdit("yf2_edit"));
    // The helper creates the five actions and calls back into this form for three of them. They
    // are copied into the members so that other code, such as the double click below, can reach
    // them.
    const ReportListActions actions = AddReportListActions(
        this, QString(), [this] { NewReport(); }, [this] { OpenReport(); }, [this] { DeleteReport(); });
    SearchAction = actions.search;
    CloseAction = actions.close;
    NewAction = actions.create;
    OpenAction = actions.open;
    DeleteAction = actions.remove;
    grid()->setColumns({{"bgh", "报告号"},       {"jxsmc", "经销商简称"}, {"xxztc", "信息主题词"},
                        {"xxlb", "信息类别"},    {"xxly", "信息来源"},    {"xxzy", "信息摘要"},
                        {"tbrq", "填报日期"},    {"tbr", "填报人"},       {"tbrdh", "填报人电话"},
                        {"tbrsj", "填报人手机"}, {"tbryx", "填报人邮箱"}, {"zw", "正文"},
                        {"url", "附件"},         {"zt", "状态"},          {"shr", "审核人"},
                        {"shyj", "审核意见"},    {"shrq", "审核日期"},    {"pf", "评分"},
                        {"pfr", "评分人"},       {"pfyj", "评分意见"},    {"pfrq", "评分日期"}});
    // Goes through the action rather than calling OpenReport directly, so a double click takes the
    // same path as the button.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Months are widened to whole days, both ends included: from "202401" to "202402" asks for tbrq
// from "20240101" to "20240229". Comparing as text is sound because the dates have a fixed width
// with the year first.
QueryBuilder Tzdscxxfk_f::buildQuery() {
    QueryBuilder q(ReportSql("zdscxxfk_search"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("tbrq >= :tbrq1"), QStringLiteral("tbrq1"),
               ValueOrNull(reportMonthEnd(MonthText(FromMonth), false)));
    q.optional(QStringLiteral("tbrq <= :tbrq2"), QStringLiteral("tbrq2"),
               ValueOrNull(reportMonthEnd(MonthText(ToMonth), true)));
    return q;
}

// The row is filled before the editor opens because the editor shows the reporter and the date
// read-only. The report number stays empty here; beforeApply assigns it during the first save.
void Tzdscxxfk_f::NewReport() {
    AppendReport(dataSet(), kMarketEmpty,
                 {{"tbrq", ServerDateCompact},
                  {"jxsh", DealerCode},
                  {"jxsmc", DealerShortName},
                  {"tbr", OperatorName}});
    Tzdscbg_f editor(dataSet(), this);
    // Has to be set before the dialog runs: beforeApply numbers a report in mode "new" and leaves
    // one opened with "edit" alone.
    editor.OpenMode = QStringLiteral("new");
    ExecModal(editor);
}

void Tzdscxxfk_f::OpenReport() {
    if (!HasRows(dataSet())) return;
    Tzdscbg_f editor(dataSet(), this);
    editor.OpenMode = QStringLiteral("edit");
    ExecModal(editor);
}

// Deletes the current report unless it has been reviewed. The status is compared as text, so "3"
// and "4" are refused while an empty status, "1" and "2" pass; a confirmed report can thus still
// be deleted although its editor no longer saves.
void Tzdscxxfk_f::DeleteReport() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds)) return;
    if (OrgText(ds, "zt") > QLatin1String("2")) {
        Say(QStringLiteral("该计划已经审核，不能删除。"));
        return;
    }
    if (!AskYes(QStringLiteral("确认要删除吗？"))) return;
    // The row goes on the server directly; edits of other rows stay in the list as they are.
    QString error;
    // Taken before the statement runs, which receives it together with the dealer's code as the
    // key of the report.
    const QString number = OrgText(ds, "bgh");
    if (!RunReporting(
            [&] {
                ExecuteWith(*dm->cds_tmp, ReportSql("zdscxxfk_delete"),
                            {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("bgh"), number}});
            },
            error)) {
        Say(QStringLiteral("删除失败，请重试。"));
        return;
    }
    Say(QStringLiteral("删除成功。"));
    // The deletion bypassed this dataset, so the row would remain visible in the list without a
    // refresh.
    RefreshReportList(ds, kMarketEmpty, this);
}

Tzdscbg_f::Tzdscbg_f(ClientDataSet* reports, QWidget* parent) : DocumentForm(reports, parent) {
    setObjectName(QStringLiteral("zdscbg_f"));
    setWindowTitle(QStringLiteral("重大市场报告单"));
    // Unsaved edits stay in the shared list as they are.
    setCloseQuestionEnabled(false);
    QToolBar* bar = EditorToolBar(this);
    CloseAction = AddToolAction(this, bar, QStringLiteral("关闭"), [this] { reject(); });
    SaveAction = AddToolAction(this, bar, QStringLiteral("保存"), [this] { Save(); });
    ConfirmAction = AddToolAction(this, bar, QStringLiteral("确认"), [this] { Confirm(); });
    setFieldsPerRow(3);
    addField({.field = QStringLiteral("tbr"), .label = QStringLiteral("提报人"), .readOnly = true});
    addField({.field = QStringLiteral("bgh"), .label = QStringLiteral("报告号"), .readOnly = true});
    addField({.field = QStringLiteral("tbrq"), .label = QStringLiteral("提报日期"), .readOnly = true});
    addField({.field = QStringLiteral("tbrdh"), .label = QStringLiteral("提报人电话")});
    addField({.field = QStringLiteral("tbrsj"), .label = QStringLiteral("提报人手机")});
    addField({.field = QStringLiteral("tbryx"), .label = QStringLiteral("提报人邮箱")});
    FieldSection(this, 1);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("zt_label"));
    StatusLabel->setStyleSheet(QStringLiteral("color: red"));
    addDisplay(QStringLiteral("状态"), StatusLabel);
    // The subjects that name product lines, makers and brands belong to a deployment: typed here.
    FieldSection(this, 3);
    const QStringList subjects{QStringLiteral("宏观政策"), QStringLiteral("地方政策"),
                               QStringLiteral("微轿行业总体"), QStringLiteral("乘用车行业总体"),
                               QStringLiteral("汽车行业总体")};
    const QStringList categories{
        QStringLiteral("政策法规"),     QStringLiteral("周信息"),        QStringLiteral("产品"),
        QStringLiteral("价格"),         QStringLiteral("促销"),          QStringLiteral("渠道/网络"),
        QStringLiteral("竞品厂家文件"), QStringLiteral("销售/市场情况"), QStringLiteral("问题及建议"),
        QStringLiteral("广告/软文"),    QStringLiteral("特殊事件"),      QStringLiteral("售后服务"),
        QStringLiteral("专项调查")};
    const QStringList sources{QStringLiteral("竞品经销商"), QStringLiteral("网上信息"),
                              QStringLiteral("终端收集"),   QStringLiteral("报纸"),
                              QStringLiteral("广告"),       QStringLiteral("其他")};
    // One table drives the three combo boxes. Its items are references to the lists above, which
    // outlive the loop because they are locals of the same constructor.
    const struct {
        const char *field, *label;
        const QStringList& items;
    } combos[] = {
        {"xxztc", "提报主题", subjects}, {"xxlb", "信息类别", categories}, {"xxly", "信息来源", sources}};
    for (const auto& c : combos) {
        auto* box = qobject_cast<DBComboBox*>(addField(
            {.field = QString::fromLatin1(c.field), .label = QString::fromUtf8(c.label), .codes = c.items}));
        if (!box) continue;
        // The listed words are suggestions here: the box also accepts text typed by the user, so
        // stored values need not come from the lists.
        box->setListOnly(false);
        box->setEditable(true);
    }
    FieldSection(this, 1);
    for (const auto& [field, label] : {std::pair{"xxzy", "信息摘要"}, std::pair{"zw", "正文"}})
        if (auto* memo = qobject_cast<QPlainTextEdit*>(addField({.field = QString::fromLatin1(field),
                                                                 .label = QString::fromUtf8(label),
                                                                 .editor = Editor::Memo})))
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Attachment = new ReportAttachment(this, QStringLiteral("WGJB"),
                                      QStringLiteral("附件上传失败，请检查网络是否畅通！"));
    setSaveWords(
        {.failed = QStringLiteral("信息保存失败，请重试。"), .saved = QStringLiteral("信息保存成功。")});
    addRequiredValues({{"xxztc", "提报主题不能为空。"}, {"xxlb", "信息类别不能为空。"}, {"xxly", "信息来源不能为空。"}});
    // The editor has to survive a save, because confirming is done from the same window
    // afterwards.
    setClosedBySave(false);
}

// Fills what is not bound to a field and sets the buttons by status. An empty or unknown code has
// no status word and counts as open, like "1"; with "2", "3" or "4" both saving and confirming are
// disabled.
void Tzdscbg_f::firstShown() {
    ClientDataSet* ds = master();
    Attachment->box()->setText(OrgText(ds, "url"));
    const QString status = OrgText(ds, "zt");
    StatusLabel->setText(marketStatusWord(status));
    const bool open = marketStatusWord(status).isEmpty() || status == QLatin1String("1");
    SaveAction->setEnabled(open);
    ConfirmAction->setEnabled(open);
    // The fields before this one are read-only, so typing starts here.
    if (QWidget* phone = control(QStringLiteral("tbrdh"))) phone->setFocus();
}

// The platform's save: subject, category and source refused in that order, the attachment uploaded
// and a new report numbered after the checks (the upload removed again when nothing was written),
// the outcome told, the editor left open.
void Tzdscbg_f::Save() {
    save();
}

// Runs before the row is written. The attachment goes first, so a failed upload stops the save
// before a report number is drawn. The number is assigned just once: a report that already has
// one, for instance from an attempt that failed later, keeps it on the next try.
void Tzdscbg_f::beforeApply() {
    ClientDataSet* ds = master();
    // The stored attachment, shown unchanged, stays as it is.
    if (!Attachment->upload(ds, OrgText(ds, "url"))) {
        stopSave();
        return;
    }
    if (OpenMode == QLatin1String("new") && OrgText(ds, "bgh").isEmpty())
        NumberNewReport(ds, "bgh", QStringLiteral("zdscxxfk"));
}

// Counterpart of keep() in afterSave: the upload made by beforeApply is either withdrawn here or
// kept there.
void Tzdscbg_f::saveRefused() {
    Attachment->withdraw(master());
}

// The box is reloaded from the row because the upload may have changed the stored value. Save is
// switched off after success, while Confirm keeps its state so that it can follow at once.
void Tzdscbg_f::afterSave() {
    Attachment->keep();
    Attachment->box()->setText(OrgText(master(), "url"));
    SaveAction->setEnabled(false);
}

// Sets the status to "2" and writes the row. The number alone does not prove that a report was
// saved, since beforeApply assigns it before the write; a row still marked as inserted is
// therefore refused too.
void Tzdscbg_f::Confirm() {
    ClientDataSet* ds = master();
    // Only a saved report (one with its number) can be confirmed.
    if (OrgText(ds, "bgh").isEmpty() || ds->GetUpdateStatus() == UpdateStatus::usInserted) {
        Say(QStringLiteral("请先保存该报告。"));
        return;
    }
    // A row already being edited is used as it is, so its pending input is sent together with the
    // status.
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("2"));
    if (!ApplyChanges(*ds)) {
        Say(QStringLiteral("信息确认失败，请重试。"));
        return;
    }
    Say(QStringLiteral("信息确认成功。"));
    // The parent is the list form that opened this editor; its rows are refreshed before the
    // editor closes.
    RefreshReportList(ds, kMarketEmpty, parentWidget());
    StatusLabel->setText(marketStatusWord(QStringLiteral("2")));
    accept();
}

} // namespace tarvik
