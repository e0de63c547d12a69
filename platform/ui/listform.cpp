#include "platform/ui/listform.h"

#include "platform/data/clientdataset.h"
#include "platform/ui/countline.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>
#include <utility>

namespace tarvik {

namespace {

ListForm::ListHook& exportHook() {
    static ListForm::ListHook h;
    return h;
}
ListForm::ListHook& printHook() {
    static ListForm::ListHook h;
    return h;
}

QVariant keyValues(ClientDataSet& ds, const QStringList& fields) {
    if (fields.size() == 1) return ds.FieldByName(fields.first()).Value();
    QVariantList values;
    for (const QString& f : fields)
        values << ds.FieldByName(f).Value();
    return values;
}

// The current row's key values, or none when the dataset lacks a key field.
QVariant currentKey(const ClientDataSet& ds, const QStringList& fields) {
    QVariantList values;
    for (const QString& f : fields) {
        const Field* field = ds.FindField(f);
        if (!field) return {};
        values << field->Value();
    }
    return fields.size() == 1 ? values.first() : QVariant(values);
}

QVariantList paramValues(const ClientDataSet& ds) {
    QVariantList values;
    for (const Param& p : ds.Params())
        values << p.name << p.value;
    return values;
}

} // namespace

ListForm::ListForm(const ListFormSpec& decl, QWidget* parent) : WorkForm(parent), spec_(decl) {
    setObjectName(decl.formName);
    setWindowTitle(decl.caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    toolBar_ = new QToolBar(this);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    layout->addWidget(toolBar_);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("query_panel"));
    panelLayout_ = new QGridLayout(panel_);
    panelLayout_->setContentsMargins(4, 2, 4, 2);
    panel_->hide(); // shown with its first filter
    layout->addWidget(panel_);
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    if (decl.dataSet) grid_->setDataSet(decl.dataSet);
    layout->addWidget(grid_, 1);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("count_label"));
    count_->hide();
    layout->addWidget(count_);
    // The count line follows the rows: a row added, removed or filtered away, or a search that finds
    // nothing, shows at once.
    if (decl.dataSet)
        CountLine::follow(count_, decl.dataSet, [this](int rows) { return countText ? countText(rows) : QString(); });
    keepRowOnReload();
}

// An action that reloads the list (its statement closed and opened again, as after a confirmation or
// a handover) leaves the operator on the row he was on, found by the key fields: the next action on
// the list acts on the same record, not on the first row.
void ListForm::keepRowOnReload() {
    ClientDataSet* ds = spec_.dataSet;
    const QStringList keys = spec_.keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (!ds || keys.isEmpty()) return;
    followed_ = ds;
    beforeClose_ = ds->BeforeClose.connect(this, [this, keys](ClientDataSet& d) {
        reload_ = {};
        if (d.IsEmpty() || d.RecNo() <= 0) return;
        reload_ = {d.CommandText(), paramValues(d), currentKey(d, keys)};
    });
    afterOpen_ = ds->AfterOpen.connect(this, [this](ClientDataSet& d) {
        const Reload was = std::exchange(reload_, Reload{});
        if (!was.key.isValid() || d.IsEmpty()) return;
        if (was.statement != d.CommandText() || was.params != paramValues(d)) return;
        d.Locate(spec_.keyFields, was.key);
    });
}

// A form destroyed without having been closed gives back its datasets in WorkForm's destructor (see
// releaseWhenClosed), when it is no longer a list form: what follows the list's dataset on the list's
// behalf (the kept row, the count line) stops here.
ListForm::~ListForm() {
    if (followed_) {
        followed_->BeforeClose.disconnect(beforeClose_);
        followed_->AfterOpen.disconnect(afterOpen_);
    }
    delete CountLine::of(count_);
}

void ListForm::placeFilter(const QString& label, QWidget* control) {
    const int perRow = qMax(1, spec_.filtersPerRow);
    const int row = filters_ / perRow, column = (filters_ % perRow) * 2;
    auto* caption = new QLabel(label, panel_);
    caption->setBuddy(control);
    control->setParent(panel_);
    panelLayout_->addWidget(caption, row, column, Qt::AlignRight);
    panelLayout_->addWidget(control, row, column + 1);
    ++filters_;
    panel_->show();
}

FormAction* ListForm::addAction(const ActionSpec& decl, std::function<void()> body) {
    auto* action = new FormAction(decl, std::move(body), this);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    toolBar_->addAction(action);
    WorkForm::addAction(action); // shortcuts work anywhere in the form
    return action;
}

FormAction* ListForm::addSearchAction(const QString& caption) {
    return addAction({.caption = caption, .shortcut = QStringLiteral("F5")}, [this] { search(); });
}

FormAction* ListForm::addExportAction(const QString& caption) {
    return addAction({.caption = caption, .needsRow = spec_.dataSet}, [this] { exportList(); });
}

FormAction* ListForm::addPrintAction(const QString& caption) {
    return addAction({.caption = caption, .needsRow = spec_.dataSet}, [this] { printList(); });
}

FormAction* ListForm::addCloseAction(const QString& caption) {
    return addAction({.caption = caption}, [this] {
        if (QMdiSubWindow* w = subWindow())
            w->close();
        else
            close();
    });
}

bool ListForm::search() {
    ClientDataSet* ds = spec_.dataSet;
    if (!ds) return false;
    return RunGuarded([&] {
        const QStringList keys = spec_.keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QVariant current;
        if (!keys.isEmpty() && ds->Active() && !ds->IsEmpty()) current = keyValues(*ds, keys);
        const QueryBuilder q = buildQuery();
        {
            BusyScope busy(grid_);
            q.applyTo(*ds);
            ds->Open();
        }
        if (current.isValid() && !ds->Locate(spec_.keyFields, current)) ds->First();
        if (!layoutRead_ && !spec_.layoutKey.isEmpty()) {
            grid_->loadLayout(spec_.layoutKey);
            layoutRead_ = true;
        }
        const QString text = countText ? countText(ds->RecordCount()) : QString();
        count_->setText(text);
        count_->setVisible(!text.isEmpty());
        if (CountLine* line = CountLine::of(count_)) line->setHiddenWhenEmpty(bool(countText));
        afterSearch();
    });
}

bool ListForm::refresh() {
    return search();
}

void ListForm::SetExportHook(ListHook hook) {
    exportHook() = std::move(hook);
}

void ListForm::SetPrintHook(ListHook hook) {
    printHook() = std::move(hook);
}

void ListForm::exportList() {
    if (exportHook())
        exportHook()(*this);
    else
        ShowInfo(QStringLiteral("导出功能尚未安装。"));
}

void ListForm::printList() {
    if (printHook())
        printHook()(*this);
    else
        ShowInfo(QStringLiteral("打印功能尚未安装。"));
}

} // namespace tarvik
