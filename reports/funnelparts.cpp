/*
 * Supplies the shared parts of the statistics forms: month entry, filter presets, labelled boxes,
 * a toolbar, a chart with selectable values, and SQL fragments for date arithmetic. Days travel
 * between these functions as "yyyymmdd" text and months as "yyyymm", without separators. The
 * presets start from the server's date, not the PC's clock. A form first gets its layout and
 * toolbar from MakeStatsFrame, then adds boxes and tools, whose owner widget deletes them with
 * itself.
 */
#include "reports/funnelparts.h"

#include "core/chat.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "platform/ui/workforms.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace tarvik {

MonthEdit::MonthEdit(QWidget* parent, QChar blank) : QLineEdit(parent) {
    setInputMask(QStringLiteral("9999/99;") + blank);
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000/000")) + 16);
}

// With an input mask, text() still returns the slash when nothing is typed. Stripping it and the
// blanks makes an untouched box give an empty string, which ReadMonth relies on.
QString MonthEdit::digits() const {
    QString t = text();
    t.remove(QLatin1Char('/'));
    t.remove(QLatin1Char('_'));
    return t.trimmed().remove(QLatin1Char(' '));
}

void MonthEdit::setMonth(const QString& yyyymm) {
    setText(yyyymm.left(4) + QLatin1Char('/') + yyyymm.mid(4, 2));
}

// An empty box is valid and gives an empty month with true, so a caller that needs a month must
// test for it. On false the operator has already been warned and *month is unchanged.
bool ReadMonth(MonthEdit* box, QString* month) {
    const QString d = box->digits();
    if (d.isEmpty()) {
        *month = QString();
        return true;
    }
    const QDate date = QDate::fromString(d + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    // Both tests are needed: "20243" is too short, while "202413" has six digits but no valid
    // first day.
    if (d.size() != 6 || !date.isValid()) {
        MessageBox(QStringLiteral("月份信息输入有误，请重新输入！"), QStringLiteral("警告"), MsgIcon::Warning);
        box->setFocus();
        return false;
    }
    *month = date.toString(QStringLiteral("yyyyMM"));
    return true;
}

// Counting from the first of the month keeps addMonths from having to shorten a day such as the
// 31st. "202401" shifted by -1 gives "202312"; a text that is no month gives an empty string.
QString ShiftMonth(const QString& yyyymm, int months) {
    const QDate d = QDate::fromString(yyyymm.left(6) + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    if (!d.isValid()) return QString();
    return d.addMonths(months).toString(QStringLiteral("yyyyMM"));
}

// Takes both "2024-03-15" and "20240315" to "202403", without checking that it is a real month.
QString MonthOf(const QString& date) {
    QString d = date;
    d.remove(QLatin1Char('-'));
    return d.left(6);
}

// A total of 0 gives 0 instead of a division by zero. 1 of 8 is 12.5 and gives 12, while 3 of 8 is
// 37.5 and gives 38.
qint64 WholeRate(double count, double total) {
    if (total == 0) return 0;
    // nearbyint rounds in the current mode, which is to the nearest with halves to the even one.
    return static_cast<qint64>(std::nearbyint(count * 100.0 / total));
}

void PresetMonthToDate(DBDateEdit* from, DBDateEdit* to) {
    QString date, time;
    GetServerDate(&date, &time, true);
    from->setValue(date.left(6) + QStringLiteral("01"));
    to->setValue(date);
}

void PresetYesterday(DBDateEdit* from, DBDateEdit* to) {
    QString date, time;
    GetServerDate(&date, &time, true);
    // Going through QDate carries across month and year ends: "20240301" gives "20240229".
    const QString yesterday =
        QDate::fromString(date, QStringLiteral("yyyyMMdd")).addDays(-1).toString(QStringLiteral("yyyyMMdd"));
    from->setValue(yesterday);
    // A form with a single day box passes null for the second.
    if (to) to->setValue(yesterday);
}

void PresetMonth(MonthEdit* month) {
    QString date, time;
    GetServerDate(&date, &time, true);
    month->setMonth(date.left(6));
}

// An operator with a branch code is held to that branch; with an empty code the box stays open for
// typing.
void PresetBranch(QLineEdit* branch) {
    branch->setText(BranchCode);
    branch->setReadOnly(!BranchCode.isEmpty());
}

void AddBusinessTypes(QComboBox* box) {
    box->addItem(QString());
    const QStringList& own = CurrentSiteProfile().statisticsBusinessTypes;
    // A site's own list replaces the four standard types entirely. The blank entry before them
    // lets the operator choose no type.
    box->addItems(own.isEmpty() ? QStringList{S("新车销售"), S("装潢"), S("保险"), S("虚拟")} : own);
}

StatsFrame MakeStatsFrame(QWidget* form, const char* name, const char* caption) {
    form->setObjectName(QLatin1String(name));
    form->setWindowTitle(QString::fromUtf8(caption));
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(2, 2, 2, 2);
    return {layout, StatsToolBar(form, layout)};
}

DBDateEdit* AddDateBox(QWidget* owner, QBoxLayout* panel, const char* label, const char* name) {
    panel->addWidget(new QLabel(QString::fromUtf8(label), owner));
    auto* e = new DBDateEdit(owner);
    e->setObjectName(QLatin1String(name));
    panel->addWidget(e);
    return e;
}

QLineEdit* AddTextBox(QWidget* owner, QBoxLayout* panel, const char* label, const char* name, int maxWidth) {
    panel->addWidget(new QLabel(QString::fromUtf8(label), owner));
    auto* e = new QLineEdit(owner);
    e->setObjectName(QLatin1String(name));
    e->setMaximumWidth(maxWidth);
    panel->addWidget(e);
    return e;
}

MonthEdit* AddMonthBox(QWidget* owner, QBoxLayout* panel, const char* label, const char* name) {
    panel->addWidget(new QLabel(QString::fromUtf8(label), owner));
    auto* e = new MonthEdit(owner);
    e->setObjectName(QLatin1String(name));
    panel->addWidget(e);
    return e;
}

QToolBar* StatsToolBar(QWidget* form, QBoxLayout* layout, int at) {
    auto* bar = new QToolBar(form);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    layout->insertWidget(at, bar);
    return bar;
}

// A form shown inside a subwindow is closed through that subwindow, so that its frame goes too.
// Any other form closes directly.
void CloseStatsForm(QWidget* form) {
    if (auto* work = qobject_cast<WorkForm*>(form); work && work->subWindow())
        work->subWindow()->close();
    else
        form->close();
}

FormAction* StatsTool(QWidget* owner, QToolBar* bar, const ActionSpec& action, std::function<void()> body) {
    auto* a = new FormAction(action, std::move(body), owner);
    a->addTo(bar);
    return a;
}

// The captions are set on the dataset's own fields, and nothing here puts the earlier ones back
// after the chart.
void ShowChoiceChart(QWidget* parent, ClientDataSet* dataSet, const QString& labelField, const QString& title,
                     const ChartChoice& count, const ChartChoice& amount, const ChartChoice& average,
                     const QString& barField) {
    // The legend names a value by its choice's caption.
    for (const ChartChoice* c : {&count, &amount, &average})
        if (!c->field.isEmpty() && !c->caption.isEmpty())
            if (Field* f = dataSet->FindField(c->field)) f->SetDisplayLabel(c->caption);
    auto value = [](const ChartChoice& c) { return ChartValue{c.field, c.caption}; };
    // The lambda captures the choices and barField by reference, so it has to run before this
    // function returns.
    ShowValuesChart(parent, dataSet, labelField, title, value(count), value(amount), value(average), [&](Tchatf& chart) {
        chart.resize(900, 560);
        if (!barField.isEmpty()) chart.Series[Tchatf::BarSeries].valueSource = barField;
        const QPair<QRadioButton*, const ChartChoice*> choices[] = {
            {chart.rb_count, &count}, {chart.rb_amount, &amount}, {chart.rb_average, &average}};
        // A choice without a field would leave its button with nothing to draw, so that button is
        // hidden, as is one whose shown flag is off.
        for (const auto& [button, choice] : choices) button->setVisible(!choice->field.isEmpty() && choice->shown);
    });
}

void ShowTwoDecimals(ClientDataSet* dataSet, std::initializer_list<const char*> fields) {
    for (const char* f : fields)
        dataSet->DeclareField(QLatin1String(f)).SetDisplayDecoder([](const QVariant& v) {
            // Null and empty values stay blank instead of reading 0.00; 3 shows as "3.00".
            return v.isNull() || v.toString().isEmpty() ? QString() : QString::number(v.toDouble(), 'f', 2);
        });
}

QString DayNumberSql(const QString& c) {
    return DayNumberOfDigitsSql(QStringLiteral("cast(%1 as integer)").arg(c));
}

// The expression needs an integer yyyymmdd and a server whose integer division drops the
// remainder. 20240229 counts as month 2 of year 2023 and gives 739250, 20240301 gives 739251, so
// subtracting two results yields the days between them.
QString DayNumberOfDigitsSql(const QString& v) {
    // Days from a fixed origin of the proleptic Gregorian calendar, counting the year from March so
    // that the leap day ends it.
    const QString m = QStringLiteral("(%1 / 100 % 100)").arg(v);
    const QString y = QStringLiteral("(%1 / 10000 - case when %2 <= 2 then 1 else 0 end)").arg(v, m);
    // The space in "% 100" must stay, since arg() would read "%100" as the place marker %10.
    const QString d = QStringLiteral("(%1 % 100)").arg(v);
    return QStringLiteral("(%1 * 365 + %1 / 4 - %1 / 100 + %1 / 400 + (153 * (%2 + case when %2 > 2 then -3 else 9 "
                          "end) + 2) / 5 + %3 - 1)")
        .arg(y, m, d);
}

// Expects text starting with hhmm and no colon: "0930" gives 9 * 60 + 30 = 570.
QString MinuteOfDaySql(const QString& c) {
    return QStringLiteral("(cast(substr(%1, 1, 2) as integer) * 60 + cast(substr(%1, 3, 2) as integer))").arg(c);
}

// Flattens the bands into one column list, so the order of bands and of columns within them is the
// grid order. Each band refers to its columns by field name, which is why the columns are set
// before the bands.
void SetBandedColumns(DataGrid* grid, const BandedColumns& layout) {
    QVector<GridColumn> columns;
    QVector<GridBand> bands;
    for (const ColumnBand& band : layout) {
        GridBand b{QString::fromUtf8(band.caption), {}};
        for (const BandedColumn& c : band.columns) {
            columns << GridColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.caption));
            b.fields << QString::fromUtf8(c.field);
        }
        bands << b;
    }
    grid->setColumns(columns);
    grid->setBands(bands);
}

} // namespace tarvik
