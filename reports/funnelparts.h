#pragma once

// Pieces the sales department's statistics forms share: the month box "yyyy/mm" and its reading,
// month arithmetic on "yyyymm", whole-number rates rounded half to even, the preset of a date
// range and of the branch field, the tool bar of a statistics form, and SQL text that turns a
// "yyyymmdd" column into a day number on both database dialects.

#include "platform/ui/workforms.h"

#include <QLineEdit>
#include <QString>
#include <functional>
#include <vector>

class QBoxLayout;
class QComboBox;
class QVBoxLayout;
class QToolBar;
class QWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBDateEdit;
class FormAction;
struct ActionSpec;

// The month box: "yyyy/mm" through an edit mask; `blank` is the mask's blank character ('_' or ' ').
class MonthEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit MonthEdit(QWidget* parent = nullptr, QChar blank = QLatin1Char(' '));
    // The shown text without its separator and blanks ("202612"; "" when nothing was typed).
    QString digits() const;
    void setMonth(const QString& yyyymm);
};

// Reads the month box as the month "yyyymm". A box holding nothing but its separator gives an
// empty month. A text that is no month says "月份信息输入有误，请重新输入！" (caption "警告"), puts
// the focus into the box and answers false, leaving `month` as it was.
bool ReadMonth(MonthEdit* box, QString* month);

// "yyyymm" moved by n months (n may be negative); months before January fall into the year before.
QString ShiftMonth(const QString& yyyymm, int months);
// The month of a "yyyymmdd" or "yyyy-mm-dd" date as "yyyymm".
QString MonthOf(const QString& date);

// count × 100 / total as a whole number, a half rounded to the even neighbour (12.5 -> 12, 37.5 -> 38).
qint64 WholeRate(double count, double total);

// The range from the first day of the server date's month to the server date.
void PresetMonthToDate(DBDateEdit* from, DBDateEdit* to);
// Both dates (or the one) on the day before the server date.
void PresetYesterday(DBDateEdit* from, DBDateEdit* to = nullptr);
// The month box on the server date's month.
void PresetMonth(MonthEdit* month);
// The branch field shows BranchCode read-only when the operator belongs to a branch.
void PresetBranch(QLineEdit* branch);
// The business types of a sales statistics' 业务类型 box: an empty choice, 新车销售 and 装潢, and
// besides at Orlesk 保险 and 虚拟.
void AddBusinessTypes(QComboBox* box);

// A statistics work form: opened in a work area that leaves it its own size, it shows its grids whole.
class StatsWorkForm : public WorkForm {
    Q_OBJECT
  public:
    using WorkForm::WorkForm;
    QSize sizeHint() const override { return {1200, 640}; }
};

// The frame of a statistics form: its name and caption, a vertical layout with thin margins and the
// tool bar on top.
struct StatsFrame {
    QVBoxLayout* layout;
    QToolBar* bar;
};
StatsFrame MakeStatsFrame(QWidget* form, const char* name, const char* caption);
// A captioned filter box added to a panel, named for the tests and the layouts.
DBDateEdit* AddDateBox(QWidget* owner, QBoxLayout* panel, const char* label, const char* name);
QLineEdit* AddTextBox(QWidget* owner, QBoxLayout* panel, const char* label, const char* name, int maxWidth = 100);
MonthEdit* AddMonthBox(QWidget* owner, QBoxLayout* panel, const char* label, const char* name);

// The tool bar of a statistics form (text under the icons), inserted into the layout at `at`.
QToolBar* StatsToolBar(QWidget* form, QBoxLayout* layout, int at = -1);
// "关闭" of a statistics form: closes its MDI window.
void CloseStatsForm(QWidget* form);
FormAction* StatsTool(QWidget* owner, QToolBar* bar, const ActionSpec& action, std::function<void()> body);

// The chart dialog over a statistics dataset: labels, title (caption and foot), and up to three
// value choices (count, amount, average) in its panel; a choice without a field or not shown is
// hidden. The bars start on `barField` when given, else on the count. Shown modally.
struct ChartChoice {
    QString field;
    QString caption;
    bool shown = true;
};
void ShowChoiceChart(QWidget* parent, ClientDataSet* dataSet, const QString& labelField, const QString& title,
                     const ChartChoice& count, const ChartChoice& amount = {}, const ChartChoice& average = {},
                     const QString& barField = {});

// The fields show their numbers with two decimals ("0.00"); empty values stay empty.
void ShowTwoDecimals(ClientDataSet* dataSet, std::initializer_list<const char*> fields);

// SQL text: a day number of a "yyyymmdd" text expression, so that the difference of two is the
// days between them; plain integer arithmetic, the same on SQLite and PostgreSQL.
QString DayNumberSql(const QString& yyyymmdd);
// The same of a whole-number expression yyyymmdd (cheaper: no text is cut).
QString DayNumberOfDigitsSql(const QString& yyyymmdd);
// SQL text: the minutes of the day of a "hhmm…" text expression.
QString MinuteOfDaySql(const QString& hhmm);

// A banded grid's layout: each band's caption over its columns (field, caption), in order.
struct BandedColumn {
    const char* field;
    const char* caption;
};
struct ColumnBand {
    const char* caption;
    std::vector<BandedColumn> columns;
};
using BandedColumns = std::vector<ColumnBand>;
// Sets the grid's columns in band order and the bands above them.
void SetBandedColumns(DataGrid* grid, const BandedColumns& layout);

} // namespace tarvik
