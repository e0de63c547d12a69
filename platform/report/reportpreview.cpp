/*
 * Shows a laid-out report one page at a time as an image in a scrolling label. The constructor
 * takes one snapshot of the rows into data_ and lays out page one, and a zero timer then has
 * FinishPreparing replace prepared_ with the whole report. Navigation ends in GotoPage, which
 * clamps the index, stores page_ and calls updatePage to draw from prepared_, page_ and zoom_.
 * Search, print, export and the jump to the last page call FinishPreparing first, because before
 * that PageCount covers only what is laid out so far. A changed page setup writes to the report's
 * template and lays out data_ again.
 */
#include "platform/report/reportpreview.h"

#include "platform/data/logcategories.h"
#include "platform/report/printerlibrary.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvik::report {

namespace {

// Pixels per inch at zoom 1.0: an A4 page of 210 mm comes out at 210 / 25.4 * 96, about 794 pixels
// wide.
constexpr double kScreenDpi = 96.0;

// The parent owns the button and the layout only places it; the object name lets it be found with
// findChild.
QToolButton* toolButton(QWidget* parent, QLayout* layout, const QString& text, const QString& name) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setObjectName(name);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(b);
    return b;
}

} // namespace

// The order matters: updatePage writes to the page box, the label and the page view, so they must
// exist before the first layout is shown. The page and zoom boxes are connected last, so that
// filling them here cannot call GotoPage or SetZoom while prepared_ is still null.
ReportPreview::ReportPreview(Report& report, QWidget* parent)
    : QWidget(parent, Qt::Window), report_(&report), pageBorder_(report.PreviewPageBorder) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(report.Template().title.isEmpty() ? QStringLiteral("报表预览") : report.Template().title);
    resize(900, 700);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    connect(toolButton(this, bar, QStringLiteral("首页"), "FirstButton"), &QToolButton::clicked, this,
            &ReportPreview::FirstPage);
    connect(toolButton(this, bar, QStringLiteral("上页"), "PriorButton"), &QToolButton::clicked, this,
            &ReportPreview::PriorPage);
    pageBox_ = new QSpinBox(this);
    pageBox_->setObjectName("PageBox");
    pageBox_->setMinimum(1);
    bar->addWidget(pageBox_);
    pageCountLabel_ = new QLabel(this);
    pageCountLabel_->setObjectName("PageCountLabel");
    // Room for a five-digit count, so the buttons to the right do not move when "/ …" gives way to
    // the number.
    pageCountLabel_->setMinimumWidth(
        pageCountLabel_->fontMetrics().horizontalAdvance(QStringLiteral("/ 99999 页")));
    bar->addWidget(pageCountLabel_);
    connect(toolButton(this, bar, QStringLiteral("下页"), "NextButton"), &QToolButton::clicked, this,
            &ReportPreview::NextPage);
    connect(toolButton(this, bar, QStringLiteral("末页"), "LastButton"), &QToolButton::clicked, this,
            &ReportPreview::LastPage);
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName("ZoomBox");
    // The item data goes to SetZoom as it is: positive values are factors, the two negative ones
    // select a fit to the window.
    const QList<QPair<QString, double>> zooms = {{"50%", 0.5},
                                                 {"75%", 0.75},
                                                 {"100%", 1.0},
                                                 {"150%", 1.5},
                                                 {"200%", 2.0},
                                                 {QStringLiteral("页宽"), PageWidth},
                                                 {QStringLiteral("整页"), WholePage}};
    for (const auto& z : zooms)
        zoomBox_->addItem(z.first, z.second);
    // Entry 2 is 100%, which matches the initial zoom_ of 1.0.
    zoomBox_->setCurrentIndex(2);
    bar->addWidget(zoomBox_);
    findEdit_ = new QLineEdit(this);
    findEdit_->setObjectName("FindEdit");
    findEdit_->setPlaceholderText(QStringLiteral("查找内容"));
    findEdit_->setMaximumWidth(140);
    bar->addWidget(findEdit_);
    connect(toolButton(this, bar, QStringLiteral("查找"), "FindButton"), &QToolButton::clicked, this,
            &ReportPreview::Find);
    connect(findEdit_, &QLineEdit::returnPressed, this, &ReportPreview::Find);
    connect(toolButton(this, bar, QStringLiteral("页面设置"), "PageSetupButton"), &QToolButton::clicked, this,
            &ReportPreview::PageSetup);
    connect(toolButton(this, bar, QStringLiteral("打印"), "PrintButton"), &QToolButton::clicked, this,
            qOverload<>(&ReportPreview::PrintReport));
    // ExportToPdf is overloaded; qOverload<> picks the one without arguments, which asks for the
    // file name.
    connect(toolButton(this, bar, QStringLiteral("导出PDF"), "ExportButton"), &QToolButton::clicked, this,
            qOverload<>(&ReportPreview::ExportToPdf));
    connect(toolButton(this, bar, QStringLiteral("关闭"), "CloseButton"), &QToolButton::clicked, this,
            &QWidget::close);
    bar->addStretch();

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("PageArea");
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    pageView_ = new QLabel;
    pageView_->setObjectName("PageView");
    scroll_->setWidget(pageView_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);

    // Taken once and kept: each later Prepare gets this same object, so the full layout agrees
    // with the first page already on screen.
    data_ = report.TakeData();
    prepared_ = report.Prepare(*data_, 1);
    updatePage();
    // Runs on the next turn of the event loop, so the window can appear first. With this as
    // context the call is dropped if the window is destroyed before then.
    if (!prepared_->complete) QTimer::singleShot(0, this, &ReportPreview::FinishPreparing);

    // The box counts from 1, page_ from 0.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int v) { GotoPage(v - 1); });
    connect(zoomBox_, &QComboBox::currentIndexChanged, this,
            [this](int i) { SetZoom(zoomBox_->itemData(i).toDouble()); });
}

ReportPreview::~ReportPreview() = default;

// While prepared_ is incomplete this is the number of pages laid out so far, not the total.
int ReportPreview::PageCount() const {
    return prepared_ ? prepared_->pageCount() : 0;
}

// Lays the report out again from the start without a page limit and swaps the result in; page_
// stays as it is. Once the layout is complete a call returns at once, so callers need not check
// and the timer does no harm when it comes late. If the report object is gone, the partial layout
// stays.
void ReportPreview::FinishPreparing() {
    if (prepared_->complete || !report_) return;
    prepared_ = report_->Prepare(*data_);
    updatePage();
}

void ReportPreview::FirstPage() {
    GotoPage(0);
}
void ReportPreview::PriorPage() {
    GotoPage(page_ - 1);
}
// With only page one laid out, index 1 is past the end, which makes GotoPage finish the layout
// before it clamps.
void ReportPreview::NextPage() {
    GotoPage(page_ + 1);
}
void ReportPreview::LastPage() {
    // Must come first, or PageCount would give the end of the partial layout.
    FinishPreparing();
    GotoPage(PageCount() - 1);
}

// Accepts an index outside the range: with three pages, 7 becomes 2 and -1 becomes 0.
void ReportPreview::GotoPage(int index) {
    if (index >= PageCount()) FinishPreparing();
    // The inner max keeps the upper bound at 0 for a report without pages; std::clamp is undefined
    // when the upper bound is below the lower.
    index = std::clamp(index, 0, std::max(0, PageCount() - 1));
    page_ = index;
    updatePage();
}

// A factor missing from the list, such as 1.25, is applied as well; the box then keeps its entry.
void ReportPreview::SetZoom(double zoom) {
    zoom_ = zoom;
    int i = zoomBox_->findData(zoom);
    if (i >= 0 && i != zoomBox_->currentIndex()) {
        // Otherwise the index change would call SetZoom again and draw the page twice.
        QSignalBlocker block(zoomBox_);
        zoomBox_->setCurrentIndex(i);
    }
    updatePage();
}

// Turns the fit modes into a real factor. With a viewport 814 pixels wide and a 210 mm page, page
// width gives (814 - 20) / 793.7, about 1.0; whole page takes the smaller of the width and height
// factors. The floor of 0.1 keeps the result positive in a tiny window.
double ReportPreview::effectiveZoom() const {
    if (zoom_ > 0 || !prepared_) return zoom_;
    const double pxPerMm = kScreenDpi / 25.4;
    QSize area = scroll_->viewport()->size() - QSize(20, 20);
    double byWidth = area.width() / (prepared_->pageWidth() * pxPerMm);
    if (zoom_ == PageWidth) return std::max(0.1, byWidth);
    double byHeight = area.height() / (prepared_->pageHeight() * pxPerMm);
    return std::max(0.1, std::min(byWidth, byHeight));
}

// Brings the page box, the count and the picture in line with the current state. Needs prepared_
// to be set and page_ to be valid for it.
void ReportPreview::updatePage() {
    {
        // Both calls below can emit valueChanged, which would lead through GotoPage back into this
        // function.
        QSignalBlocker block(pageBox_);
        pageBox_->setMaximum(std::max(1, PageCount()));
        pageBox_->setValue(page_ + 1);
    }
    pageCountLabel_->setText(prepared_->complete ? QStringLiteral("/ %1 页").arg(PageCount())
                                                 : QStringLiteral("/ …"));
    if (PageCount() == 0) {
        pageView_->clear();
        return;
    }
    // Rendered in device pixels: zoom 1.5 on a display with ratio 2 gives 96 * 1.5 * 2 = 288 dpi.
    double dpi = kScreenDpi * effectiveZoom() * devicePixelRatioF();
    QImage img = prepared_->renderPage(page_, dpi);
    if (pageBorder_) {
        QPainter p(&img);
        p.setPen(QPen(Qt::black, 2));
        // Moved in by one pixel so the two-pixel pen stays inside the image. Drawn before the
        // device pixel ratio is set, while painter coordinates still equal image pixels.
        p.drawRect(img.rect().adjusted(1, 1, -1, -1));
    }
    // Without this a display with ratio 2 would show the page at twice its size.
    img.setDevicePixelRatio(devicePixelRatioF());
    pageView_->setPixmap(QPixmap::fromImage(img));
    pageView_->adjustSize();
}

void ReportPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the fit modes, which are negative, depend on the window size.
    if (zoom_ < 0) updatePage();
}

// Starts behind the current page and ends with it: from page index 3 of 5 the order is 4, 0, 1, 2,
// 3. With no pages the loop does not run, so the modulo never divides by zero. An empty text
// answers false without a message; rich text objects are not searched.
bool ReportPreview::FindText(const QString& text) {
    if (text.isEmpty()) return false;
    FinishPreparing();
    const int n = PageCount();
    for (int step = 1; step <= n; ++step) {
        int index = (page_ + step) % n;
        for (const PageItem& item : prepared_->pages[index].items)
            if (item.object->kind != ObjectKind::RichText && item.text.contains(text, Qt::CaseInsensitive)) {
                GotoPage(index);
                return true;
            }
    }
    ShowInfo(QStringLiteral("没有找到\"%1\"。").arg(text));
    return false;
}

void ReportPreview::Find() {
    FindText(findEdit_->text().trimmed());
}

void ReportPreview::PageSetup() {
    if (!report_) return;
    // A copy, so cancelling leaves the template untouched. The namespace is needed because the
    // method PageSetup hides the type of the same name here.
    const report::PageSetup page = report_->Template().page;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("PageSetupDialog"));
    dialog.setWindowTitle(QStringLiteral("页面设置"));
    auto* form = new QFormLayout(&dialog);
    auto mm = [&dialog](const char* name, double value, double max) {
        auto* box = new QDoubleSpinBox(&dialog);
        box->setObjectName(QString::fromLatin1(name));
        // Set before the value, since the default maximum of 99.99 would cut a width of 210.
        box->setRange(0, max);
        box->setDecimals(1);
        box->setSuffix(QStringLiteral(" mm"));
        box->setValue(value);
        return box;
    };
    auto* paper = new QComboBox(&dialog);
    paper->setObjectName("Paper");
    // The last entry has no size, which marks it as the custom one.
    const QList<QPair<QString, QSizeF>> papers = {{"A4", {210, 297}},
                                                  {"A5", {148, 210}},
                                                  {"B5", {182, 257}},
                                                  {"A3", {297, 420}},
                                                  {QStringLiteral("自定义"), {}}};
    for (const auto& p : papers)
        paper->addItem(p.first, p.second);
    auto* width = mm("PaperWidth", page.width, 2000);
    auto* height = mm("PaperHeight", page.height, 2000);
    // Custom unless one of the listed sizes matches the page.
    paper->setCurrentIndex(papers.size() - 1);
    for (int i = 0; i < papers.size() - 1; ++i)
        if (papers[i].second == QSizeF(page.width, page.height)) paper->setCurrentIndex(i);
    connect(paper, &QComboBox::currentIndexChanged, &dialog, [=](int i) {
        QSizeF size = paper->itemData(i).toSizeF();
        // Custom leaves the typed width and height alone.
        if (size.isEmpty()) return;
        width->setValue(size.width());
        height->setValue(size.height());
    });
    auto* orientation = new QComboBox(&dialog);
    orientation->setObjectName("Orientation");
    orientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    orientation->setCurrentIndex(page.landscape ? 1 : 0);
    auto* left = mm("MarginLeft", page.left, 200);
    auto* top = mm("MarginTop", page.top, 200);
    auto* right = mm("MarginRight", page.right, 200);
    auto* bottom = mm("MarginBottom", page.bottom, 200);
    form->addRow(QStringLiteral("纸张"), paper);
    form->addRow(QStringLiteral("宽"), width);
    form->addRow(QStringLiteral("高"), height);
    form->addRow(QStringLiteral("方向"), orientation);
    form->addRow(QStringLiteral("左边距"), left);
    form->addRow(QStringLiteral("上边距"), top);
    form->addRow(QStringLiteral("右边距"), right);
    form->addRow(QStringLiteral("下边距"), bottom);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (ExecModal(dialog) != QDialog::Accepted) return;
    // Starts from the old setup so that anything the dialog does not edit is kept.
    report::PageSetup changed = page;
    changed.width = width->value();
    changed.height = height->value();
    changed.landscape = orientation->currentIndex() == 1;
    changed.left = left->value();
    changed.top = top->value();
    changed.right = right->value();
    changed.bottom = bottom->value();
    // Checked before the template is touched. Margins that use up the page are refused as well: on
    // a page 210 wide, 105 + 105 leaves nothing to print on.
    if (changed.width <= 0 || changed.height <= 0 || changed.left + changed.right >= changed.pageWidth() ||
        changed.top + changed.bottom >= changed.pageHeight()) {
        ShowWarning(QStringLiteral("纸张大小或边距不正确。"));
        return;
    }
    if (changed == page) return;
    report_->Template().page = changed;
    prepared_ = report_->Prepare(*data_);
    // The old index may not exist in the new layout.
    page_ = 0;
    updatePage();
}

// Lays out the remaining pages first, since their count is the upper limit offered for the page
// range.
void ReportPreview::PrintReport() {
    FinishPreparing();
    PrintRequest request;
    request.documentName = prepared_->tmpl->title;
    request.minPage = 1;
    // Keeps the range from 1 to 1 when there are no pages, so the maximum is not below the
    // minimum.
    request.maxPage = std::max(1, PageCount());
    QString error;
    const std::unique_ptr<ChosenPrinter> printer = ChoosePrinter(this, request, ExecModal, &error);
    // No printer and no error text ends quietly; only a text is shown.
    if (!printer) {
        if (!error.isEmpty()) ShowError(error);
        return;
    }
    try {
        prepared_->print(*printer, printer->fromPage(), printer->toPage());
    } catch (const Error& e) {
        // Caught here because Qt does not support exceptions that leave a slot; other exception
        // types are not handled.
        LogCaught();
        ShowError(e.message());
    }
}

void ReportPreview::ExportToPdf() {
    QString title = prepared_->tmpl->title.isEmpty() ? QStringLiteral("报表") : prepared_->tmpl->title;
    QString file = SaveFileDialog(QStringLiteral("PDF文件（*.pdf）|*.pdf"), title + QStringLiteral(".pdf"),
                                  QStringLiteral("pdf"), QStringLiteral("导出PDF"));
    // An empty name from the file dialog means nothing is written.
    if (!file.isEmpty()) ExportToPdf(file);
}

void ReportPreview::ExportToPdf(const QString& fileName) {
    // Without this an export started early would hold only the first page.
    FinishPreparing();
    try {
        prepared_->exportToPdf(fileName);
    } catch (const Error& e) {
        LogCaught();
        ShowError(e.message());
    }
}

} // namespace tarvik::report
