/*
 * Shows the rows of a dataset passed in by the caller: the current row's picture and read-only
 * fields above, the grid below. The constructor only builds the controls; setRows must follow to
 * bind them, and RowsOpened after the rows are read again, to renew the count. Moving to another
 * row while the window is visible, or double-clicking a row, looks up its picture through the
 * function given to setRows. Losing activation closes the window unless the zoom dialog took it,
 * and closing reports through closed() how the window had been opened.
 */
#include "pricing/dztcjg.h"

#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "pricing/carpicture.h"
#include "pricing/zoom.h"

#include <QCloseEvent>
#include <QScopeGuard>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The selling price as the grid shows it: two decimals.
class PriceEdit : public DBEdit {
  public:
    using DBEdit::DBEdit;

  protected:
    void setFieldText(const QString& value) override {
        // The field is read again as a number, so 128000.5 appears as 128000.50. A null or missing
        // field falls back to the text passed in, which keeps an empty price from showing as 0.00.
        const Field* f = link().field();
        DBEdit::setFieldText(f && !f->IsNull() ? QString::number(f->AsFloat(), 'f', 2) : value);
    }
};

} // namespace

Tdztcjgf::Tdztcjgf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dztcjgf"));
    setWindowTitle(QStringLiteral("汽车信息"));
    resize(RestoredWidth, RestoredHeight);
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splitter, 1);

    auto* top = new QWidget(splitter);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    ShockwaveFlash1 = new PictureView(top);
    ShockwaveFlash1->setObjectName(QStringLiteral("ShockwaveFlash1"));
    topLayout->addWidget(ShockwaveFlash1, 1);

    auto* side = new QVBoxLayout;
    topLayout->addLayout(side);
    auto* fields = new QGridLayout;
    side->addLayout(fields);
    const struct {
        DBEdit** edit;
        const char* field;
        const char* label;
    } shown[] = {{&cx_edt, "cx", "车系"},   {&wlh_edt, "wlh", "物料号"},     {&fl_edt, "fl", "分类"},
                 {&xh_edt, "xh", "型号"},   {&ys_edt, "ys", "颜色"},         {&cpms_edt, "cpms", "产品名称"},
                 {&abs_edt, "ABS", "ABS"},  {&ns_edt, "ns", "内饰"},         {&xsj_edt, "xsj", "销售价"}};
    int row = 0;
    // The object name is the field name plus "_edt". setRows cuts those four characters off again
    // to find the field, so both places must change together.
    for (const auto& f : shown) {
        *f.edit = QLatin1String(f.field) == QLatin1String("xsj") ? new PriceEdit(top) : new DBEdit(top);
        (*f.edit)->setObjectName(QLatin1String(f.field) + QStringLiteral("_edt"));
        (*f.edit)->setReadOnly(true);
        (*f.edit)->setMinimumWidth(240);
        fields->addWidget(new QLabel(QString::fromUtf8(f.label), top), row, 0);
        fields->addWidget(*f.edit, row, 1);
        ++row;
    }
    // After nine fields row is 9, which puts the button under the last edit.
    zoom_btn = new QToolButton(top);
    zoom_btn->setObjectName(QStringLiteral("zoom_btn"));
    zoom_btn->setText(QStringLiteral("放大"));
    zoom_btn->setToolTip(QStringLiteral("在新窗口显示放大的图片"));
    fields->addWidget(zoom_btn, row, 1, Qt::AlignLeft);
    side->addStretch();
    connect(zoom_btn, &QToolButton::clicked, this, Guarded([this](bool) { zoomClick(); }));

    auto* bottom = new QWidget(splitter);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    Label_count = new QLabel(bottom);
    Label_count->setObjectName(QStringLiteral("Label_count"));
    bottomLayout->addWidget(Label_count);
    DBGrid1 = new DataGrid(bottom);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    bottomLayout->addWidget(DBGrid1, 1);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    connect(DBGrid1, &DataGrid::rowDoubleClicked, this, Guarded([this](int) { RowPicture(); }));
}

// cds_jg must not be null, since it is used at once, and it must outlive this window's use of it:
// only the pointer is kept.
void Tdztcjgf::setRows(ClientDataSet* cds_jg, std::function<QString(const QString&)> picturePath) {
    rows_ = cds_jg;
    picturePath_ = std::move(picturePath);
    const std::pair<const char*, const char*> labels[] = {
        {"cx", "车型"}, {"wlh", "物料号"},  {"fl", "分类"},     {"xh", "型号"}, {"ys", "颜色"},  {"cpms", "产品名称"},
        {"xsj", "销售价"}, {"pzlx", "配置类型"}, {"ABS", "ABS"}, {"ns", "内饰"}, {"memo", "备注"}, {"id", "id"}};
    for (const auto& [field, label] : labels) rows_->DeclareField(QLatin1String(field)).SetDisplayLabel(QString::fromUtf8(label));
    rows_->DeclareField(QStringLiteral("xsj")).SetDisplayDecoder([](const QVariant& v) {
        return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2);
    });
    DBGrid1->setDataSet(rows_);
    // Material numbers, models and product names are shown whole.
    const QHash<QString, int> widths{{QStringLiteral("wlh"), 170}, {QStringLiteral("xh"), 170}, {QStringLiteral("cpms"), 240}};
    // id gets no column but stays declared, as RowPicture reads it. Fields absent from widths get
    // 0 from QHash::value.
    QVector<GridColumn> columns;
    for (const auto& [field, label] : labels)
        if (QLatin1String(field) != QLatin1String("id"))
            columns.append(GridColumn(QLatin1String(field), QString(), widths.value(QLatin1String(field))));
    DBGrid1->setColumns(columns);
    for (DBEdit* e : {cx_edt, wlh_edt, fl_edt, xh_edt, ys_edt, cpms_edt, abs_edt, ns_edt, xsj_edt})
        e->setDataField(rows_, e->objectName().chopped(4));
    // Scrolling while the window is hidden, as when rows are opened before it is shown, loads no
    // picture.
    rows_->AfterScroll.connect(this, [this](ClientDataSet&) {
        if (isVisible()) RunGuarded([this] { RowPicture(); });
    });
}

void Tdztcjgf::RowsOpened() {
    Label_count->setText(QStringLiteral("物料号数 %1 条").arg(rows_ && rows_->Active() ? rows_->RecordCount() : 0));
}

void Tdztcjgf::ShowPicture(const QString& file) { ShockwaveFlash1->Show(file); }

void Tdztcjgf::RowPicture() {
    // picturePath_ is empty until setRows has run, and calling an empty std::function would throw.
    if (!rows_ || !rows_->Active() || rows_->IsEmpty() || !picturePath_) return;
    ShowPicture(picturePath_(rows_->FieldByName(QStringLiteral("id")).AsString().trimmed()));
}

void Tdztcjgf::zoomClick() {
    Tzoom zoom(this);
    zoom.ShockwaveFlash1->Show(ShockwaveFlash1->shownFile());
    // The enlarged picture takes the focus from this window without closing it.
    zooming_ = true;
    // The flag is cleared on an exception too; otherwise the window would no longer close on
    // losing activation.
    const auto done = qScopeGuard([this] { zooming_ = false; });
    ExecModal(zoom);
}

void Tdztcjgf::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // This event comes on gaining activation as well as on losing it, hence the isActiveWindow
    // test.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() && !zooming_) close();
}

void Tdztcjgf::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    if (!event->isAccepted()) return;
    setWindowState(Qt::WindowNoState);
    resize(RestoredWidth, RestoredHeight);
    // The flag is copied and cleared before the signal, so a slot that opens the window again can
    // set it without having it wiped here.
    const bool fromTree = OpenedFromTree;
    OpenedFromTree = false;
    emit closed(fromTree);
}

} // namespace tarvik
