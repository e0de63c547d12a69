/*
 * Shows one dealer's plans for a single plan family and runs the work on them: search, create,
 * edit, delete, line lists, settlement and write-off material. The PlanFamily record decides what
 * differs between families: columns, buttons, status codes, wording and whether the record sets
 * belong to the form or to the data modules. The dialogs opened from here work on the form's
 * current plan row, so a row has to be current, and usually in edit or insert state, before they
 * start. Deletion goes to the server as a statement, after which the rows are read again, while
 * settlement changes the row and applies it.
 */
#include "programmes/planlist.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/dispatch.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/shuchu.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/win/safepaths.h"
#include "platform/win/system.h"
#include "pricing/pricingui.h"
#include "programmes/planeditor.h"
#include "programmes/planlines.h"
#include "programmes/planprint.h"
#include "programmes/planreview.h"
#include "programmes/plansql.h"
#include "programmes/planwriteoff.h"
#include "prospects/prospectcolumns.h"

#include <QComboBox>
#include <QRegularExpression>
#include <memory>
#include <QHash>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace tarvik {

namespace {

// A record set of the list on the main connection.
ClientDataSet* ownSet(QObject* owner, const QString& name, const QString& provider) {
    auto* ds = new ClientDataSet(name, owner);
    ds->SetProviderName(provider);
    ds->SetRemoteServer(dm->SocketConnection1);
    return ds;
}

// The data modules' record set of that name.
ClientDataSet* sharedSet(const char* name) {
    // The first data module is asked before the second, so a name present in both resolves to dm.
    // Null comes back when neither module knows the name.
    const QString n = QString::fromLatin1(name);
    if (ClientDataSet* ds = dm ? dm->DataSetByName(n) : nullptr) return ds;
    return dm2 ? dm2->DataSetByName(n) : nullptr;
}

// Owner may be null because the constructor calls this while its base class is still being built;
// the form adopts an own set afterwards. The provider name is put together from the family prefix,
// "dsp_" + prefix + "ml".
ClientDataSet* planSetOf(const PlanFamily& f, QObject* owner) {
    if (f.ownPlanSet)
        return ownSet(owner, QString::fromLatin1(f.planSet), QStringLiteral("dsp_") + QLatin1String(f.prefix) + "ml");
    return sharedSet(f.planSet);
}

// The plan table's columns, read once per family.
const QStringList& tableColumns(const PlanFamily& f) {
    // Filled on first use and kept while the program runs, so only the first list of a family
    // costs a round trip. The returned reference points into the hash: use it at once, since
    // inserting another family may move the entry.
    static QHash<QString, QStringList> known;
    const QString key = QString::fromLatin1(f.prefix);
    if (!known.contains(key)) {
        PrivateQuery q;
        q.open(PlanSql(f, "columns"));
        known.insert(key, q->FieldNames());
    }
    return known[key];
}

// Every plan statement this form opens (search, one, empty) goes through here, so the set has the
// same plan columns whichever of them filled it.
QString withoutPictures(const PlanFamily& f, const QString& sql) {
    return PlanListStatement(sql, tableColumns(f));
}

// Guarded pointers, so an entry whose form has been destroyed reads as null instead of dangling.
QHash<int, QPointer<PlanListForm>>& openLists() {
    static QHash<int, QPointer<PlanListForm>> lists;
    return lists;
}

} // namespace

// Replaces "select m.*" by a written-out column list in which the picture columns come from alias
// p and the rest from m. With the columns zyh, pic1 and zt, "select m.* from" becomes "select
// m.zyh, p.pic1, m.zt from". The statement must therefore define p when the table has picture
// columns; one without the exact text "select m.*" passes unchanged.
QString PlanListStatement(const QString& sql, const QStringList& tableColumns) {
    // Anchored at both ends: pic and pic0 to pic7 match in either case, pic8 or picture do not.
    static const QRegularExpression picture(QStringLiteral("^pic[0-7]?$"), QRegularExpression::CaseInsensitiveOption);
    QStringList columns;
    for (const QString& name : tableColumns)
        columns << (picture.match(name).hasMatch() ? QStringLiteral("p.") : QStringLiteral("m.")) + name;
    QString out = sql;
    out.replace(QStringLiteral("select m.*"), QStringLiteral("select ") + columns.join(QStringLiteral(", ")));
    return out;
}

// Null when no list of that kind is open.
PlanListForm* OpenPlanList(PlanKind kind) {
    return openLists().value(int(kind)).data();
}

PlanListForm::PlanListForm(PlanKind kind)
    : ListForm({.formName = QString::fromLatin1(Family(kind).listFormName),
                .caption = QString::fromUtf8(Family(kind).caption),
                .dataSet = planSetOf(Family(kind), nullptr),
                .keyFields = QStringLiteral("zyh"),
                .filtersPerRow = 2}),
      family_(Family(kind)) {
    const PlanFamily& f = family_;
    // A second list of the same kind takes over the entry; the destructor allows for that.
    openLists().insert(int(kind), this);
    ClientDataSet* plans = dataSet();
    // The set was made without an owner in the base initialiser; from here it is destroyed with
    // the form. A shared set stays with its data module.
    if (f.ownPlanSet) plans->setParent(this);
    AttachPlanDisplays(f, *plans);
    if (f.ownPlanSet) {
        items_ = ownSet(this, QString::fromLatin1(f.itemSet), QStringLiteral("dsp_") + QLatin1String(f.prefix) + "xm");
        media_ = ownSet(this, QString::fromLatin1(f.mediaSet), QStringLiteral("dsp_") + QLatin1String(f.prefix) + "mt");
        // The name depends on the prefix: cds_xzcxnr for xzcx, cds_yccxnr for the other families
        // with own sets.
        lines_ = ownSet(this, QLatin1String(f.prefix) == QLatin1String("xzcx") ? QStringLiteral("cds_xzcxnr")
                                                                               : QStringLiteral("cds_yccxnr"),
                        QStringLiteral("dsp_pub"));
    } else {
        items_ = sharedSet(f.itemSet);
        media_ = sharedSet(f.mediaSet);
        // Outside Promotion lines_ and media_ are the same record set, so opening one replaces the
        // rows of the other.
        lines_ = f.kind == PlanKind::Promotion ? sharedSet("cds_ewcxnr") : media_;
    }

    // The filter panel: submission dates and status.
    const DateRangeControls dates = MakeDateRange();
    DateFrom = dates.from;
    DateTo = dates.to;
    DateFrom->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTo->setObjectName(QStringLiteral("DateTimePicker2"));
    addFilter(QStringLiteral("提交日期"), dates.row);
    StatusBox = addFilter(QStringLiteral("状态"), new QComboBox);
    StatusBox->setObjectName(QStringLiteral("ComboBox1"));
    // Free text can be typed here, so buildQuery works from the text and not from the selected
    // index.
    StatusBox->setEditable(true);
    for (const PlanFilterItem& item : f.filter)
        StatusBox->addItem(QString::fromUtf8(item.label));
    StatusBox->setMinimumContentsLength(12);

    // The pages: "所有" with the plans; "统计" in two families, which nothing fills.
    QStringList pages{QStringLiteral("所有")};
    if (f.statisticsPage) pages << QStringLiteral("统计");
    const ListTabPages tabs = PutTabsOverGrid(this, "PageControl1", pages);
    Pages = tabs.tabs;
    Pages->setExpanding(false);
    // The grid has to be the first page and the statistics the second, because the tab index is
    // passed straight on as the stack index.
    tabs.stack->addWidget(grid());
    if (f.statisticsPage) {
        auto* stats = new DataGrid(tabs.stack);
        stats->setObjectName(QStringLiteral("DBGrid2"));
        stats->setColumns({{QStringLiteral("jhs"), QStringLiteral("计划份数")},
                           {QStringLiteral("hjfy"), QStringLiteral("总金额")},
                           {QStringLiteral("yzx"), QStringLiteral("已执行")},
                           {QStringLiteral("yhx"), QStringLiteral("已核销")}});
        tabs.stack->addWidget(stats);
    }
    connect(Pages, &QTabBar::currentChanged, tabs.stack, &QStackedWidget::setCurrentIndex);

    // The status, the theme and the dealer's plan number take the width of their usual texts.
    QVector<GridColumn> columns;
    for (const PlanGridColumn& c : f.columns) {
        const QString field = QLatin1String(c.field);
        const int width = field == QLatin1String("zt")       ? 190
                          : field == QLatin1String("hdzt")   ? 260
                          : field == QLatin1String("jxszyh") ? 150
                                                             : 0;
        columns.append(GridColumn(field, QString::fromUtf8(c.caption), width));
    }
    grid()->setObjectName(QStringLiteral("DBGrid1"));
    grid()->setColumns(columns);
    grid()->setTitleSort(f.titleSort);
    // Copied into the painter, which then needs nothing from the form. Field names are lowered
    // before the comparison, so redColumns must hold lower-case names.
    const QStringList red = f.redColumns;
    const bool starred = !f.attachmentShowsName;
    grid()->setCellPainter([red, starred](const CellContext& c, CellStyle& s) {
        const QString name = c.field.FieldName().toLower();
        if (red.contains(name) || (starred && name == QLatin1String("url"))) s.foreground = Qt::red;
    });
    // OpenAction is looked up at the double click, which is why this can be connected before the
    // action exists. A family with doubleClickOpens needs BtnOpen as well.
    if (f.doubleClickOpens) connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });

    // The tool bar, in the family's order.
    if (f.largeButtons) toolBar()->setIconSize(QSize(32, 32));
    // Gives null for a button missing from the family's mask, so the action members must be tested
    // before use wherever the family is not known to have them.
    const auto add = [&](PlanListButton b, const char* caption, const char* hint, std::function<void()> body) {
        if (!(f.buttons & b)) return static_cast<FormAction*>(nullptr);
        FormAction* a = addAction({.caption = QString::fromUtf8(caption)}, std::move(body));
        if (f.largeButtons && hint) a->setToolTip(QString::fromUtf8(hint));
        return a;
    };
    SearchAction = add(BtnSearch, "检索", nullptr, [this] {
        // Back to the plans first, so the result is not loaded behind the statistics page.
        Pages->setCurrentIndex(0);
        search();
    });
    NewAction = add(BtnNew, "新建", nullptr, [this] { newPlan(); });
    OpenAction = add(BtnOpen, "打开", nullptr, [this] { openPlan(); });
    ReviewAction = add(BtnReview, "审核意见", nullptr, [this] { showReview(); });
    DownloadAction = add(BtnDownload, "下载", "下载附件", [this] { download(); });
    DeleteAction = add(BtnDelete, "删除", nullptr, [this] { deletePlan(); });
    ItemsAction = add(BtnItems, "项目", "输入促销计划项目情况", [this] { showLines(true); });
    MediaAction = add(BtnMedia, "媒体", "输入促销计划媒体情况", [this] { showLines(false); });
    SettleAction = add(BtnSettle, "结算", "对此项广宣进行结算申请吗", [this] { settle(); });
    MaterialAction = add(BtnMaterial, "材料", "输入核销材料信息", [this] { material(); });
    ApprovalAction = add(BtnApproval, "审批单", nullptr, [this] {
        if (HasRows(planSet())) PrintPlanForm(*this, PlanPrint::Approval);
    });
    StatisticsAction = add(BtnStatistics, "统计", nullptr, [] {});
    ExportAction = add(BtnExport, "导出", nullptr, [this] {
        if (!HasRows(planSet())) return;
        Tshuchu_f dialog(this);
        dialog.ExecuteExport(grid(), QStringLiteral("cxhdjh"), QStringLiteral("促销活动计划"));
    });
    CloseAction = add(BtnClose, "关闭", nullptr, [this] {
        // Inside the MDI area the surrounding subwindow must close; closing only the form would
        // leave its frame behind.
        if (QMdiSubWindow* w = subWindow())
            w->close();
        else
            close();
    });
    if (f.largeButtons)
        for (QAction* a : toolBar()->actions())
            if (auto* b = qobject_cast<QToolButton*>(toolBar()->widgetForAction(a))) b->setMinimumSize(64, 48);

    // Closing gives the data modules' record sets back closed.
    if (!f.ownPlanSet) {
        // Guarded, because the data module may destroy its set before the release runs. Own sets
        // need no such step, as they go with the form.
        const QPointer<ClientDataSet> shared = plans;
        releaseWhenClosed([shared] {
            if (shared) shared->Close();
        });
    }
}

PlanListForm::~PlanListForm() {
    // The review window was built on this form, so it has to go first.
    if (review_) delete review_.data();
    const int key = int(family_.kind);
    // Removes the entry only while it still names this form; a newer list of the same kind keeps
    // its place. The guarded pointer is cleared by the base destructors, so the comparison still
    // holds here.
    if (openLists().value(key) == this) openLists().remove(key);
}

void PlanListForm::firstShown() {
    Pages->setFocus();
}

QueryBuilder PlanListForm::buildQuery() {
    QueryBuilder q(withoutPictures(family_, PlanSql(family_, "search")),
                   {{QStringLiteral("d1"), DateFrom->value()},
                    {QStringLiteral("d2"), DateTo->value()},
                    {QStringLiteral("jxsh"), DealerCode}});
    // A text that yields no code adds no condition, and plans of every status are listed.
    const QString code = PlanFilterCode(family_, StatusBox->currentText());
    if (!code.isEmpty()) q.where(QStringLiteral("m.zt = :zt"), {{QStringLiteral("zt"), code}});
    return q;
}

// Reads the rows again and returns to the plan that was current. If it is gone, as after a
// deletion, the first row becomes current. A set that was never opened stays closed.
void PlanListForm::refreshPlans() {
    ClientDataSet* ds = planSet();
    if (!ds->Active()) return;
    const QString zyh = PlanField(ds, "zyh");
    ds->Close();
    ds->Open();
    if (!zyh.isEmpty() && !ds->Locate(QStringLiteral("zyh"), zyh)) ds->First();
}

// Replaces the whole search result by the single plan; the dealer code is part of the condition,
// as in the search.
void PlanListForm::reloadOnePlan(const QString& zyh) {
    OpenWith(*planSet(), withoutPictures(family_, PlanSql(family_, "one")),
             {{QStringLiteral("zyh"), zyh}, {QStringLiteral("jxsh"), DealerCode}});
}

void PlanListForm::newPlan() {
    const PlanFamily& f = family_;
    ClientDataSet* plans = planSet();
    // Before the first search the set is closed and has no fields; the "empty" statement opens it
    // so that a row can be appended.
    if (!plans->Active()) OpenWith(*plans, withoutPictures(f, PlanSql(f, "empty")));
    QString xsgsdm = QStringLiteral("X01"), fxc = QStringLiteral("大区"), swdb = QStringLiteral("区域经理");
    QString company;
    if (f.salesCompanyLookup) {
        PrivateQuery q;
        // Leaving here, before Append, means a failed lookup leaves no half-filled row in the
        // list.
        if (!q.open(ProgrammeSql("sales_companies"), {{QStringLiteral("jxsh"), DealerCode}})) {
            Say(QStringLiteral("未找到授权销售公司信息。"));
            return;
        }
        xsgsdm = q.text(QStringLiteral("xsgsdm"));
        fxc = q.text(QStringLiteral("fxc"));
        swdb = q.text(QStringLiteral("swdb"));
        company = q.text(QStringLiteral("xsgsmc"));
    }
    plans->Append();
    plans->FieldByName(QStringLiteral("xsgsdm")).SetAsString(xsgsdm);
    plans->FieldByName(QStringLiteral("fxc")).SetAsString(fxc);
    plans->FieldByName(QStringLiteral("swdb")).SetAsString(swdb);
    // Written last, so a family default wins over the three values above if it names the same
    // column.
    for (const PlanDefaultText& d : f.newDefaults)
        plans->FieldByName(QLatin1String(d.column)).SetAsString(QString::fromUtf8(d.text));
    openEditor(QStringLiteral("new"), company);
}

void PlanListForm::openPlan() {
    ClientDataSet* plans = planSet();
    if (!HasRows(plans)) return;
    // The row enters edit state before the editor is built on it, even for a plan that may only be
    // read; openEditor then disables saving.
    plans->Edit();
    QString company;
    // Promotion plans open with an empty company name, as do plans whose company is not found.
    if (family_.kind != PlanKind::Promotion) {
        PrivateQuery q;
        if (q.open(ProgrammeSql("sales_company"),
                   {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("xsgsdm"), PlanField(plans, "xsgsdm")}}))
            company = q.text(QStringLiteral("xsgsmc"));
    }
    openEditor(QStringLiteral("edit"), company);
}

void PlanListForm::openEditor(const QString& mode, const QString& companyName) {
    std::unique_ptr<PlanEditor> editor(NewPlanEditor(*this));
    editor->OpenMode = mode;
    editor->setProperty("salesCompany", companyName);
    // Lines are opened by the plan's zyh, so their buttons stay off until the new plan has been
    // saved. Some families have no such buttons, hence the null tests.
    if (mode == QLatin1String("new")) {
        if (editor->ItemsAction) editor->ItemsAction->setEnabled(false);
        if (editor->MediaAction) editor->MediaAction->setEnabled(false);
        editor->SaveAction->setEnabled(true);
    } else {
        editor->ShowP();
        // Both the status and shzt decide; a plan that may not be changed still opens for reading.
        editor->SaveAction->setEnabled(PlanMayBeChanged(family_, PlanField(planSet(), "zt"), PlanField(planSet(), "shzt")));
    }
    ExecModal(*editor);
}

void PlanListForm::showReview() {
    // At most one modeless review window per list: a new request replaces the old window, which
    // may show another plan.
    if (review_) delete review_.data();
    auto* form = new PlanReviewForm(*this);
    if (family_.modalReview) {
        ExecModal(*form);
        delete form;
        return;
    }
    review_ = form;
    // The window deletes itself when closed; until then review_ is how the next request or the
    // destructor removes it.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
}

void PlanListForm::download() {
    ClientDataSet* plans = planSet();
    if (!HasRows(plans)) return;
    const QString url = PlanField(plans, "url");
    if (url.isEmpty()) return;
    QString refused;
    // The stored url is resolved against the server's address. An invalid result means it was
    // refused, with the reason in refused, and nothing reaches the shell.
    const QUrl address = UrlOnHost(dm->ServerAddress, url, &refused);
    if (!address.isValid())
        Say(refused);
    else if (!ShellOpenUrl(address))
        Say(QStringLiteral("下载失败，请检查网络重试。"));
}

void PlanListForm::deletePlan() {
    const PlanFamily& f = family_;
    ClientDataSet* plans = planSet();
    if (!HasRows(plans)) return;
    if (!PlanMayBeDeleted(PlanField(plans, "zt"))) {
        Say(QString::fromUtf8(f.deleteRefused));
        return;
    }
    if (!AskYes(QString::fromUtf8(f.deleteQuestion))) return;
    QString error;
    // Deletes by zyh through the scratch set, leaving the list's own rows untouched until the
    // refresh below.
    if (!RunReporting([&] { ExecuteWith(*dm->cds_tmp, PlanSql(f, "delete"), {{QStringLiteral("zyh"), PlanField(plans, "zyh")}}); },
                      error)) {
        Say(QString::fromUtf8(f.deleteFailed));
        return;
    }
    Say(QString::fromUtf8(f.deleteDone));
    // Run apart from the deletion, so a failed reload is not mistaken for a failed delete.
    RunReporting([this] { refreshPlans(); }, error);
}

void PlanListForm::showLines(bool items) {
    ClientDataSet* plans = planSet();
    if (!HasRows(plans)) return;
    const char* form = items ? family_.itemForm : family_.mediaForm;
    ClientDataSet* lines = items ? items_ : media_;
    if (!form || !lines) return;
    // Kept now, because the row may have moved by the time the dialog closes and the reload needs
    // this plan.
    const QString zyh = PlanField(plans, "zyh");
    // Opened before the dialog is built, so it starts on this plan's lines.
    OpenWith(*lines, PlanSql(family_, items ? "items" : "media"), {{QStringLiteral("zyh"), zyh}});
    PlanLineList list(*this, items ? PlanLines::Items : PlanLines::Media);
    ExecModal(list);
    // The plan's amounts followed its lines on the server: the list holds that plan alone, as the
    // server has it now, until the next 检索.
    reloadOnePlan(zyh);
}

void PlanListForm::settle() {
    ClientDataSet* plans = planSet();
    if (!HasRows(plans)) return;
    // A plan not ready for settlement ends here without a message.
    if (!PlanMaySettle(family_, PlanField(plans, "zt"), PlanField(plans, "shzt"))) return;
    if (!AskYes(QStringLiteral("真的要对此推广计划申请结算吗？"))) return;
    plans->Edit();
    // Settlement is requested by moving the status to the family's first settlement code; only
    // ApplyChanges sends it to the server.
    plans->FieldByName(QStringLiteral("zt")).SetAsString(QString::fromLatin1(family_.firstSettlement));
    if (!ApplyChanges(*plans)) {
        Say(QStringLiteral("操作失败。"));
        return;
    }
    Say(QStringLiteral("操作成功。"));
}

void PlanListForm::material() {
    ClientDataSet* plans = planSet();
    if (!HasRows(plans) || !family_.writeOffForm) return;
    plans->Edit();
    PlanWriteOffForm form(*this);
    // Outside the material window the form still opens, with submitting disabled.
    form.SubmitAction->setEnabled(PlanInMaterialWindow(family_, PlanField(plans, "zt")));
    ExecModal(form);
}

} // namespace tarvik
