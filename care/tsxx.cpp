/*
 * Lists one dealer's customer complaints and lets the operator work through them in a modal form.
 * The list runs one query over a date range and text, then its tabs filter the fetched rows by the
 * state in zt. Opening a row hands the list's own dataset to the form, so both share one cursor,
 * one filter and one set of pending changes. For this reason the list lifts its filter before the
 * form opens and restores it afterwards. In the form, a save stamps the handling and advances the
 * state, while moving or closing must first settle any unsaved changes.
 */
#include "care/tsxx.h"

#include "care/caresql.h"
#include "core/datam.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/shuchu.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"

#include <QDate>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

const char* const kComplaintTabs[] = {"所  有", "未处理", "在处理", "已处理"};
// Runs parallel to kComplaintTabs and kComplaintFiles by tab index: tab 2 filters on zt='2' and
// exports as 在处理投诉. A tab added or moved in one array must change in all three. Index 0 has no
// condition and stands for all rows.
const char* const kComplaintFilters[] = {"", "zt='1'", "zt='2'", "zt='3'"};
const char* const kComplaintFiles[] = {"全部投诉", "未处理投诉", "在处理投诉", "已处理投诉"};

// A closed dataset and a missing field both read as empty, so callers can compare the result
// without checking either first.
QString complaintText(const ClientDataSet* ds, const char* field) {
    const Field* f = ds->Active() ? ds->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

} // namespace

// Only "1" and "2" are told apart after trimming; whatever else is stored, an empty value
// included, reads as 公务.
QString VehicleUseLabel(const QString& clyt) {
    const QString code = clyt.trimmed();
    return code == QLatin1String("1") ? S("出租") : code == QLatin1String("2") ? S("个人") : S("公务");
}

// A state moves one step per save. A complaint in "1" goes to "2" even when its result is already
// filled in, and a second save with the result then takes it to "3". From "2" without a result it
// stays at "2"; other states come back unchanged.
QString NextComplaintState(const QString& state, bool hasResult) {
    if (state == QLatin1String("1")) return QStringLiteral("2");
    if (state == QLatin1String("2")) return hasResult ? QStringLiteral("3") : QStringLiteral("2");
    return state;
}

// ---------------------------------------------------------------- the list

Ttsxxglf::Ttsxxglf()
    : ListForm({.formName = QStringLiteral("tsxxglf"),
                .caption = S("客户投诉处理"),
                .dataSet = NewCareDataSet(QStringLiteral("cds_tsxx"), QStringLiteral("dsp_pub"), nullptr),
                .layoutKey = QString(),
                .keyFields = QStringLiteral("bh")}) {
    setOpensMaximised(true);
    // The dataset is made in the base's initialiser without an owner, as this form is not yet
    // built there; it is given its parent here.
    cds_tsxx = dataSet();
    cds_tsxx->setParent(this);
    rq1 = addFilter(S("起止投诉日期"), new DBDateEdit);
    rq1->setObjectName(QStringLiteral("rq1"));
    rq2 = addFilter(S("至"), new DBDateEdit);
    rq2->setObjectName(QStringLiteral("rq2"));
    tsnr_edit = addFilter(S("投诉内容"), new QLineEdit);
    tsnr_edit->setObjectName(QStringLiteral("tsnr_edit"));
    const ListTabPages pages = PutTabsOverGrid(this, "bsSkinPageControl1",
                                               {S(kComplaintTabs[0]), S(kComplaintTabs[1]), S(kComplaintTabs[2]),
                                                S(kComplaintTabs[3])},
                                               TabPlace::Below);
    Tabs = pages.tabs;
    pages.stack->addWidget(grid());
    grid()->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    QVector<GridColumn> columns;
    for (const auto& [f, caption] :
         {std::pair{"bh", "投诉编号"}, {"rq", "投诉日期"}, {"tsnr", "投诉内容"}, {"zt", "处理状态"}, {"lxr", "联系人"},
          {"lxdh", "联系电话"}, {"cph", "车牌号"}, {"xh", "车型"}, {"dph", "底盘号"}, {"lzrq", "领证日期"},
          {"xslc", "行驶里程"}, {"tsdx", "投诉类别"}, {"czymc", "受理人"}, {"zrdw", "责任单位"}, {"clrq", "处理日期"},
          {"clrmc", "处理名称"}, {"cldh", "处理人电话"}, {"clczrmc", "操作员"}, {"jcrq", "回访日期"}, {"jcr", "回访人"},
          {"jcjg", "回访结果"}})
        columns.append(GridColumn(QLatin1String(f), S(caption)));
    grid()->setColumns(columns);
    // Puts words in place of the state code in the zt column and leaves the other columns alone.
    // State "1" shows as blanks rather than a word, and an unexpected code as 未知.
    grid()->setCellPainter([](const CellContext& cell, CellStyle& style) {
        if (cell.field.FieldName() != QLatin1String("zt")) return;
        const QString zt = cell.value.toString().trimmed();
        style.foreground = QColor(Qt::red);
        style.text = zt == QLatin1String("2")   ? S("在处理")
                     : zt == QLatin1String("3") ? S("已处理")
                     : zt == QLatin1String("1") ? QStringLiteral("      ")
                                                : S("未知");
    });
    // open_btn is assigned further down; the lambda reads the member when a row is double-clicked,
    // by which time it is set.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { open_btn->run(); });
    connect(Tabs, &QTabBar::currentChanged, this, [this] { RunGuarded([this] { tabChanged(); }); });
    search_btn = addAction({.caption = S("检索")}, [this] { searchClick(); });
    close_btn = addCloseAction(S("关闭"));
    open_btn = addAction({.caption = S("打开")}, [this] { openClick(); });
    export_btn = addAction({.caption = S("导出")}, [this] { exportClick(); });
    // The argument is ignored: the count is read from the dataset at each call, which is why
    // afterSearch can pass 0.
    countText = [this](int) { return S("共计记录数：") + QString::number(cds_tsxx->RecordCount()); };
}

void Ttsxxglf::firstShown() {
    ListForm::firstShown();
    RunGuarded([this] {
        QString d, t;
        GetServerDate(&d, &t, true);
        const QDate today = QDate::fromString(d, QStringLiteral("yyyyMMdd"));
        // The range starts as the server's current month to date: on 20261217 it runs from
        // 20261201 to 20261217.
        rq1->setValue(QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyyMMdd")));
        rq2->setValue(d);
    });
    // Stands outside the guarded block, after the dates are set, because buildQuery reads both
    // pickers.
    searchClick();
}

QueryBuilder Ttsxxglf::buildQuery() {
    QueryBuilder q(CareSql("complaints"), {{QStringLiteral("jxsh"), DealerCode},
                                           {QStringLiteral("d1"), rq1->value()},
                                           {QStringLiteral("d2"), rq2->value()}});
    // The typed text travels as a parameter, not as part of the SQL. The condition matches it at
    // any position: 严重 is found in 漏油严重 at position 3, which is above 0.
    q.optional(QStringLiteral("instr(tsnr, :tsnr) > 0"), QStringLiteral("tsnr"), ValueOrNull(tsnr_edit->text()));
    return q;
}

void Ttsxxglf::searchClick() {
    {
        // Going back to the first tab would otherwise fire currentChanged and run tabChanged on
        // the old rows just before the new query replaces them.
        const QSignalBlocker block(Tabs);
        Tabs->setCurrentIndex(0);
    }
    // Must agree with the first tab, selected just above with its signal blocked, so nothing else
    // switches the filter off.
    cds_tsxx->SetFiltered(false);
    try {
        const QueryBuilder q = buildQuery();
        q.applyTo(*cds_tsxx);
        cds_tsxx->Open();
        afterSearch();
    } catch (const Error&) {
        MessageBox(FailureWords(S("检索数据出错，请重试。            ")), S("出错信息"), MsgIcon::Error);
    }
}

void Ttsxxglf::afterSearch() {
    countLabel()->setText(countText(0));
    countLabel()->setVisible(true);
}

void Ttsxxglf::tabChanged() {
    // A filter of the rows fetched, no new query.
    const int i = Tabs->currentIndex();
    cds_tsxx->SetFilter(QLatin1String(kComplaintFilters[i]));
    // The first tab switches filtering off instead of relying on its empty condition.
    cds_tsxx->SetFiltered(i > 0);
    afterSearch();
}

void Ttsxxglf::openClick() {
    if (!cds_tsxx->Active() || cds_tsxx->IsEmpty()) return;
    // The tab's filter rests while the complaint is open: a save that changes the state keeps the
    // form on its complaint.
    const QVariant bh = cds_tsxx->FieldByName(QStringLiteral("bh")).Value();
    // The key is read before this, and the row is located again after it, since lifting the filter
    // changes which rows the cursor moves over.
    cds_tsxx->SetFiltered(false);
    cds_tsxx->Locate(QStringLiteral("bh"), bh);
    {
        // The inner scope destroys the form, and with it the controls bound to the dataset, before
        // the filter comes back.
        Ttsxxf form(cds_tsxx, this);
        ExecModal(form);
    }
    tabChanged();
    // The form can step to other complaints, so the list returns to the one it was opened on. If a
    // save moved that one out of the tab's state, the filter hides it and nothing is located; the
    // result is not checked.
    cds_tsxx->Locate(QStringLiteral("bh"), bh);
}

void Ttsxxglf::exportClick() {
    if (!cds_tsxx->Active() || cds_tsxx->IsEmpty()) return;
    Tshuchu_f dialog;
    dialog.ExecuteExport(grid(), QStringLiteral("tscl"), S(kComplaintFiles[Tabs->currentIndex()]));
}

// ---------------------------------------------------------------- the complaint

Ttsxxf::Ttsxxf(ClientDataSet* complaints, QWidget* parent) : DocumentForm(complaints, parent) {
    setObjectName(QStringLiteral("tsxxf"));
    setWindowTitle(S("客户投诉处理"));
    // done() asks its own question about unsaved changes, so the base's is turned off to avoid
    // asking twice.
    setCloseQuestionEnabled(false);
    setMaximumWidth(700);
    QToolBar* bar = CareToolBar(this, static_cast<QVBoxLayout*>(layout()), 0);
    auto add = [this, bar](const char* name, const char* caption, std::function<void()> body) {
        return CareTool(this, bar, {.caption = S(caption)}, std::move(body), name);
    };
    close_btn = add("close_btn", "关闭", [this] { reject(); });
    save_btn = add("save_btn", "保存", [this] { saveClick(); });
    prior_btn = add("sz_btn", "上张", [this] { move(false); });
    next_btn = add("xz_btn", "下张", [this] { move(true); });
    // Opens a titled box and makes its grid the target of the fields added next, so the order of
    // group and fields calls decides which box a field lands in.
    auto group = [this](const char* caption) {
        auto* box = new QGroupBox(S(caption), this);
        auto* grid = new QGridLayout(box);
        bodyLayout()->addWidget(box);
        setFieldGrid(grid);
    };
    using Pair = std::pair<const char*, const char*>;
    auto fields = [this](std::initializer_list<Pair> list, bool readOnly) {
        for (const auto& [f, label] : list)
            addField({.field = QLatin1String(f), .label = S(label), .editor = Editor::Text, .readOnly = readOnly});
    };
    setFieldsPerRow(3);
    group("用户信息");
    fields({{"khmc", "客户姓名"}, {"lxr", "联系人"}, {"lxdh", "电话"}, {"lxrsj", "手机"}, {"dz", "地址"}, {"xh", "型号"}}, true);
    // Split from its neighbours because the chassis number is the one editable field here; three
    // calls keep it in its place in the grid.
    fields({{"dph", "底盘号"}}, false);
    fields({{"cph", "车牌号"}, {"lzrq", "领证日期"}, {"xslc", "行驶里程"}}, true);
    clyt_edt = new QLineEdit(this);
    clyt_edt->setObjectName(QStringLiteral("clyt_edt"));
    clyt_edt->setReadOnly(true);
    addDisplay(S("车辆用途"), clyt_edt);
    acceptor_label = new QLabel(this);
    acceptor_label->setObjectName(QStringLiteral("acceptor_label"));
    acceptor_label->setVisible(false);
    bodyLayout()->addWidget(acceptor_label);
    group("投诉信息");
    fields({{"bh", "投诉编号"}, {"rq", "投诉日期"}, {"sj", "投诉时间"}, {"tsdx", "投诉类别"}, {"bt", "投诉主题"},
            {"tsdj", "投诉等级"}, {"zrdw", "责任单位"}, {"xxdbh", "信息单编号"}, {"lb", "信息类别"},
            {"bhrq", "要求闭环日期"}, {"tsnr", "投诉内容"}, {"fcdwyj", "发出人意见"}},
           true);
    group("处理信息");
    fields({{"clrmc", "处理人"}, {"cldh", "处理人电话"}, {"clqk", "准备处理方案"}, {"cljg", "处理结果"}}, false);
    fields({{"clrq", "处理日期"}, {"clsj", "处理时间"}, {"wbrq", "完毕日期"}, {"wbsj", "完毕时间"}}, true);
    group("回访情况");
    fields({{"jcrq", "回访日期"}, {"jcsj", "回访时间"}, {"jcr", "回访人"}, {"jcjg", "回访结果"}}, true);
    group("服务中心意见");
    fields({{"swdb", "服务中心"}, {"zxclrmc", "处理人"}, {"zxclrq", "日期"}, {"zxclsj", "时间"}, {"zxclyj", "意见"}}, true);
    // Ends the last box, so what follows is no longer placed in its grid.
    setFieldGrid(nullptr);
    status_label = new QLabel(this);
    status_label->setObjectName(QStringLiteral("status_label"));
    status_label->setFrameShape(QFrame::Box);
    bodyLayout()->addWidget(status_label);
    if (auto* dph = qobject_cast<QLineEdit*>(control(QStringLiteral("dph"))))
        connect(dph, &QLineEdit::textEdited, dph, [dph](const QString& t) {
            // textEdited fires for typing only, not for setText, so writing the capitals back does
            // not call this handler again.
            if (t != t.toUpper()) dph->setText(t.toUpper());
        });
}

// Brings the parts not bound to a field, and the right to edit, in line with the current record.
// It must run after each change of record or state: on first show, after a save and after a move.
void Ttsxxf::refresh() {
    ClientDataSet* ds = master();
    const QString acceptor = complaintText(ds, "clczrmc");
    acceptor_label->setText(acceptor.isEmpty() ? OperatorName : acceptor);
    clyt_edt->setText(VehicleUseLabel(complaintText(ds, "clyt")));
    const QString zt = complaintText(ds, "zt");
    // Only states "1" and "2" may still be handled. Any other state, or no record, makes the
    // handling fields read-only and disables saving.
    editable_ = zt == QLatin1String("1") || zt == QLatin1String("2");
    for (const char* f : {"dph", "clrmc", "cldh", "clqk", "cljg"})
        if (auto* e = qobject_cast<QLineEdit*>(control(QLatin1String(f)))) e->setReadOnly(!editable_);
    save_btn->setEnabled(editable_);
    if (editable_ && complaintText(ds, "clrmc").isEmpty()) {
        // A field can be set only while the dataset is editing. Filling in the operator as handler
        // leaves it in that state, one reason why saving, moving and closing post first.
        if (ds->State() == dsBrowse) ds->Edit();
        ds->FieldByName(QStringLiteral("clrmc")).SetAsString(OperatorName);
    }
    status_label->setText(zt == QLatin1String("2") ? S("在处理") : zt == QLatin1String("3") ? S("已处理") : QString());
    status_label->setVisible(zt == QLatin1String("2") || zt == QLatin1String("3"));
}

void Ttsxxf::firstShown() {
    RunGuarded([this] { refresh(); });
    control(QStringLiteral("dph"))->setFocus();
}

// Not the platform save: a short VIN asks "底盘号信息不全，现在要输入吗？" before writing.
bool Ttsxxf::saveClick() {
    ClientDataSet* ds = master();
    if (!editable_ || !ds->Active()) return false;
    // Posting puts what was typed into the record before the checks below read it.
    if (ds->State() != dsBrowse) ds->Post();
    if (complaintText(ds, "clqk").isEmpty() || complaintText(ds, "clrmc").isEmpty() ||
        complaintText(ds, "cldh").isEmpty()) {
        MessageBox(S("单据信息不完整，请修改。       "), S("出错信息"), MsgIcon::Error);
        return false;
    }
    // Yes stops the save and puts the cursor in the chassis number; No saves it short, so fewer
    // than 17 characters is a warning and not a bar.
    if (complaintText(ds, "dph").size() < 17 &&
        MessageBox(S("底盘号信息不全，现在要输入吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) == mbYes) {
        control(QStringLiteral("dph"))->setFocus();
        return false;
    }
    // Stays false if anything in the guarded block fails before ApplyChanges returns, so a failed
    // server date is reported as a failed save too.
    bool saved = false;
    RunGuarded([&] {
        QString date, time;
        GetServerDate(&date, &time);
        const QString zt = complaintText(ds, "zt");
        const QString next = NextComplaintState(zt, !complaintText(ds, "cljg").isEmpty());
        ds->Edit();
        ds->FieldByName(QStringLiteral("zt")).SetAsString(next);
        ds->FieldByName(QStringLiteral("clczrdm")).SetAsString(OperatorCode);
        ds->FieldByName(QStringLiteral("clczrmc")).SetAsString(OperatorName);
        // The step to "3" stamps the completion date and time and leaves the handling ones as they
        // were. A save that ends in "2" stamps clrq and clsj, again on each repeat.
        const bool finished = next == QLatin1String("3");
        ds->FieldByName(finished ? QStringLiteral("wbrq") : QStringLiteral("clrq")).SetAsString(date);
        ds->FieldByName(finished ? QStringLiteral("wbsj") : QStringLiteral("clsj")).SetAsString(time);
        saved = ApplyChanges(*ds);
    });
    if (!saved) {
        MessageBox(S("数据保存出错，请修改。            "), S("出错信息"), MsgIcon::Error);
        return false;
    }
    refresh();
    MessageBox(S("数据保存成功。           "), S("提示信息"), MsgIcon::Information);
    return true;
}

void Ttsxxf::move(bool forward) {
    ClientDataSet* ds = master();
    if (ds->State() != dsBrowse) ds->Post();
    // Posted but unsaved changes must be dropped or kept before the cursor leaves the record.
    // Anything but Yes stays on it, and No is the default answer.
    if (ds->ChangeCount() > 0) {
        if (MessageBox(S("当前数据信息已被修改，确认放弃吗？             "), S("警告信息"), MsgIcon::Question,
                       {mbYes, mbNo}, mbNo) != mbYes)
            return;
        ds->CancelUpdates();
    }
    if (forward)
        ds->Next();
    else
        ds->Prior();
    refresh();
}

void Ttsxxf::done(int result) {
    ClientDataSet* ds = master();
    // An accepted close skips the question. Otherwise the open edit is posted first so that
    // ChangeCount includes it, and returning without calling the base keeps the form open.
    if (result != QDialog::Accepted && ds && ds->Active()) {
        if (ds->State() != dsBrowse) ds->Post();
        if (ds->ChangeCount() > 0) {
            if (MessageBox(S("你确实要放弃修改吗？             "), S("提示"), MsgIcon::Question, {mbYes, mbNo}, mbNo) != mbYes)
                return;
            ds->CancelUpdates();
        }
    }
    DocumentForm::done(result);
}

} // namespace tarvik
