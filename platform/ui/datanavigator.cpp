/*
 * Puts a row of small buttons under a grid to move, edit and filter its dataset. A click goes
 * through press(), which calls the dataset, shows a data error as a message and then has refresh()
 * enable or grey the buttons for the new position and state. The filter button opens a dialog that
 * turns a column, an operator and a value into filter text. The navigator collects these
 * conditions and sets them on the dataset together with the filter it had before the first one.
 */
#include "platform/ui/datanavigator.h"

#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace tarvik {

namespace {

struct ButtonLook {
    NavigatorButton which;
    const char* name;
    const char* glyph;
    const char* hint;
};

// The order here is the order of the buttons on the bar.
const ButtonLook kButtons[] = {
    {NavFirst, "navFirst", "|◀", "第一条记录"},   {NavPrior, "navPrior", "◀", "上一条记录"},
    {NavNext, "navNext", "▶", "下一条记录"},      {NavLast, "navLast", "▶|", "最后一条记录"},
    {NavInsert, "navInsert", "+", "插入记录"},    {NavDelete, "navDelete", "−", "删除记录"},
    {NavEdit, "navEdit", "▲", "编辑记录"},        {NavPost, "navPost", "✔", "保存修改"},
    {NavCancel, "navCancel", "✘", "取消修改"},    {NavBookmark, "navBookmark", "☆", "设置书签"},
    {NavFilter, "navFilter", "▽", "增加过滤条件"},
};

} // namespace

DataNavigator::DataNavigator(DataGrid* grid, unsigned buttons) : QWidget(grid), grid_(grid) {
    setObjectName(QStringLiteral("navigator"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(1);
    for (const ButtonLook& look : kButtons) {
        // The mask holds one bit per button; a button left out is not created, so button() gives
        // null for it.
        if (!(buttons & look.which)) continue;
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(look.name));
        b->setText(QString::fromUtf8(look.glyph));
        b->setToolTip(QString::fromUtf8(look.hint));
        b->setAutoRaise(true);
        // Without focus a click leaves the keyboard where it was, so the grid does not lose it to
        // the bar.
        b->setFocusPolicy(Qt::NoFocus);
        const NavigatorButton which = look.which;
        connect(b, &QToolButton::clicked, this, [this, which] { press(which); });
        row->addWidget(b);
        buttons_.append({which, b});
    }
    row->addStretch();
    refresh();
}

QToolButton* DataNavigator::button(NavigatorButton which) const {
    for (const auto& [w, b] : buttons_)
        if (w == which) return b;
    return nullptr;
}

// Works out each button from the dataset's state. On row 1 of 5, first and prior are off and next
// and last are on; a closed dataset turns all of them off.
void DataNavigator::refresh() {
    ClientDataSet* ds = grid_->dataSet();
    const bool active = ds && ds->Active();
    const bool empty = !active || ds->IsEmpty();
    const bool editing = active && (ds->State() == dsEdit || ds->State() == dsInsert);
    const int recNo = active ? ds->RecNo() : 0;
    const int count = active ? ds->RecordCount() : 0;
    const bool writable = grid_->isEditable(); // a read-only grid shows its editing buttons off
    for (const auto& [which, b] : buttons_) {
        // The filter button keeps this default: it stays on over an empty view, where the operator
        // may need it to clear conditions that match no row.
        bool on = active;
        switch (which) {
        case NavFirst:
        case NavPrior:
            on = !empty && recNo > 1;
            break;
        case NavNext:
        case NavLast:
            on = !empty && recNo < count;
            break;
        case NavInsert:
            // Needs no current row, so a first record can be inserted into an empty dataset.
            on = active && writable;
            break;
        case NavDelete:
        case NavEdit:
            on = !empty && !editing && writable;
            break;
        case NavBookmark:
            on = !empty && !editing;
            break;
        case NavPost:
        case NavCancel:
            on = editing && writable;
            break;
        default:
            break;
        }
        b->setEnabled(on);
    }
    if (QToolButton* b = button(NavBookmark)) {
        // The same test as in press(), so the tooltip tells what the next click will do: go to the
        // bookmark, or set it on this row.
        const bool elsewhere = active && bookmark_ >= 0 && ds->BookmarkValid(bookmark_) && ds->GetBookmark() != bookmark_;
        b->setToolTip(elsewhere ? QStringLiteral("转到书签") : QStringLiteral("设置书签"));
    }
}

void DataNavigator::press(NavigatorButton which) {
    ClientDataSet* ds = grid_->dataSet();
    if (!ds || !ds->Active()) return;
    try {
        switch (which) {
        case NavFirst:
            ds->First();
            break;
        case NavPrior:
            ds->Prior();
            break;
        case NavNext:
            ds->Next();
            break;
        case NavLast:
            ds->Last();
            break;
        case NavInsert:
            ds->Insert();
            break;
        case NavDelete:
            if (AskOkCancel(QStringLiteral("删除记录吗？")) == mbOk) ds->Delete();
            break;
        case NavEdit:
            ds->Edit();
            break;
        case NavPost:
            ds->Post();
            break;
        case NavCancel:
            ds->Cancel();
            break;
        case NavBookmark:
            // Set on the current row; from another row it goes back to the bookmarked one.
            if (bookmark_ >= 0 && ds->BookmarkValid(bookmark_) && ds->GetBookmark() != bookmark_)
                ds->GotoBookmark(bookmark_);
            else
                bookmark_ = ds->GetBookmark();
            break;
        case NavFilter: {
            // Clearing is offered only while there are conditions of the navigator's own to take
            // away.
            GridFilterDialog dialog(grid_, !conditions_.isEmpty(), grid_->window());
            if (ExecModal(dialog) != QDialog::Accepted) break;
            if (dialog.clearRequested())
                clearConditions();
            else
                addCondition(dialog.condition());
            break;
        }
        default:
            break;
        }
    } catch (const Error& e) {
        // Also gets the error that addCondition() throws again after it has restored the previous
        // filter.
        LogCaught();
        ShowError(e.message());
    }
    refresh();
}

void DataNavigator::addCondition(const QString& condition) {
    ClientDataSet* ds = grid_->dataSet();
    if (!ds || condition.isEmpty()) return;
    // The dataset's own filter is saved before the first condition only. Later the dataset already
    // holds the combined text, and saving that would make it impossible to get back to the
    // original.
    if (conditions_.isEmpty()) {
        baseFilter_ = ds->Filter();
        baseFiltered_ = ds->Filtered();
    }
    conditions_ << condition;
    try {
        applyConditions();
    } catch (const Error&) {
        // A filter the dataset refuses is taken off the list and the previous one set again, so
        // conditions_ keeps matching what is applied; the caller still gets the error.
        conditions_.removeLast();
        applyConditions();
        throw;
    }
}

void DataNavigator::clearConditions() {
    conditions_.clear();
    applyConditions();
}

// Builds the whole filter anew from the saved one and the list, so a condition can be dropped
// without cutting text. With none left, both the text and the on/off state from before are put
// back.
void DataNavigator::applyConditions() {
    ClientDataSet* ds = grid_->dataSet();
    if (!ds) return;
    if (conditions_.isEmpty()) {
        ds->SetFilter(baseFilter_);
        ds->SetFiltered(baseFiltered_);
        return;
    }
    // Each part gets its own brackets because a condition may contain "or". With "c = 3" as the
    // saved filter, "a > 1" and "b = 2" give "(c = 3) and (a > 1) and (b = 2)".
    QString text = QStringLiteral("(") + conditions_.join(QStringLiteral(") and (")) + QStringLiteral(")");
    // A saved filter that was switched off takes no part here, but comes back with its text when
    // the conditions are cleared.
    if (baseFiltered_ && !baseFilter_.trimmed().isEmpty())
        text = QStringLiteral("(") + baseFilter_ + QStringLiteral(") and ") + text;
    ds->SetFilter(text);
    ds->SetFiltered(true);
}

// --- the filter dialog

GridFilterDialog::GridFilterDialog(DataGrid* grid, bool canClear, QWidget* parent) : QDialog(parent), grid_(grid) {
    setWindowTitle(QStringLiteral("增加过滤条件"));
    auto* form = new QFormLayout(this);
    field_ = new QComboBox(this);
    field_->setObjectName(QStringLiteral("cbField"));
    const QStringList names = grid->visibleFieldNames();
    // An entry shows the caption and carries the field name as its data; tryAccept() finds the
    // field by that name.
    for (const QString& name : names)
        if (grid->dataSet() && grid->dataSet()->FindField(name)) field_->addItem(grid->captionOf(name), name);
    // Starts at the grid's current column; if that one is not in the list, findData() gives -1 and
    // qMax picks the first entry.
    if (const int cur = grid->currentIndex().column(); cur >= 0 && grid->dataModel())
        if (Field* f = grid->dataModel()->fieldAt(cur)) field_->setCurrentIndex(qMax(0, field_->findData(f->FieldName())));
    op_ = new QComboBox(this);
    op_->setObjectName(QStringLiteral("cbOperator"));
    op_->addItems(operatorNames());
    value_ = new QLineEdit(this);
    value_->setObjectName(QStringLiteral("edValue"));
    form->addRow(QStringLiteral("列："), field_);
    form->addRow(QStringLiteral("条件："), op_);
    form->addRow(QStringLiteral("值："), value_);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* clear = new QPushButton(QStringLiteral("清除过滤条件"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);
    clear->setVisible(canClear);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(clear);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, &GridFilterDialog::tryAccept);
    // Accepts without building a condition, so the caller has to ask clearRequested() before
    // condition().
    connect(clear, &QPushButton::clicked, this, [this] {
        clear_ = true;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Operators 8 and 9 test for empty and not empty and take no value.
    connect(op_, &QComboBox::currentIndexChanged, this, [this](int op) { value_->setEnabled(op < 8); });
}

// The position in this list is the operator number that conditionText() and the constructor's test
// go by, so the order must change in all of them together.
QStringList GridFilterDialog::operatorNames() {
    return {QStringLiteral("等于"),   QStringLiteral("不等于"), QStringLiteral("大于"),
            QStringLiteral("大于等于"), QStringLiteral("小于"),   QStringLiteral("小于等于"),
            QStringLiteral("包含"),   QStringLiteral("开头是"), QStringLiteral("为空"),
            QStringLiteral("不为空")};
}

QString GridFilterDialog::conditionText(const Field& field, int op, const QString& value, QString* problem) {
    const QString name = field.FieldName();
    const bool text = !isNumericType(field.DataType());
    // Doubles the quotes inside a value so that they do not end the literal: A'B becomes 'A''B'.
    auto quoted = [](const QString& v) {
        return QStringLiteral("'") + QString(v).replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("'");
    };
    // A text field counts as empty when it is null or holds an empty string; other types are
    // tested for null alone.
    if (op == 8)
        return text ? QStringLiteral("%1 is null or %1 = ''").arg(name) : QStringLiteral("%1 is null").arg(name);
    if (op == 9)
        return text ? QStringLiteral("%1 is not null and %1 <> ''").arg(name) : QStringLiteral("%1 is not null").arg(name);
    if (op == 6) return QStringLiteral("%1 like %2").arg(name, quoted(QStringLiteral("%") + value + QStringLiteral("%")));
    if (op == 7) return QStringLiteral("%1 like %2").arg(name, quoted(value + QStringLiteral("%")));
    static const char* const kSigns[] = {"=", "<>", ">", ">=", "<", "<="};
    // Operators 0 to 5 index kSigns; 6 to 9 have returned above, and any other number, such as -1
    // for no selection, gives no condition.
    if (op < 0 || op > 5) return QString();
    QString literal;
    if (text) {
        literal = quoted(value);
    } else {
        bool ok = false;
        const double d = value.trimmed().toDouble(&ok);
        if (!ok) {
            if (problem) *problem = QStringLiteral("请输入数字。");
            return QString();
        }
        // Seventeen significant digits are enough to read back the same double.
        literal = QString::number(d, 'g', 17);
    }
    return QStringLiteral("%1 %2 %3").arg(name, QString::fromLatin1(kSigns[op]), literal);
}

// Closes the dialog only with a finished condition; otherwise it warns and stays open, so the
// input can be corrected.
void GridFilterDialog::tryAccept() {
    ClientDataSet* ds = grid_->dataSet();
    Field* f = ds ? ds->FindField(field_->currentData().toString()) : nullptr;
    if (!f) {
        ShowWarning(QStringLiteral("请选择一列。"));
        return;
    }
    QString problem;
    condition_ = conditionText(*f, op_->currentIndex(), value_->text(), &problem);
    if (condition_.isEmpty()) {
        ShowWarning(problem);
        value_->setFocus();
        return;
    }
    accept();
}

} // namespace tarvik
