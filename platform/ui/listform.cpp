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

struct ListForm::State {
    ListFormSetup setup;
    // The row current when the dataset closed, found again when the same statement opens it.
    struct Reload {
        QString statement;
        QVariantList params;
        QVariant key;
    } reload;
    QToolBar* toolBar = nullptr;
    QWidget* panel = nullptr;
    QGridLayout* panelLayout = nullptr;
    DataGrid* grid = nullptr;
    QLabel* count = nullptr;
    int filters = 0;
    bool layoutRead = false;
    // The dataset the list follows (its row kept over a reload) and the ids of those handlers.
    QPointer<ClientDataSet> followed;
    int beforeClose = -1, afterOpen = -1;
};

ListForm::ListForm(const ListFormSetup& decl, QWidget* parent)
    : WorkForm(parent), d_(std::make_unique<State>(State{.setup = decl})) {
    setObjectName(decl.formName);
    setWindowTitle(decl.caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    d_->toolBar = new QToolBar(this);
    d_->toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    layout->addWidget(d_->toolBar);
    d_->panel = new QWidget(this);
    d_->panel->setObjectName(QStringLiteral("query_panel"));
    d_->panelLayout = new QGridLayout(d_->panel);
    d_->panelLayout->setContentsMargins(4, 2, 4, 2);
    d_->panel->hide(); // shown with its first filter
    layout->addWidget(d_->panel);
    d_->grid = new DataGrid(this);
    d_->grid->setObjectName(QStringLiteral("grid"));
    if (decl.dataSet) d_->grid->setDataSet(decl.dataSet);
    layout->addWidget(d_->grid, 1);
    d_->count = new QLabel(this);
    d_->count->setObjectName(QStringLiteral("count_label"));
    d_->count->hide();
    layout->addWidget(d_->count);
    // The count line follows the rows: a row added, removed or filtered away, or a search that finds
    // nothing, shows at once.
    if (decl.dataSet)
        CountLine::follow(d_->count, decl.dataSet, [this](int rows) { return countText ? countText(rows) : QString(); });
    keepRowOnReload();
}

ClientDataSet* ListForm::dataSet() const {
    return d_->setup.dataSet;
}

DataGrid* ListForm::grid() const {
    return d_->grid;
}

QToolBar* ListForm::toolBar() const {
    return d_->toolBar;
}

QWidget* ListForm::queryPanel() const {
    return d_->panel;
}

QLabel* ListForm::countLabel() const {
    return d_->count;
}

const ListFormSetup& ListForm::decl() const {
    return d_->setup;
}

// An action that reloads the list (its statement closed and opened again, as after a confirmation or
// a handover) leaves the operator on the row he was on, found by the key fields: the next action on
// the list acts on the same record, not on the first row.
void ListForm::keepRowOnReload() {
    ClientDataSet* ds = d_->setup.dataSet;
    const QStringList keys = d_->setup.keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (!ds || keys.isEmpty()) return;
    d_->followed = ds;
    d_->beforeClose = ds->BeforeClose.connect(this, [this, keys](ClientDataSet& d) {
        d_->reload = {};
        if (d.IsEmpty() || d.RecNo() <= 0) return;
        d_->reload = {d.CommandText(), paramValues(d), currentKey(d, keys)};
    });
    d_->afterOpen = ds->AfterOpen.connect(this, [this](ClientDataSet& d) {
        const State::Reload was = std::exchange(d_->reload, State::Reload{});
        if (!was.key.isValid() || d.IsEmpty()) return;
        if (was.statement != d.CommandText() || was.params != paramValues(d)) return;
        d.Locate(d_->setup.keyFields, was.key);
    });
}

// A form destroyed without having been closed gives back its datasets in WorkForm's destructor (see
// releaseWhenClosed), when it is no longer a list form: what follows the list's dataset on the list's
// behalf (the kept row, the count line) stops here.
ListForm::~ListForm() {
    if (d_->followed) {
        d_->followed->BeforeClose.disconnect(d_->beforeClose);
        d_->followed->AfterOpen.disconnect(d_->afterOpen);
    }
    delete CountLine::of(d_->count);
}

void ListForm::placeFilter(const QString& label, QWidget* control) {
    const int perRow = qMax(1, d_->setup.filtersPerRow);
    const int row = d_->filters / perRow, column = (d_->filters % perRow) * 2;
    auto* caption = new QLabel(label, d_->panel);
    caption->setBuddy(control);
    control->setParent(d_->panel);
    d_->panelLayout->addWidget(caption, row, column, Qt::AlignRight);
    d_->panelLayout->addWidget(control, row, column + 1);
    ++d_->filters;
    d_->panel->show();
}

FormAction* ListForm::addAction(const ActionSpec& decl, std::function<void()> body) {
    auto* action = new FormAction(decl, std::move(body), this);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    d_->toolBar->addAction(action);
    WorkForm::addAction(action); // shortcuts work anywhere in the form
    return action;
}

FormAction* ListForm::addSearchAction(const QString& caption) {
    return addAction({.caption = caption, .shortcut = QStringLiteral("F5")}, [this] { search(); });
}

FormAction* ListForm::addExportAction(const QString& caption) {
    return addAction({.caption = caption, .needsRow = d_->setup.dataSet}, [this] { exportList(); });
}

FormAction* ListForm::addPrintAction(const QString& caption) {
    return addAction({.caption = caption, .needsRow = d_->setup.dataSet}, [this] { printList(); });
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
    ClientDataSet* ds = d_->setup.dataSet;
    if (!ds) return false;
    return RunGuarded([&] {
        const QStringList keys = d_->setup.keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QVariant current;
        if (!keys.isEmpty() && ds->Active() && !ds->IsEmpty()) current = keyValues(*ds, keys);
        const QueryBuilder q = buildQuery();
        {
            BusyScope busy(d_->grid);
            q.applyTo(*ds);
            ds->Open();
        }
        if (current.isValid() && !ds->Locate(d_->setup.keyFields, current)) ds->First();
        if (!d_->layoutRead && !d_->setup.layoutKey.isEmpty()) {
            d_->grid->loadLayout(d_->setup.layoutKey);
            d_->layoutRead = true;
        }
        const QString text = countText ? countText(ds->RecordCount()) : QString();
        d_->count->setText(text);
        d_->count->setVisible(!text.isEmpty());
        if (CountLine* line = CountLine::of(d_->count)) line->setHiddenWhenEmpty(bool(countText));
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
