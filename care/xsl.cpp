/*
 * Shows the sales calendar: how many prospects, new buyers and customers are due, overdue or later
 * for each salesperson, with reception statistics, remarks and messages beside them. A refresh
 * reads the server's day, counts the three groups, merges them into the form's own dataset cds_xsl
 * and fills the other grids from shared datasets. The current row of cds_xsl decides which figures
 * the nine buttons show and whose list a click opens. Clicking a figure runs a new query with the
 * same comparison as the count, after the list form has been shown.
 */
#include "care/xsl.h"

#include "care/caresql.h"
#include "care/khda.h"
#include "core/datam.h"
#include "core/mainwindow.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datapacket.h"
#include "platform/data/errors.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/errorboundary.h"
#include "prospects/gkjd.h"
#include "prospects/gkjdxj.h"
#include "prospects/prospectlinks.h"

#include <QApplication>
#include <QComboBox>
#include <cmath>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The order of these names, of the rows of kCountFields and of kListRights must follow the Group
// enum, since all are indexed by it; the bucket arrays follow Bucket in the same way.
const char* const kGroupNames[] = {"潜在客户", "新用户", "保有客户"};
const char* const kBucketNames[] = {"到期", "过期", "将来"};
// First index group, second bucket. The names serve as fields of cds_xsl, as columns of the sales
// grid and as object names of the buttons, so a renaming here reaches all three.
const char* const kCountFields[3][3] = {
    {"qzkhdq", "qzkhgq", "qzkhjl"}, {"xkhdq", "xkhgq", "xkhjl"}, {"khdq", "khgq", "khjl"}};
// Compares the stored day with the reference day: equal is due, earlier is overdue, later is still
// to come.
const char* const kCompare[] = {"=", "<", ">"};
// The right the function tree checks for the list behind each group: the prospect list (GKJD), the
// contract list (XSHT), the archive list (KHDA). The calendar reaches them past the tree, so it checks
// them itself.
const char* const kListRights[] = {"B0102", "B0106", "B0108"};
// The prospect list's 打开, which the remark's double click stands for.
const char* const kOpenProspectRight = "B010203";

// A negative number of days goes forward: from 20240310, 3 gives 20240307 and -1 gives 20240311.
QString daysBefore(const QString& today, int days) {
    return QDate::fromString(today, QStringLiteral("yyyyMMdd")).addDays(-days).toString(QStringLiteral("yyyyMMdd"));
}

// The reference day of a prospect's class: today less its follow-up days; a class of 0 days has none.
struct ClassReference {
    QString expression; // "case trim(khlb) when :lb0 then :rf0 ... end" (null for other classes)
    Params params;
};
// With class A at 3 days and B at 7 on 20240310, the expression is "case trim(khlb) when :lb0 then
// :rf0 when :lb1 then :rf1 end", with rf0 = 20240307 and rf1 = 20240303. The parameters must go
// with the expression into each statement that uses it.
ClassReference classReference(const QString& today) {
    ClassReference r;
    PrivateQuery q;
    q.open(CareSql("prospect_classes"), {{QStringLiteral("jxsh"), DealerCode}});
    QStringList whens;
    int n = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        const int ts = q->FieldByName(QStringLiteral("ts")).AsInteger();
        // n counts only the classes kept, so the parameter names stay unique and without gaps. A
        // prospect of a skipped class gets null from the case, and the "is not null" conditions of
        // the queries then leave it out.
        if (ts == 0) continue;
        whens << QStringLiteral("when :lb%1 then :rf%1").arg(n);
        r.params.append({QStringLiteral("lb%1").arg(n), q.text(QStringLiteral("lb"))});
        r.params.append({QStringLiteral("rf%1").arg(n), daysBefore(today, ts)});
        ++n;
    }
    // Without any usable class a bare null keeps the statement valid; its "is not null" condition
    // then matches no prospect.
    r.expression = whens.isEmpty() ? QStringLiteral("null")
                                   : QStringLiteral("case trim(khlb) %1 end").arg(whens.join(QLatin1Char(' ')));
    return r;
}

// The salespeople the operator sees and of the chosen staff state.
void scopeSalespeople(QueryBuilder& q, const QString& column, const QString& state) {
    // Administrators, and everybody when customer sharing is on, skip this restriction. For the
    // others, rows without a salesperson are left out as well.
    if (!IsAdministrator() && !CustomerSharingOn())
        q.where(QStringLiteral("trim(%1) <> '' and instr(:visible, trim(%1)) > 0").arg(column),
                {{QStringLiteral("visible"), VisibleSalespeopleOfTheMainWindow()}});
    // "全部" adds no condition. Otherwise the column must hold the name of a staff member of this
    // dealer whose state is "1" for 在职 or "0" for 离职.
    if (state == S("在职") || state == S("离职"))
        q.where(QStringLiteral("%1 in (select zymc from zyxx where zbbz = '2' and fwzh = :staff_jxsh and zt = :staff_zt)").arg(column),
                {{QStringLiteral("staff_jxsh"), DealerCode},
                 {QStringLiteral("staff_zt"), state == S("在职") ? QStringLiteral("1") : QStringLiteral("0")}});
}

FieldDef intField(const QString& name, const QString& label = QString()) {
    FieldDef f;
    f.name = name;
    f.type = FieldType::Integer;
    f.displayLabel = label;
    return f;
}

FieldDef textField(const QString& name, int size, const QString& label = QString()) {
    FieldDef f;
    f.name = name;
    f.size = size;
    f.displayLabel = label;
    return f;
}

FieldDef numberField(const QString& name, const QString& label) {
    FieldDef f;
    f.name = name;
    f.type = FieldType::Float;
    f.displayLabel = label;
    return f;
}

// The counts of one group per salesperson: due, overdue, later.
QMap<QString, QVector<int>> countsOf(const QString& sql, const Params& params) {
    // The statement must return the columns czy, dq, gq and jl, and one row per salesperson,
    // because a second row of the same name would replace the first. The three numbers are stored
    // in bucket order.
    QMap<QString, QVector<int>> out;
    PrivateQuery q;
    q.open(sql, params);
    for (q->First(); !q->Eof(); q->Next())
        out.insert(q.text(QStringLiteral("czy")), {int(q->FieldByName(QStringLiteral("dq")).AsInteger()),
                                                   int(q->FieldByName(QStringLiteral("gq")).AsInteger()),
                                                   int(q->FieldByName(QStringLiteral("jl")).AsInteger())});
    return out;
}

// A percentage rounded to two decimals: 1 of 3 gives 33.33. A whole of 0 gives 0 instead of a
// division by zero.
double rate(double part, double whole) {
    return whole == 0 ? 0 : std::round(part * 100.0 / whole * 100) / 100;
}

} // namespace

Txslf::Txslf() {
    setOpensMaximised(true);
    setObjectName(QStringLiteral("xslf"));
    setWindowTitle(S("行事历"));
    // This dataset belongs to the form, while the statistics, remarks and messages go into shared
    // datasets of dm that other code can refill.
    cds_xsl = NewCareDataSet(QStringLiteral("cds_xsl"), QStringLiteral("dsp_pub"), this);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    auto* board = new QGroupBox(S("销售顾问"), this);
    auto* grid = new QGridLayout(board);
    for (int b = 0; b < 3; ++b)
        grid->addWidget(new QLabel(S(kBucketNames[b]), board), 0, b + 1, Qt::AlignCenter);
    for (int g = 0; g < 3; ++g) {
        grid->addWidget(new QLabel(S(kGroupNames[g]), board), g + 1, 0);
        for (int b = 0; b < 3; ++b) {
            auto* figure = new QPushButton(QStringLiteral("0"), board);
            figure->setObjectName(QLatin1String(kCountFields[g][b]));
            figure->setFlat(true);
            figure->setAutoDefault(false);
            grid->addWidget(figure, g + 1, b + 1);
            Board[g][b] = figure;
            // g and b are captured by value, because the click comes long after the loops have
            // ended.
            connect(figure, &QPushButton::clicked, this, [this, g, b] {
                RunGuarded([this, g, b] { openFigure(static_cast<Group>(g), static_cast<Bucket>(b)); });
            });
        }
    }
    top->addWidget(board);
    auto* side = new QGridLayout;
    top->addLayout(side);
    second_btn = new QPushButton(QStringLiteral("0"), this);
    second_btn->setObjectName(QStringLiteral("one_btn"));
    third_btn = new QPushButton(QStringLiteral("0"), this);
    third_btn->setObjectName(QStringLiteral("two_btn"));
    state_combo = new QComboBox(this);
    state_combo->setObjectName(QStringLiteral("state_combo"));
    state_combo->addItems({S("全部"), S("在职"), S("离职")});
    // Chosen before the first refresh, so the calendar opens with the staff in service only.
    state_combo->setCurrentText(S("在职"));
    refresh_btn = new QPushButton(S("刷新"), this);
    refresh_btn->setObjectName(QStringLiteral("refresh_btn"));
    side->addWidget(new QLabel(S("第二天"), this), 0, 0);
    side->addWidget(second_btn, 0, 1);
    side->addWidget(new QLabel(S("第三天"), this), 1, 0);
    side->addWidget(third_btn, 1, 1);
    side->addWidget(new QLabel(S("员工状态"), this), 2, 0);
    side->addWidget(state_combo, 2, 1);
    side->addWidget(refresh_btn, 3, 1);
    for (QPushButton* b : {second_btn, third_btn, refresh_btn})
        b->setAutoDefault(false);
    connect(second_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { openPlanned(1); }); });
    connect(third_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { openPlanned(2); }); });
    connect(refresh_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { refreshClick(); }); });
    top->addStretch(1);

    SalesGrid = new DataGrid(this);
    SalesGrid->setObjectName(QStringLiteral("SalesGrid"));
    SalesGrid->setDataSet(cds_xsl);
    QVector<GridColumn> sales{{QStringLiteral("czy"), S("销售顾问")}};
    for (int g = 0; g < 3; ++g)
        for (int b = 0; b < 3; ++b)
            sales.append(GridColumn(QLatin1String(kCountFields[g][b]), S(kGroupNames[g]) + S(kBucketNames[b])));
    SalesGrid->setColumns(sales);
    layout->addWidget(SalesGrid, 1);
    connect(SalesGrid, &DataGrid::rowDoubleClicked, this, [this] {
        RunGuarded([this] {
            // The clicked column is matched against the nine count columns; a double click on the
            // salesperson's name matches none and opens nothing.
            const QModelIndex at = SalesGrid->currentIndex();
            for (int g = 0; g < 3; ++g)
                for (int b = 0; b < 3; ++b)
                    if (at.isValid() && at.column() == SalesGrid->modelColumnOf(QLatin1String(kCountFields[g][b])))
                        openFigure(static_cast<Group>(g), static_cast<Bucket>(b));
        });
    });
    // Moving to another salesperson in the grid brings that person's figures onto the buttons.
    cds_xsl->AfterScroll = [this](ClientDataSet&) { showBoard(); };

    StatGrid = new DataGrid(this);
    StatGrid->setObjectName(QStringLiteral("StatGrid"));
    StatGrid->setCaptionedFieldsOnly(true);
    StatGrid->setDataSet(dm->cds_ewcxtj);
    StatGrid->setColumns({{QStringLiteral("czy"), S("销售顾问")},   {QStringLiteral("jds"), S("来店数")},
                          {QStringLiteral("lds"), S("来电数")},     {QStringLiteral("lddjs"), S("来店登记数")},
                          {QStringLiteral("ldhdjs"), S("来电登记数")}, {QStringLiteral("djs"), S("登记数")},
                          {QStringLiteral("djl"), S("登记率(%)")},  {QStringLiteral("sjs"), S("试驾数")},
                          {QStringLiteral("sjl"), S("试驾率(%)")},  {QStringLiteral("cjs"), S("成交数")},
                          {QStringLiteral("cjl"), S("成交率(%)")},  {QStringLiteral("pjgjsj"), S("平均跟踪时间")}});
    layout->addWidget(StatGrid, 1);
    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom, 1);
    auto* remarks = new QGroupBox(S("新批注"), this);
    auto* remarksLayout = new QVBoxLayout(remarks);
    RemarkGrid = new DataGrid(remarks);
    RemarkGrid->setObjectName(QStringLiteral("RemarkGrid"));
    RemarkGrid->setToolTip(S("双击打开查看明细"));
    RemarkGrid->setCaptionedFieldsOnly(true);
    RemarkGrid->setDataSet(dm->cds_pub);
    RemarkGrid->setColumns({{QStringLiteral("zyh"), S("接待号")}, {QStringLiteral("khdw"), S("顾客名称")},
                            {QStringLiteral("qrr"), S("审核人")}, {QStringLiteral("shpz"), S("批注内容")}});
    remarksLayout->addWidget(RemarkGrid);
    bottom->addWidget(remarks);
    auto* messages = new QGroupBox(S("在线消息"), this);
    auto* messagesLayout = new QVBoxLayout(messages);
    MessageGrid = new DataGrid(messages);
    MessageGrid->setObjectName(QStringLiteral("MessageGrid"));
    MessageGrid->setToolTip(S("鼠标双击打开信息"));
    MessageGrid->setCaptionedFieldsOnly(true);
    MessageGrid->setDataSet(dm->cds_ywxx);
    MessageGrid->setColumns({{QStringLiteral("rq"), S("日期")}, {QStringLiteral("fsrmc"), S("发送人")}, {QStringLiteral("bt"), S("标题")}});
    messagesLayout->addWidget(MessageGrid);
    bottom->addWidget(messages);
    connect(RemarkGrid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { remarkDoubleClick(); }); });
    connect(MessageGrid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { messageDoubleClick(); }); });
    // The dataset pointer is copied so that the closing action does not have to capture the form
    // itself.
    ClientDataSet* own = cds_xsl;
    releaseWhenClosed([own] {
        own->Close();
        dm->cds_ywxx->Close();
        dm->cds_pub->Close();
    });
}

Txslf::~Txslf() = default;

// The queries wait until the form is first shown, so constructing it does not load the calendar.
void Txslf::firstShown() {
    RunGuarded([this] { refreshClick(); });
}

QString Txslf::today() const {
    // The server's date is used so that a wrong clock on a workstation cannot shift what is due;
    // the time is not needed.
    QString d, t;
    GetServerDate(&d, &t);
    return d;
}

QString Txslf::salesperson() const {
    // Empty when the board is closed or has no rows, which openFigure takes as nothing to open.
    return cds_xsl->Active() && !cds_xsl->IsEmpty() ? cds_xsl->FieldByName(QStringLiteral("czy")).AsString().trimmed()
                                                   : QString();
}

void Txslf::refreshClick() {
    // Read once and used for the whole refresh, so the board and the planned follow-ups cannot
    // fall on different days around midnight.
    const QString day = today();
    const QString state = state_combo->currentText();
    const Params dealer{{QStringLiteral("jxsh"), DealerCode}};
    // 1-2. The three groups; the prospects decide who is listed.
    const ClassReference ref = classReference(day);
    // Each prospect is compared with the reference day of its own class. For a class of 7 days on
    // 20240310 that day is 20240303: a zhgjsj of 20240303 counts as due, 20240301 as overdue and
    // 20240305 as later. Comparing texts works because yyyyMMdd sorts like the date.
    QueryBuilder prospects(QStringLiteral("select czy, sum(case when substr(zhgjsj, 1, 8) = %1 then 1 else 0 end) as dq, "
                                          "sum(case when substr(zhgjsj, 1, 8) < %1 then 1 else 0 end) as gq, "
                                          "sum(case when substr(zhgjsj, 1, 8) > %1 then 1 else 0 end) as jl from jxs_gkjd "
                                          "where jxsh = :jxsh and zhjg = '待定' and %1 is not null")
                               .arg(ref.expression),
                           ref.params + dealer);
    scopeSalespeople(prospects, QStringLiteral("czy"), state);
    // The grouping comes last, once scopeSalespeople has added its conditions to the where clause.
    prospects.append(QStringLiteral(" group by czy"));
    const auto pending = countsOf(prospects.sql(), prospects.params());
    // Buyers and customers have no classes; they share one fixed reference of three days ago,
    // 20240307 on 20240310. openFigure uses the same number, and the two must stay equal for the
    // list to match its count.
    const Params three{{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("ref"), daysBefore(day, 3)}};
    const auto buyers = countsOf(CareSql("buyer_counts"), three);
    const auto customers = countsOf(CareSql("customer_counts"), three);
    DataPacket board;
    board.fields.append(textField(QStringLiteral("czy"), 10, S("销售顾问")));
    for (int g = 0; g < 3; ++g)
        for (int b = 0; b < 3; ++b)
            board.fields.append(intField(QLatin1String(kCountFields[g][b])));
    // A salesperson with buyers or customers but no counted prospect gets no row here. The map is
    // sorted by key, so the rows come out ordered by name.
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        Row row{it.key()};
        // The row is filled by position, so the groups must come in the order of the board's
        // fields; a name missing from a group gets three zeros.
        for (const auto* group : {&pending, &buyers, &customers}) {
            const QVector<int> c = group->value(it.key(), {0, 0, 0});
            for (int v : c)
                row.append(v);
        }
        board.rows.append(row);
    }
    cds_xsl->Close();
    cds_xsl->LoadFromPacket(board);
    cds_xsl->First();
    // Brings the buttons to the first row, or to zeros when the board is empty.
    showBoard();

    // 3. The reception statistics of the operator's outlet.
    struct Reception {
        // followed counts only the prospects whose days were added to `days`, so it is the divisor
        // of the average and can be smaller than djs.
        int djs = 0, lddjs = 0, ldhdjs = 0, sjs = 0, cjs = 0, followed = 0;
        qint64 days = 0;
    };
    QMap<QString, Reception> per;
    {
        // The same salespeople as the board: those the operator sees, of the chosen staff state.
        QueryBuilder reception(CareSql("reception_prospects"),
                               {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode}});
        // The condition is put on czy, the same column by which the rows are grouped below.
        scopeSalespeople(reception, QStringLiteral("czy"), state);
        PrivateQuery q;
        q.open(reception.sql(), reception.params());
        for (q->First(); !q->Eof(); q->Next()) {
            Reception& r = per[q.text(QStringLiteral("czy"))];
            ++r.djs;
            const QString way = q.text(QStringLiteral("lffs"));
            // A comparison adds 1 when it holds and 0 when not; a prospect that came some other
            // way raises neither counter but still counts in djs.
            r.lddjs += way == S("来店");
            r.ldhdjs += way == S("来电");
            r.sjs += q.text(QStringLiteral("sj")) == S("是");
            r.cjs += q.text(QStringLiteral("zhjg")) == S("已成交");
            const QDate from = QDate::fromString(q.text(QStringLiteral("jqrq")), QStringLiteral("yyyyMMdd"));
            const QDate to = QDate::fromString(q.text(QStringLiteral("gj")), QStringLiteral("yyyyMMdd"));
            // From 20240301 to 20240306 adds 5 days. A prospect without two valid dates stays out
            // of the average instead of pulling it down as 0.
            if (from.isValid() && to.isValid()) {
                r.days += from.daysTo(to);
                ++r.followed;
            }
        }
    }
    // Both statements must return a name as jdr and its count as n; these counts are for the whole
    // dealer, without the outlet or staff state.
    auto perReceptionist = [](const char* statement) {
        QMap<QString, int> out;
        PrivateQuery q;
        q.open(CareSql(statement), {{QStringLiteral("jxsh"), DealerCode}});
        for (q->First(); !q->Eof(); q->Next())
            out.insert(q.text(QStringLiteral("jdr")), int(q->FieldByName(QStringLiteral("n")).AsInteger()));
        return out;
    };
    const QMap<QString, int> visits = perReceptionist("reception_visits"), calls = perReceptionist("reception_calls");
    DataPacket stats;
    stats.fields = {textField(QStringLiteral("czy"), 10, S("销售顾问")), intField(QStringLiteral("jds")),
                    intField(QStringLiteral("lds")),    intField(QStringLiteral("lddjs")),
                    intField(QStringLiteral("ldhdjs")), intField(QStringLiteral("djs")),
                    numberField(QStringLiteral("djl"), S("登记率(%)")), intField(QStringLiteral("sjs")),
                    numberField(QStringLiteral("sjl"), S("试驾率(%)")), intField(QStringLiteral("cjs")),
                    numberField(QStringLiteral("cjl"), S("成交率(%)")), numberField(QStringLiteral("pjgjsj"), S("平均跟踪时间"))};
    // The prospects decide who is listed here too: a receptionist with visits or calls but no
    // prospect row gets no line. A name without visits or calls reads as 0.
    for (auto it = per.begin(); it != per.end(); ++it) {
        const Reception& r = it.value();
        const int jds = visits.value(it.key()), lds = calls.value(it.key());
        // The values follow the order of stats.fields. With 5 visits, 3 calls and 6 registered
        // prospects the first rate is 6 of 8, or 75. The test drives are measured against the
        // prospects who came in person, the deals against all registered ones. The average stays
        // null, not 0, when no prospect had both dates.
        stats.rows.append(Row{it.key(), jds, lds, r.lddjs, r.ldhdjs, r.djs, rate(r.djs, jds + lds), r.sjs,
                              rate(r.sjs, r.lddjs), r.cjs, rate(r.cjs, r.djs),
                              r.followed ? QVariant(double(r.days) / r.followed) : QVariant()});
    }
    dm->cds_ewcxtj->Close();
    dm->cds_ewcxtj->LoadFromPacket(stats);
    // Only the display changes, 12.5 becoming "12.50"; the field keeps its number.
    for (const char* f : {"djl", "sjl", "cjl"})
        if (Field* field = dm->cds_ewcxtj->FindField(QLatin1String(f)))
            field->SetDisplayDecoder([](const QVariant& v) { return QString::number(v.toDouble(), 'f', 2); });

    // 4-6. Messages, unread remarks, the next two days.
    OpenWith(*dm->cds_ywxx, CareSql("latest_messages"), {{QStringLiteral("czydm"), OperatorCode}, {QStringLiteral("jxsh"), DealerCode}});
    OpenWith(*dm->cds_pub, CareSql("unread_remarks"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("czy"), OperatorName}});
    PrivateQuery planned;
    // A negative argument steps forward, so d1 is tomorrow and d2 the day after. These counts
    // belong to the operator and do not change with the selected salesperson or the staff state.
    planned.open(CareSql("planned_follow_ups"), {{QStringLiteral("jxsh"), DealerCode},
                                                 {QStringLiteral("czy"), OperatorName},
                                                 {QStringLiteral("d1"), daysBefore(day, -1)},
                                                 {QStringLiteral("d2"), daysBefore(day, -2)}});
    second_btn->setText(QString::number(planned->FieldByName(QStringLiteral("one")).AsInteger()));
    third_btn->setText(QString::number(planned->FieldByName(QStringLiteral("two")).AsInteger()));
}

void Txslf::showBoard() {
    for (int g = 0; g < 3; ++g)
        for (int b = 0; b < 3; ++b) {
            // With no current row or no such field the figure is 0, so the numbers of an earlier
            // salesperson do not stay on the buttons.
            const Field* f = cds_xsl->Active() && !cds_xsl->IsEmpty() ? cds_xsl->FindField(QLatin1String(kCountFields[g][b])) : nullptr;
            Board[g][b]->setText(QString::number(f ? f->AsInteger() : 0));
        }
}

namespace {

// The list form of the class, shown (made when absent) before its dataset is filled.
template <class Form = WorkForm> Form* showList(const char* className, const char* formName) {
    if (MainWindowBase* main = MainWindowBase::current())
        main->ShowNamedForm(QLatin1String(className), QLatin1String(formName));
    // Pending events are handled here, so that what the form has queued on being shown runs before
    // the caller fills its dataset.
    QApplication::processEvents();
    MainFrame* frame = MainFrame::instance();
    // Null when there is no main frame, or no form of that name and type. The callers still fill
    // the dataset then and only skip the label and the tab.
    return frame ? qobject_cast<Form*>(frame->FindForm(QLatin1String(formName))) : nullptr;
}

} // namespace

void Txslf::openFigure(Group group, Bucket bucket) {
    const QString who = salesperson();
    // Without a selected salesperson nothing happens, not even the check of the right.
    if (who.isEmpty()) return;
    if (!CheckCzyQx(QLatin1String(kListRights[group]))) return;
    // The day is read again, so after midnight the list follows the new date even if the figures
    // have not been refreshed.
    const QString day = today();
    const QString op = QLatin1String(kCompare[bucket]);
    if (group == Prospects) {
        const ClassReference ref = classReference(day);
        // The class expression is built afresh, and its :lbN and :rfN values are passed along with
        // it. The statement narrows the prospects to the selected salesperson, and the condition
        // below to the chosen bucket.
        QueryBuilder q(CareSql("pending_prospects_of"), ref.params + Params{{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("czy"), who}});
        // An operator cannot be bound as a parameter, so it is put into the text; it comes from
        // kCompare only.
        q.where(QStringLiteral("%1 is not null and substr(zhgjsj, 1, 8) %2 %1").arg(ref.expression, op));
        auto* list = showList<Tgkjdf>("Tgkjdf", "gkjdf");
        OpenWith(*dm->cds_gkjd, q.sql(), q.params());
        if (list) {
            // Signals of the tab bar are held back so that switching to the pending tab does not
            // set off a tab change handler over the list just loaded.
            const QSignalBlocker block(list->Tabs);
            list->setCurrentTab(Tgkjdf::Pending);
            list->countLabel()->setText(QStringLiteral("共计[ %1 ]份订单").arg(dm->cds_gkjd->RecordCount()));
            list->countLabel()->show();
        }
        return;
    }
    const Params params{{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("xsy"), who}, {QStringLiteral("ref"), daysBefore(day, 3)}};
    if (group == Buyers) {
        QueryBuilder q(CareSql("new_buyers_of"), params);
        // On 20240310 the reference is 20240307: a contract of that day is due, an earlier one
        // overdue, a later one still to come.
        q.where(QStringLiteral("substr(qyrq, 1, 8) %1 :ref").arg(op));
        // No form type is named here, so the list comes back as a general WorkForm and its counter
        // is looked up by object name; if there is none, the list is simply left without a count.
        QWidget* list = showList("Txshtf", "xshtf");
        OpenWith(*dm->cds_xsht, q.sql(), ParamsUsedBy(q.sql(), q.params()));
        if (auto* label = list ? list->findChild<QLabel*>(QStringLiteral("Label6")) : nullptr)
            label->setText(QStringLiteral("共计[ %1 ]份订单").arg(dm->cds_xsht->RecordCount()));
        return;
    }
    QueryBuilder q(CareSql("due_customers_of"), params);
    // The same three-day reference as for the buyers, but measured from tcrq.
    q.where(QStringLiteral("substr(tcrq, 1, 8) %1 :ref").arg(op));
    auto* list = showList<Tkhdaf>("Tkhdaf", "khdaf");
    OpenWith(*dm->cds_khda, q.sql(), ParamsUsedBy(q.sql(), q.params()));
    if (list) {
        list->countLabel()->setText(QStringLiteral("共计[ %1 ]份档案").arg(dm->cds_khda->RecordCount()));
        list->countLabel()->show();
    }
}

void Txslf::openPlanned(int daysAhead) {
    // Checked first, so an operator without the right sees neither the form nor a changed dataset.
    if (!CheckCzyQx(QLatin1String(kListRights[Prospects]))) return;
    auto* list = showList<Tgkjdf>("Tgkjdf", "gkjdf");
    // Lists the follow-ups of the operator, not of the salesperson selected in the grid, just as
    // the two buttons count them. daysAhead is negated because daysBefore counts backwards: 1
    // means tomorrow.
    OpenWith(*dm->cds_gkjd, CareSql("follow_ups_on"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("czy"), OperatorName}, {QStringLiteral("d"), daysBefore(today(), -daysAhead)}});
    if (list) {
        const QSignalBlocker block(list->Tabs);
        list->setCurrentTab(Tgkjdf::Pending);
        list->countLabel()->setText(QStringLiteral("共计[ %1 ]份订单").arg(dm->cds_gkjd->RecordCount()));
        list->countLabel()->show();
    }
}

void Txslf::remarkDoubleClick() {
    ClientDataSet* ds = dm->cds_pub;
    if (!ds->Active() || ds->IsEmpty()) return;
    // Comes before the remark is marked as read, so an operator without the right leaves it
    // unread.
    if (!CheckCzyQx(QLatin1String(kOpenProspectRight))) return;
    const QString zyh = ds->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
    ExecServerSql(CareSql("mark_remark_read"), {{QStringLiteral("zyh"), zyh}, {QStringLiteral("jxsh"), DealerCode}});
    // The prospect has to be loaded before the editor opens; if that fails, no editor is shown.
    if (!Tgkjdxjf::LoadProspect(zyh)) return;
    ShowFormModal({.className = QString::fromLatin1(kProspectEditor), .openMode = QStringLiteral("edit")});
}

void Txslf::messageDoubleClick() {
    // Without a message in the list a double click does nothing.
    if (!dm->cds_ywxx->Active() || dm->cds_ywxx->IsEmpty()) return;
    ShowFormModal({.className = QStringLiteral("Tzxhff")});
}

} // namespace tarvik
