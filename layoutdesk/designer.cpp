/*
 * Runs the dialog that edits a private copy of a report template, and builds sample data to
 * preview it. The canvas works on the same copy: its selection decides which property page shows,
 * and showSelection loads that page from the template. Each edit in the panel runs the matching
 * apply method, which writes the page back, marks the dialog modified if something changed and
 * repaints. The updating_ flag keeps loading from being taken for editing. The copy reaches the
 * file only through Save, which done offers when changes are pending.
 */
#include "layoutdesk/designer.h"

#include "platform/report/reportexpr.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvik::layoutdesk {

using namespace report;

namespace {

// The caption is UTF-8 for the menu; the prefix is the stem from which uniqueName forms a new
// band's name.
struct BandChoice {
    BandType type;
    const char* caption;
    const char* prefix;
};
// The order here is the order of the menu. A type left out cannot be added from the menu, and
// AddBand would name it with the plain stem Band.
const BandChoice kBandChoices[] = {
    {BandType::ReportTitle, "报表标题", "ReportTitle"},
    {BandType::PageHeader, "页眉", "PageHeader"},
    {BandType::Header, "表头", "Header"},
    {BandType::MasterData, "主数据", "MasterData"},
    {BandType::DetailData, "明细数据", "DetailData"},
    {BandType::GroupHeader, "分组头", "GroupHeader"},
    {BandType::GroupFooter, "分组尾", "GroupFooter"},
    {BandType::Footer, "表尾", "Footer"},
    {BandType::ReportSummary, "报表合计", "ReportSummary"},
    {BandType::PageFooter, "页脚", "PageFooter"},
};

struct ObjectChoice {
    ObjectKind kind;
    const char* caption;
    const char* prefix;
};
// Each entry becomes a tool button, in this order, and gives AddObject its name stem.
const ObjectChoice kObjectChoices[] = {
    {ObjectKind::Memo, "文本", "Memo"},           {ObjectKind::Line, "线条", "Line"},
    {ObjectKind::Picture, "图片", "Picture"},     {ObjectKind::Barcode, "条码", "Barcode"},
    {ObjectKind::CheckBox, "复选框", "CheckBox"}, {ObjectKind::RichText, "富文本", "RichText"},
};

// Suggestions only, since the box is editable; the blank one means no format. MakeSampleData
// treats a format beginning with 0 or # as a sign of a number.
const QStringList kFormats = {"", "0", "0.00", "#,##0.00", "yyyy-MM-dd", "yyyy年M月d日"};

struct AlignChoice {
    const char* caption;
    Qt::Alignment align;
};
// The position in this table is also the index in the align_ box, so showSelection and applyObject
// can translate by index. Horizontal and vertical flags are compared together.
const AlignChoice kAligns[] = {
    {"左", Qt::AlignLeft | Qt::AlignVCenter},      {"居中", Qt::AlignHCenter | Qt::AlignVCenter},
    {"右", Qt::AlignRight | Qt::AlignVCenter},     {"左上", Qt::AlignLeft | Qt::AlignTop},
    {"两端", Qt::AlignJustify | Qt::AlignVCenter},
};

// Negative values are allowed because a line may run left or upward and an object may lie outside
// the margins. Callers whose value must be positive narrow the range afterwards. One decimal is
// enough for the canvas's half millimetre steps.
QDoubleSpinBox* lengthBox(QWidget* parent, double max = 1000) {
    auto* b = new QDoubleSpinBox(parent);
    b->setRange(-max, max);
    b->setDecimals(1);
    b->setSingleStep(0.5);
    b->setSuffix(QStringLiteral(" mm"));
    return b;
}

QToolButton* toolButton(QWidget* parent, QLayout* layout, const QString& caption) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(b);
    return b;
}

} // namespace

// The order matters: the canvas must exist before showSelection asks it for the selection, and
// buildPanel must have made the editors before fillLinks and showSelection fill them.
TemplateDesigner::TemplateDesigner(const ReportTemplate& tmpl, const QString& fileName, QWidget* parent)
    : QDialog(parent), tmpl_(tmpl), fileName_(fileName) {
    setObjectName(QStringLiteral("TemplateDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(QFileInfo(fileName).fileName()));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1200, 760);

    auto* bar = new QHBoxLayout;
    connect(toolButton(this, bar, QStringLiteral("保存")), &QToolButton::clicked, this, [this] { Save(); });
    connect(toolButton(this, bar, QStringLiteral("预览")), &QToolButton::clicked, this,
            [this] { Preview(); });
    auto* addBand = toolButton(this, bar, QStringLiteral("添加区域"));
    addBand->setPopupMode(QToolButton::InstantPopup);
    auto* bandMenu = new QMenu(addBand);
    for (const auto& c : kBandChoices) {
        // Copied into a local so that each menu action captures its own type by value.
        BandType type = c.type;
        bandMenu->addAction(QString::fromUtf8(c.caption), this, [this, type] { AddBand(type); });
    }
    addBand->setMenu(bandMenu);
    for (const auto& c : kObjectChoices) {
        ObjectKind kind = c.kind;
        connect(toolButton(this, bar, QString::fromUtf8(c.caption)), &QToolButton::clicked, this,
                [this, kind] { AddObject(kind); });
    }
    connect(toolButton(this, bar, QStringLiteral("删除")), &QToolButton::clicked, this,
            &TemplateDesigner::DeleteSelected);
    connect(toolButton(this, bar, QStringLiteral("关闭")), &QToolButton::clicked, this, &QDialog::reject);
    auto* zoom = new QComboBox(this);
    zoom->setObjectName("DesignZoom");
    for (int percent : {50, 75, 100, 150, 200})
        zoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // Picks 100%, which matches the canvas's initial zoom. It happens before the signal is
    // connected, so no zoom is applied here.
    zoom->setCurrentIndex(2);
    bar->addWidget(zoom);
    bar->addStretch();

    canvas_ = new DesignCanvas(tmpl_, this);
    auto* scroll = new QScrollArea(this);
    // The scroll area is not told to resize its widget, so the canvas keeps the size it was given.
    // That is why edits to page or band sizes call resize with the new sizeHint.
    scroll->setWidget(canvas_);
    scroll->setBackgroundRole(QPalette::Dark);

    auto* panel = new QWidget(this);
    buildPanel(panel);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(scroll);
    splitter->addWidget(panel);
    splitter->setStretchFactor(0, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    connect(zoom, &QComboBox::currentIndexChanged, this,
            [this, zoom](int i) { canvas_->setZoom(zoom->itemData(i).toDouble()); });
    // A finished drag sends both signals: the first reloads the panel with the new geometry, the
    // second marks the template as modified.
    connect(canvas_, &DesignCanvas::selectionChanged, this, &TemplateDesigner::showSelection);
    connect(canvas_, &DesignCanvas::changed, this, &TemplateDesigner::markModified);
    // Nothing is selected yet, so the signals raised while the link boxes fill change no band, and
    // the report page comes up first.
    fillLinks();
    showSelection();
}

TemplateDesigner::~TemplateDesigner() = default;

// Pages are added in the order report, object, band, and showSelection picks them by the indexes
// 0, 1 and 2. The signals are connected last, when all the editors that the apply methods read
// exist.
void TemplateDesigner::buildPanel(QWidget* panel) {
    panel->setMinimumWidth(330);
    pages_ = new QStackedWidget(panel);
    auto* rep = new QWidget(pages_);
    auto* rf = new QFormLayout(rep);
    reportTitle_ = new QLineEdit(rep);
    reportTitle_->setObjectName("ReportTitle");
    reportFont_ = new QFontComboBox(rep);
    reportFont_->setObjectName("ReportFont");
    paperWidth_ = lengthBox(rep);
    paperHeight_ = lengthBox(rep);
    paperWidth_->setObjectName("PaperWidth");
    paperHeight_->setObjectName("PaperHeight");
    orientation_ = new QComboBox(rep);
    orientation_->setObjectName("Orientation");
    orientation_->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    marginLeft_ = lengthBox(rep);
    marginTop_ = lengthBox(rep);
    marginRight_ = lengthBox(rep);
    marginBottom_ = lengthBox(rep);
    marginLeft_->setObjectName("MarginLeft");
    rf->addRow(new QLabel(QStringLiteral("报表（未选择区域或对象时）"), rep));
    rf->addRow(QStringLiteral("标题"), reportTitle_);
    rf->addRow(QStringLiteral("字体"), reportFont_);
    rf->addRow(QStringLiteral("纸宽"), paperWidth_);
    rf->addRow(QStringLiteral("纸高"), paperHeight_);
    rf->addRow(QStringLiteral("方向"), orientation_);
    rf->addRow(QStringLiteral("左边距"), marginLeft_);
    rf->addRow(QStringLiteral("上边距"), marginTop_);
    rf->addRow(QStringLiteral("右边距"), marginRight_);
    rf->addRow(QStringLiteral("下边距"), marginBottom_);
    pages_->addWidget(rep);

    auto* obj = new QWidget(pages_);
    auto* of = new QFormLayout(obj);
    objName_ = new QLineEdit(obj);
    objName_->setObjectName("ObjectName");
    objX_ = lengthBox(obj);
    objY_ = lengthBox(obj);
    objW_ = lengthBox(obj);
    objH_ = lengthBox(obj);
    objX_->setObjectName("ObjectX");
    objY_->setObjectName("ObjectY");
    objW_->setObjectName("ObjectWidth");
    objH_->setObjectName("ObjectHeight");
    objText_ = new QPlainTextEdit(obj);
    objText_->setObjectName("ObjectText");
    objText_->setMaximumHeight(80);
    objFont_ = new QFontComboBox(obj);
    objFont_->setObjectName("ObjectFont");
    objSize_ = new QDoubleSpinBox(obj);
    objSize_->setObjectName("ObjectFontSize");
    objSize_->setRange(4, 72);
    objSize_->setDecimals(1);
    auto* styles = new QHBoxLayout;
    objBold_ = new QCheckBox(QStringLiteral("粗体"), obj);
    objItalic_ = new QCheckBox(QStringLiteral("斜体"), obj);
    objUnderline_ = new QCheckBox(QStringLiteral("下划线"), obj);
    objWrap_ = new QCheckBox(QStringLiteral("换行"), obj);
    for (auto* c : {objBold_, objItalic_, objUnderline_, objWrap_})
        styles->addWidget(c);
    auto* frames = new QHBoxLayout;
    frameL_ = new QCheckBox(QStringLiteral("左"), obj);
    frameT_ = new QCheckBox(QStringLiteral("上"), obj);
    frameR_ = new QCheckBox(QStringLiteral("右"), obj);
    frameB_ = new QCheckBox(QStringLiteral("下"), obj);
    for (auto* c : {frameL_, frameT_, frameR_, frameB_})
        frames->addWidget(c);
    frameWidth_ = lengthBox(obj, 5);
    frameWidth_->setObjectName("FrameWidth");
    // Replaces the symmetric range from lengthBox, since a frame line needs a positive width; two
    // decimals are needed to show the lower limit.
    frameWidth_->setRange(0.05, 5);
    frameWidth_->setDecimals(2);
    frameWidth_->setSingleStep(0.1);
    diagonal_ = new QComboBox(obj);
    diagonal_->setObjectName("Diagonal");
    // The item order has to follow the values of Diagonal, because the index is cast to and from
    // that enum.
    diagonal_->addItems({QStringLiteral("无"), QStringLiteral("左上到右下"), QStringLiteral("左下到右上")});
    align_ = new QComboBox(obj);
    align_->setObjectName("Align");
    for (const auto& a : kAligns)
        align_->addItem(QString::fromUtf8(a.caption));
    format_ = new QComboBox(obj);
    format_->setObjectName("Format");
    format_->setEditable(true);
    format_->addItems(kFormats);
    angle_ = new QDoubleSpinBox(obj);
    angle_->setObjectName("Angle");
    angle_->setRange(-360, 360);
    angle_->setSuffix(QStringLiteral(" 度"));
    of->addRow(QStringLiteral("名称"), objName_);
    of->addRow(QStringLiteral("左"), objX_);
    of->addRow(QStringLiteral("上"), objY_);
    of->addRow(QStringLiteral("宽"), objW_);
    of->addRow(QStringLiteral("高"), objH_);
    of->addRow(QStringLiteral("表达式"), objText_);
    of->addRow(QStringLiteral("字体"), objFont_);
    of->addRow(QStringLiteral("字号"), objSize_);
    of->addRow(QString(), styles);
    of->addRow(QStringLiteral("边框"), frames);
    of->addRow(QStringLiteral("线宽"), frameWidth_);
    of->addRow(QStringLiteral("斜线"), diagonal_);
    of->addRow(QStringLiteral("对齐"), align_);
    of->addRow(QStringLiteral("格式"), format_);
    of->addRow(QStringLiteral("角度"), angle_);
    pages_->addWidget(obj);

    auto* band = new QWidget(pages_);
    auto* bf = new QFormLayout(band);
    bandName_ = new QLineEdit(band);
    bandName_->setObjectName("BandName");
    bandHeight_ = lengthBox(band);
    bandHeight_->setObjectName("BandHeight");
    // The same lower limit of 1 mm that the canvas keeps when a band's edge is dragged.
    bandHeight_->setRange(1, 1000);
    bandLink_ = new QComboBox(band);
    bandLink_->setObjectName("BandLink");
    bandLink_->setEditable(true);
    bandMaster_ = new QLineEdit(band);
    bandMasterFields_ = new QLineEdit(band);
    bandDetailFields_ = new QLineEdit(band);
    bandCondition_ = new QLineEdit(band);
    bandCondition_->setObjectName("BandCondition");
    bandRepeat_ = new QCheckBox(QStringLiteral("每页重复"), band);
    bandVisible_ = new QCheckBox(QStringLiteral("显示"), band);
    bf->addRow(QStringLiteral("名称"), bandName_);
    bf->addRow(QStringLiteral("高度"), bandHeight_);
    bf->addRow(QStringLiteral("数据链接"), bandLink_);
    bf->addRow(QStringLiteral("主区域"), bandMaster_);
    bf->addRow(QStringLiteral("主字段"), bandMasterFields_);
    bf->addRow(QStringLiteral("明细字段"), bandDetailFields_);
    bf->addRow(QStringLiteral("分组条件"), bandCondition_);
    bf->addRow(QString(), bandRepeat_);
    bf->addRow(QString(), bandVisible_);
    pages_->addWidget(band);

    auto* chooser = new QGroupBox(QStringLiteral("数据字段"), panel);
    auto* cl = new QVBoxLayout(chooser);
    links_ = new QComboBox(chooser);
    links_->setObjectName("LinkChooser");
    fields_ = new QListWidget(chooser);
    fields_->setObjectName("FieldList");
    auto* insert = new QPushButton(QStringLiteral("插入字段"), chooser);
    cl->addWidget(links_);
    cl->addWidget(fields_, 1);
    cl->addWidget(insert);

    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(pages_);
    layout->addWidget(chooser, 1);

    // Every change writes at once, so the canvas follows while a value is typed or stepped. The
    // whole page is written each time, not only the editor that changed.
    for (auto* box : {objX_, objY_, objW_, objH_, objSize_, frameWidth_, angle_})
        connect(box, &QDoubleSpinBox::valueChanged, this, &TemplateDesigner::applyObject);
    for (auto* check : {objBold_, objItalic_, objUnderline_, objWrap_, frameL_, frameT_, frameR_, frameB_})
        connect(check, &QCheckBox::toggled, this, &TemplateDesigner::applyObject);
    for (auto* combo : {diagonal_, align_})
        connect(combo, &QComboBox::currentIndexChanged, this, &TemplateDesigner::applyObject);
    connect(format_, &QComboBox::currentTextChanged, this, &TemplateDesigner::applyObject);
    connect(objFont_, &QFontComboBox::currentFontChanged, this, &TemplateDesigner::applyObject);
    connect(objText_, &QPlainTextEdit::textChanged, this, &TemplateDesigner::applyObject);
    // The name waits for the end of editing; otherwise each half-typed name would be tried, and
    // taken if it were free.
    connect(objName_, &QLineEdit::editingFinished, this, &TemplateDesigner::applyObject);
    connect(bandHeight_, &QDoubleSpinBox::valueChanged, this, &TemplateDesigner::applyBand);
    connect(reportTitle_, &QLineEdit::textChanged, this, &TemplateDesigner::applyReport);
    connect(reportFont_, &QFontComboBox::currentFontChanged, this, &TemplateDesigner::applyReport);
    connect(orientation_, &QComboBox::currentIndexChanged, this, &TemplateDesigner::applyReport);
    for (auto* box : {paperWidth_, paperHeight_, marginLeft_, marginTop_, marginRight_, marginBottom_})
        connect(box, &QDoubleSpinBox::valueChanged, this, &TemplateDesigner::applyReport);
    // These texts also wait for Enter or the loss of focus, so a half-typed band or field name
    // does not reach the template by itself.
    for (auto* edit : {bandName_, bandMaster_, bandMasterFields_, bandDetailFields_, bandCondition_})
        connect(edit, &QLineEdit::editingFinished, this, &TemplateDesigner::applyBand);
    connect(bandLink_, &QComboBox::currentTextChanged, this, &TemplateDesigner::applyBand);
    for (auto* check : {bandRepeat_, bandVisible_})
        connect(check, &QCheckBox::toggled, this, &TemplateDesigner::applyBand);
    connect(links_, &QComboBox::currentIndexChanged, this, &TemplateDesigner::fillFields);
    connect(insert, &QPushButton::clicked, this, &TemplateDesigner::InsertField);
    connect(fields_, &QListWidget::itemDoubleClicked, this, &TemplateDesigner::InsertField);
}

// The bounds are checked because the canvas stores plain indexes, which may be -1. The pointer
// leads into the template's list and holds only until objects or bands are added or removed.
ReportObject* TemplateDesigner::currentObject() {
    int b = canvas_->selectedBand(), o = canvas_->selectedObject();
    if (b < 0 || b >= tmpl_.bands.size() || o < 0 || o >= tmpl_.bands[b].objects.size()) return nullptr;
    return &tmpl_.bands[b].objects[o];
}

// Also gives the band when one of its objects is selected; callers that mean the band itself must
// ask currentObject as well.
Band* TemplateDesigner::currentBand() {
    int b = canvas_->selectedBand();
    return b >= 0 && b < tmpl_.bands.size() ? &tmpl_.bands[b] : nullptr;
}

// Without updating_, the first setter would fire an apply method, which would write the remaining
// editors, still showing the previous selection, into the newly selected item. The object is
// tested before the band because an object selection includes its band.
void TemplateDesigner::showSelection() {
    updating_ = true;
    if (ReportObject* o = currentObject()) {
        pages_->setCurrentIndex(1);
        objName_->setText(o->name);
        objX_->setValue(o->x);
        objY_->setValue(o->y);
        objW_->setValue(o->width);
        objH_->setValue(o->height);
        // Setting equal text again would throw away the cursor position and the undo steps, for
        // example when the page reloads after a drag.
        if (objText_->toPlainText() != o->text) objText_->setPlainText(o->text);
        // An object with no family of its own shows the report font that it inherits.
        objFont_->setCurrentFont(QFont(o->font.family.isEmpty() ? tmpl_.fontFamily : o->font.family));
        objSize_->setValue(o->font.size);
        objBold_->setChecked(o->font.bold);
        objItalic_->setChecked(o->font.italic);
        objUnderline_->setChecked(o->font.underline);
        objWrap_->setChecked(o->wrap);
        frameL_->setChecked(o->frame & FrameLeft);
        frameT_->setChecked(o->frame & FrameTop);
        frameR_->setChecked(o->frame & FrameRight);
        frameB_->setChecked(o->frame & FrameBottom);
        frameWidth_->setValue(o->frameWidth);
        diagonal_->setCurrentIndex(int(o->diagonal));
        // An alignment that is not in the table shows as the first entry.
        int a = 0;
        for (int i = 0; i < int(std::size(kAligns)); ++i)
            if (kAligns[i].align == o->align) a = i;
        align_->setCurrentIndex(a);
        format_->setCurrentText(o->format);
        angle_->setValue(o->angle);
    } else if (Band* b = currentBand()) {
        pages_->setCurrentIndex(2);
        bandName_->setText(b->name);
        bandHeight_->setValue(b->height);
        bandLink_->setCurrentText(b->dataLink);
        bandMaster_->setText(b->master);
        bandMasterFields_->setText(b->masterFields);
        bandDetailFields_->setText(b->detailFields);
        bandCondition_->setText(b->condition);
        bandRepeat_->setChecked(b->repeat);
        bandVisible_->setChecked(b->visible);
    } else {
        pages_->setCurrentIndex(0);
        reportTitle_->setText(tmpl_.title);
        reportFont_->setCurrentFont(QFont(tmpl_.fontFamily));
        paperWidth_->setValue(tmpl_.page.width);
        paperHeight_->setValue(tmpl_.page.height);
        orientation_->setCurrentIndex(tmpl_.page.landscape ? 1 : 0);
        marginLeft_->setValue(tmpl_.page.left);
        marginTop_->setValue(tmpl_.page.top);
        marginRight_->setValue(tmpl_.page.right);
        marginBottom_->setValue(tmpl_.page.bottom);
    }
    updating_ = false;
}

// Any selected band blocks this, including the band of a selected object, since the report page is
// then not the one in view.
void TemplateDesigner::applyReport() {
    if (updating_ || currentBand()) return;
    const ReportTemplate before = tmpl_;
    tmpl_.title = reportTitle_->text();
    tmpl_.fontFamily = reportFont_->currentFont().family();
    // The box can pass through zero or below while a value is typed; the last positive size is
    // kept until then.
    if (paperWidth_->value() > 0) tmpl_.page.width = paperWidth_->value();
    if (paperHeight_->value() > 0) tmpl_.page.height = paperHeight_->value();
    tmpl_.page.landscape = orientation_->currentIndex() == 1;
    tmpl_.page.left = marginLeft_->value();
    tmpl_.page.top = marginTop_->value();
    tmpl_.page.right = marginRight_->value();
    tmpl_.page.bottom = marginBottom_->value();
    // Comparing with the copy keeps the star out of the title when a signal brought no real
    // change. The canvas is resized because the paper may have become wider or narrower.
    if (!(tmpl_ == before)) {
        markModified();
        canvas_->resize(canvas_->sizeHint());
    }
    canvas_->update();
}

// Reads all the editors of the object page, so a single changed box rewrites the whole object with
// what the page shows.
void TemplateDesigner::applyObject() {
    ReportObject* o = currentObject();
    if (updating_ || !o) return;
    ReportObject before = *o;
    QString name = objName_->text().trimmed();
    // Objects and bands share one set of names. A blank or taken name is passed over without a
    // message, and the object keeps its old one.
    if (!name.isEmpty() && name != o->name && !tmpl_.findObject(name) && !tmpl_.findBand(name))
        o->name = name;
    o->x = objX_->value();
    o->y = objY_->value();
    o->width = objW_->value();
    o->height = objH_->value();
    o->text = objText_->toPlainText();
    QString family = objFont_->currentFont().family();
    // The template's own font stays unnamed, so that changing the report font changes it too.
    if (family != (o->font.family.isEmpty() ? tmpl_.fontFamily : o->font.family))
        o->font.family = family == tmpl_.fontFamily ? QString() : family;
    o->font.size = objSize_->value();
    o->font.bold = objBold_->isChecked();
    o->font.italic = objItalic_->isChecked();
    o->font.underline = objUnderline_->isChecked();
    o->wrap = objWrap_->isChecked();
    o->frame = (frameL_->isChecked() ? FrameLeft : 0) | (frameT_->isChecked() ? FrameTop : 0) |
               (frameR_->isChecked() ? FrameRight : 0) | (frameB_->isChecked() ? FrameBottom : 0);
    o->frameWidth = frameWidth_->value();
    o->diagonal = Diagonal(diagonal_->currentIndex());
    // A box with no current item reports -1, which is raised to the first entry.
    o->align = kAligns[std::max(0, align_->currentIndex())].align;
    o->format = format_->currentText().trimmed();
    o->angle = angle_->value();
    if (!(*o == before)) markModified();
    canvas_->update();
}

// Leaves when an object is selected: currentBand would return its band, but the band page would
// not hold that band's values.
void TemplateDesigner::applyBand() {
    Band* b = currentBand();
    if (updating_ || !b || currentObject()) return;
    Band before = *b;
    QString name = bandName_->text().trimmed();
    if (!name.isEmpty() && name != b->name && !tmpl_.findObject(name) && !tmpl_.findBand(name))
        b->name = name;
    b->height = bandHeight_->value();
    b->dataLink = bandLink_->currentText().trimmed();
    b->master = bandMaster_->text().trimmed();
    b->masterFields = bandMasterFields_->text().trimmed();
    b->detailFields = bandDetailFields_->text().trimmed();
    b->condition = bandCondition_->text().trimmed();
    b->repeat = bandRepeat_->isChecked();
    b->visible = bandVisible_->isChecked();
    // The band's height shifts all the bands below it and the total height, so the canvas needs
    // its new size.
    if (!(*b == before)) {
        markModified();
        canvas_->resize(canvas_->sizeHint());
    }
    canvas_->update();
}

// Safe to repeat, as the star is added only if the title does not end with one; Save takes off
// that single character.
void TemplateDesigner::markModified() {
    modified_ = true;
    if (!windowTitle().endsWith(u'*')) setWindowTitle(windowTitle() + u'*');
}

// The links of the template's dictionary and those its texts and bands name.
void TemplateDesigner::fillLinks() {
    // Does not set updating_, yet clearing bandLink_ fires applyBand, so it has to run while no
    // band is selected, as it does in the constructor.
    QStringList names;
    for (const auto& d : tmpl_.dataLinks)
        names << d.alias;
    for (const auto& b : tmpl_.bands) {
        if (!b.dataLink.isEmpty() && !names.contains(b.dataLink, Qt::CaseInsensitive)) names << b.dataLink;
        for (const auto& o : b.objects)
            for (const auto& ref : TemplateText::fieldReferences(o.text)) {
                // The part before the first dot is the link: Master.Name adds Master, unless the
                // dictionary or an earlier band has it in some spelling of case.
                QString link = ref.section(u'.', 0, 0);
                if (!names.contains(link, Qt::CaseInsensitive)) names << link;
            }
    }
    QString current = links_->currentText();
    links_->clear();
    links_->addItems(names);
    bandLink_->clear();
    // The blank first entry stands for a band without data.
    bandLink_->addItems(QStringList{QString()} + names);
    if (names.contains(current)) links_->setCurrentText(current);
    // Called directly as well, because with no links at all the box raises no index change and the
    // field list would go unfilled.
    fillFields();
}

// Lists the dictionary's fields of the chosen link first, with their labels, then those that only
// the objects' texts mention. The seen list, in lower case, keeps the second group from repeating
// the first.
void TemplateDesigner::fillFields() {
    fields_->clear();
    QString link = links_->currentText();
    QStringList seen;
    for (const auto& d : tmpl_.dataLinks)
        if (d.alias.compare(link, Qt::CaseInsensitive) == 0)
            for (const auto& f : d.fields) {
                auto* item = new QListWidgetItem(
                    f.label.isEmpty() ? f.name : QStringLiteral("%1  %2").arg(f.name, f.label));
                // The visible text may include the label, so the bare name is kept apart for
                // InsertField.
                item->setData(Qt::UserRole, f.name);
                fields_->addItem(item);
                seen << f.name.toLower();
            }
    for (const auto& b : tmpl_.bands)
        for (const auto& o : b.objects)
            for (const auto& ref : TemplateText::fieldReferences(o.text)) {
                if (ref.section(u'.', 0, 0).compare(link, Qt::CaseInsensitive) != 0) continue;
                // Takes everything after the first dot, so a field name that contains dots itself
                // stays whole.
                QString field = ref.section(u'.', 1);
                if (seen.contains(field.toLower())) continue;
                seen << field.toLower();
                auto* item = new QListWidgetItem(field);
                item->setData(Qt::UserRole, field);
                fields_->addItem(item);
            }
    // A current row lets the insert button work without a click in the list first.
    if (fields_->count()) fields_->setCurrentRow(0);
}

// Needs a selected object and a current field, otherwise it does nothing. Link Master and field
// Name give [Master.Name], put in at the text cursor.
void TemplateDesigner::InsertField() {
    ReportObject* o = currentObject();
    QListWidgetItem* item = fields_->currentItem();
    if (!o || !item) return;
    QString ref = QStringLiteral("[%1.%2]").arg(links_->currentText(), item->data(Qt::UserRole).toString());
    objText_->insertPlainText(ref); // applies through textChanged
}

// The new band goes right below the selected one, or to the end when nothing is selected. With
// band 1 selected, the new one gets index 2.
void TemplateDesigner::AddBand(BandType type) {
    Band b;
    b.type = type;
    const char* prefix = "Band";
    for (const auto& c : kBandChoices)
        if (c.type == type) prefix = c.prefix;
    b.name = tmpl_.uniqueName(QString::fromLatin1(prefix));
    // Only the two data bands start out with a link, the one currently shown in the field chooser.
    if ((type == BandType::MasterData || type == BandType::DetailData) && links_->count())
        b.dataLink = links_->currentText();
    int at = canvas_->selectedBand() >= 0 ? canvas_->selectedBand() + 1 : tmpl_.bands.size();
    tmpl_.bands.insert(at, b);
    canvas_->resize(canvas_->sizeHint());
    // Selecting comes after the insertion, because it makes showSelection read the band at this
    // index.
    canvas_->select(at, -1);
    markModified();
}

// An object belongs to a band, so one must be selected; selecting one of the band's objects is
// enough.
void TemplateDesigner::AddObject(ObjectKind kind) {
    Band* b = currentBand();
    if (!b) {
        ShowInfo(QStringLiteral("请先选择一个区域。"));
        return;
    }
    ReportObject o;
    o.kind = kind;
    const char* prefix = "Object";
    for (const auto& c : kObjectChoices)
        if (c.kind == kind) prefix = c.prefix;
    o.name = tmpl_.uniqueName(QString::fromLatin1(prefix));
    // Keeps a new object inside its band: 5 mm in a tall band, 3 mm in one that is 3 mm high.
    o.height = std::min(5.0, b->height);
    // Height 0 makes the new line horizontal.
    if (kind == ObjectKind::Line) o.height = 0;
    if (kind == ObjectKind::Barcode) {
        o.width = 40;
        o.height = std::min(12.0, b->height);
    }
    // Uses the height already limited by the band, so the box starts out square.
    if (kind == ObjectKind::CheckBox) o.width = o.height;
    if (kind == ObjectKind::Picture) {
        QString file =
            OpenFileDialog(QStringLiteral("图片文件（*.png;*.jpg;*.bmp）|*.png;*.jpg;*.jpeg;*.bmp"),
                           QStringLiteral("选择图片"));
        QFile f(file);
        // The file's bytes go into the object itself, not its path. After a cancelled dialog or a
        // failed open the image stays empty, and the picture object is still added.
        if (!file.isEmpty() && f.open(QIODevice::ReadOnly)) o.image = f.readAll();
        o.height = std::min(20.0, b->height);
        o.width = 20;
    }
    b->objects.append(o);
    canvas_->select(canvas_->selectedBand(), b->objects.size() - 1);
    markModified();
}

// An object goes without a question, whereas a band is confirmed first because its objects go with
// it.
void TemplateDesigner::DeleteSelected() {
    int b = canvas_->selectedBand(), o = canvas_->selectedObject();
    if (b < 0) return;
    if (o >= 0) {
        tmpl_.bands[b].objects.removeAt(o);
        // Falls back to the band, so that the selection no longer points at the removed index and
        // the panel shows the band page.
        canvas_->select(b, -1);
    } else {
        if (!AskYesNo(QStringLiteral("删除区域\"%1\"和其中的所有对象吗？").arg(tmpl_.bands[b].name))) return;
        tmpl_.bands.removeAt(b);
        canvas_->resize(canvas_->sizeHint());
        // With nothing selected the panel returns to the report page.
        canvas_->select(-1, -1);
    }
    markModified();
    canvas_->update();
}

// Takes the first match in band order, ignoring case; an unknown name leaves the selection alone.
void TemplateDesigner::SelectObject(const QString& name) {
    for (int b = 0; b < tmpl_.bands.size(); ++b)
        for (int o = 0; o < tmpl_.bands[b].objects.size(); ++o)
            if (tmpl_.bands[b].objects[o].name.compare(name, Qt::CaseInsensitive) == 0) {
                canvas_->select(b, o);
                return;
            }
}

// Works from the edited copy, so unsaved changes show. The report is handed plain pointers to the
// sample datasets, which is why both are kept as members after this method returns.
QWidget* TemplateDesigner::Preview() {
    // Replacing the report first drops the old one before the datasets it pointed to are replaced.
    previewReport_ = std::make_unique<Report>();
    previewReport_->SetTemplate(tmpl_);
    sampleData_ = MakeSampleData(tmpl_);
    for (const auto& ds : sampleData_)
        previewReport_->SetDataSet(ds->objectName(), ds.get());
    return previewReport_->ShowReport(this);
}

// A failed save shows the message and returns false with modified_ still set, so done keeps the
// dialog open.
bool TemplateDesigner::Save() {
    try {
        tmpl_.save(fileName_);
    } catch (const Error& e) {
        ShowError(e.message());
        return false;
    }
    modified_ = false;
    if (windowTitle().endsWith(u'*')) setWindowTitle(windowTitle().chopped(1));
    return true;
}

// The close button and the window's own closing both reach this through reject, so the question
// cannot be bypassed. Cancel, or yes followed by a failed save, returns without closing; no drops
// the changes.
void TemplateDesigner::done(int result) {
    if (modified_) {
        MsgButton answer = MessageBox(QStringLiteral("报表已修改，是否保存？"), QStringLiteral("请问"),
                                      MsgIcon::Question, {mbYes, mbNo, mbCancel}, mbYes);
        if (answer == mbCancel || (answer == mbYes && !Save())) return;
    }
    QDialog::done(result);
}

std::vector<std::unique_ptr<ClientDataSet>> MakeSampleData(const ReportTemplate& tmpl, int rows) {
    // link -> fields (in order of appearance) and which of them are numbers
    QStringList links;
    QHash<QString, QStringList> fields;
    QSet<QString> numeric;
    // Links are folded to lower case, so spellings that differ only in case share one dataset. A
    // field keeps its first spelling and is added once.
    auto add = [&](const QString& link, const QString& field) {
        QString l = link.toLower();
        if (!links.contains(l)) links << l;
        if (!fields[l].contains(field, Qt::CaseInsensitive)) fields[l] << field;
    };
    // Finds the field inside an aggregate call: SUM(Detail."Amount") captures Detail and Amount
    // and marks detail.amount as a number. The quote is optional.
    static const QRegularExpression numericUse(
        QStringLiteral("(SUM|AVG|MIN|MAX|DX)\\s*\\(\\s*([A-Za-z_][A-Za-z0-9_]*)\\.\"?([A-Za-z0-9_]+)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const auto& d : tmpl.dataLinks) {
        // Entered even when the dictionary lists no fields, so that the link still gets a dataset.
        if (!links.contains(d.alias.toLower())) links << d.alias.toLower();
        for (const auto& f : d.fields)
            add(d.alias, f.name);
    }
    for (const auto& b : tmpl.bands) {
        if (!b.dataLink.isEmpty() && !links.contains(b.dataLink.toLower())) links << b.dataLink.toLower();
        // Key fields of a detail band get the same sample values on both sides, so rows match.
        if (b.type == BandType::DetailData && !b.dataLink.isEmpty()) {
            const Band* master = tmpl.findBand(b.master);
            for (const auto& f : b.detailFields.split(u';', Qt::SkipEmptyParts))
                add(b.dataLink, f.trimmed());
            if (master && !master->dataLink.isEmpty())
                for (const auto& f : b.masterFields.split(u';', Qt::SkipEmptyParts))
                    add(master->dataLink, f.trimmed());
        }
        for (const auto& o : b.objects) {
            // The formats 0.00 and #,##0.00 mark the fields of the text as numbers; yyyy-MM-dd and
            // a blank format do not.
            bool numberFormat = o.format.startsWith(u'0') || o.format.startsWith(u'#');
            for (const auto& ref : TemplateText::fieldReferences(o.text)) {
                add(ref.section(u'.', 0, 0), ref.section(u'.', 1));
                if (numberFormat) numeric << ref.toLower();
            }
            auto it = numericUse.globalMatch(o.text);
            while (it.hasNext()) {
                auto m = it.next();
                numeric << (m.captured(2) + u'.' + m.captured(3)).toLower();
            }
        }
    }
    // Datasets are built only after all bands have been read, since a later object may be the one
    // that shows a field to be a number.
    std::vector<std::unique_ptr<ClientDataSet>> out;
    for (const auto& link : links) {
        auto ds = std::make_unique<ClientDataSet>(link);
        // Preview registers the dataset under this name, the link in lower case.
        ds->setObjectName(link);
        const QStringList& names = fields[link];
        for (const auto& f : names)
            ds->AddFieldDef(
                f, numeric.contains(link + u'.' + f.toLower()) ? FieldType::Bcd : FieldType::String, 100);
        // A link that is known but has no fields still gets one column, so its rows have something
        // to hold.
        if (names.isEmpty()) ds->AddFieldDef(QStringLiteral("id"), FieldType::Integer);
        ds->CreateDataSet();
        for (int r = 1; r <= rows; ++r) {
            ds->Append();
            for (int i = 0; i < ds->FieldCount(); ++i) {
                Field& f = ds->Fields(i);
                // Row 2 holds 201 in a number field and Name2 in a text field called Name, so the
                // rows can be told apart in the preview.
                if (isNumericType(f.DataType()))
                    f.SetAsFloat(r * 100.5);
                else
                    f.SetAsString(QStringLiteral("%1%2").arg(f.FieldName()).arg(r));
            }
            ds->Post();
        }
        // Appending leaves the cursor on the last row; this puts it back to the start for the
        // reader.
        ds->First();
        out.push_back(std::move(ds));
    }
    return out;
}

} // namespace tarvik::layoutdesk
