/*
 * Lists the dealer's rectification notices, shows one with its items, and lets photos and a remark
 * be added to an item. The list nests the items in the notices' own set; the notice form works on
 * that set's current row and passes the nested set on to the item form. Item changes are only
 * posted in memory until the notice's Save writes them together with its new status. The status
 * code decides which buttons work, and the item form keeps its write permission in the notice's
 * ItemsWritable, which the photo slots read.
 */
#include "organisation/fed.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/statuscodes.h"
#include "organisation/fgs.h"
#include "organisation/orgexchange.h"
#include "organisation/orgsql.h"
#include "organisation/sitesql.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/pictureslots.h"
#include "pricing/pzjg.h"
#include "prospects/prospectcolumns.h"
#include "prospects/visitforms.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

const QString kFedCaption = QStringLiteral("经销商/服务网点环境设施(FED)维护管理");
const QString kFedTip = QStringLiteral("提示");
// Indexed by picture slot: slot 0 is zp1 and slot 3 is zp4. LoadPhotos and the store handler both
// depend on this order, so it must match the names and captions given to Photos.
const char* const kPhotoColumns[] = {"zp1", "zp2", "zp3", "zp4"};

// The status drop-down's items and the codes they search for ("全部": every one).
const std::pair<const char*, const char*> kFedStatuses[] = {{"全部", ""},        {"已通知", "1"},
                                                            {"已整改", "2"},     {"已验收", "3"},
                                                            {"审核已通过", "4"}, {"审核未通过", "5"}};

// "0" is worded here and the other codes by RectificationStatus. The search drop-down has no entry
// for "0".
QString noticeLabel(const QString& status) {
    return status == QLatin1String("0") ? QStringLiteral("未确认") : RectificationStatus(status);
}

} // namespace

// ---------------------------------------------------------------- the notice list

Tjxszgml_f::Tjxszgml_f()
    : ListForm({.formName = QStringLiteral("jxszgml_f"),
                .caption = kFedCaption,
                .dataSet = dm->cds_jxszgml,
                .keyFields = QStringLiteral("zyh"),
                .filtersPerRow = 3}),
      NoticeDates(new DateRangeControls(MakeDateRange(QStringLiteral("发布日期")))),
      ReviewDates(new DateRangeControls(MakeDateRange(QStringLiteral("审核日期")))) {
    // The set belongs to the data module and outlives the window, so its rows are released here.
    // `dm` is tested because this runs later, when the data module may be gone.
    releaseWhenClosed([] {
        if (dm) dm->cds_jxszgml->Close();
    });
    NoticeDates->enabled->setObjectName(QStringLiteral("fbrq_cb"));
    ReviewDates->enabled->setObjectName(QStringLiteral("shrq_cb"));
    // Both ranges start switched off, so the first search is bounded by the dealer and the status
    // alone.
    for (DateRangeControls* range : {NoticeDates, ReviewDates}) {
        range->enabled->setChecked(false);
        range->from->setEnabled(false);
        range->to->setEnabled(false);
    }
    addFilter(QString(), NoticeDates->row);
    addFilter(QString(), ReviewDates->row);
    StatusBox = addFilter(QStringLiteral("状态"), new QComboBox);
    StatusBox->setObjectName(QStringLiteral("zt_cb"));
    for (const auto& [caption, code] : kFedStatuses)
        StatusBox->addItem(QString::fromUtf8(caption), QString::fromLatin1(code));
    countText = [](int rows) { return QStringLiteral("共检索到【%1】条整改通知！").arg(rows); };

    grid()->setColumns({{"zyh", "通知号"},
                        {"qy", "业务区域"},
                        {"lx", "类型"},
                        {"zgtzsj", "整改通知时间"},
                        {"jxsh", "单位代码"},
                        {"dwmc", "单位名称"},
                        {"zt", "状态"},
                        {"dwxz", "单位性质"},
                        {"sjdwmc", "上级单位名称"},
                        {"fedjsdj", "FED建设等级"},
                        {"shsj1", "整改时间"},
                        {"ywdqshr", "业务大区审核人"},
                        {"shsj2", "检核时间"},
                        {"wlkfr", "网络科开发意见"},
                        {"shsj3", "审核时间"}});
    grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid()->setToolTip(QStringLiteral("鼠标双击打开信息"));
    // OpenAction is created further down; the lambda reads the member at the double click, so
    // connecting here is in order.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });

    SearchAction =
        addAction({.caption = QStringLiteral("检索"), .busyText = QStringLiteral("正在检索数据，请稍候…… ")},
                  [this] { RunSearch(); });
    OpenAction = addAction({.caption = QStringLiteral("打开")}, [this] { OpenNotice(); });
    CloseAction = addCloseAction(QStringLiteral("退出"));
    grid()->setFocus();
}

Tjxszgml_f::~Tjxszgml_f() {
    delete NoticeDates;
    delete ReviewDates;
}

// Used for the search and again in afterSearch, so that the items are selected by the same terms
// as the notices. A term added here therefore has to suit both uses.
QueryBuilder Tjxszgml_f::buildQuery() {
    QueryBuilder q(SiteSql("rectification_notices"), {{QStringLiteral("jxsh"), DealerCode}});
    // Both bounds are inclusive, and a range counts only while its box is checked.
    if (NoticeDates->enabled->isChecked())
        q.where(QStringLiteral("zgtzsj >= :fb1 and zgtzsj <= :fb2"),
                {{QStringLiteral("fb1"), NoticeDates->fromValue()},
                 {QStringLiteral("fb2"), NoticeDates->toValue()}});
    // Notices whose shsj3 is null drop out as soon as this range is on, since an SQL comparison
    // with null is never true.
    if (ReviewDates->enabled->isChecked())
        q.where(QStringLiteral("shsj3 >= :sh1 and shsj3 <= :sh2"),
                {{QStringLiteral("sh1"), ReviewDates->fromValue()},
                 {QStringLiteral("sh2"), ReviewDates->toValue()}});
    // The status is an optional term because "全部" carries an empty code and must not restrict the
    // search. With "已整改" chosen, zt is compared with "2".
    q.optional(QStringLiteral("zt = :zt"), QStringLiteral("zt"),
               ValueOrNull(StatusBox->currentData().toString()));
    return q;
}

void Tjxszgml_f::RunSearch() {
    search();
}

void Tjxszgml_f::afterSearch() {
    // The items come along for the same notices, nested in them.
    const QueryBuilder q = buildQuery();
    // Items are tied to their notice by zyh and sorted by zgxh. The name "jxszgnr" is the one
    // under which the notice form asks for the nested set, so the two must stay the same.
    NestDetails(dataSet(), QStringLiteral("jxszgml"), q.sql(), q.params(), QStringLiteral("zyh"),
                {{QStringLiteral("jxszgnr"), QStringLiteral(" order by zgxh")}});
    OpenAction->setEnabled(!dataSet()->IsEmpty());
}

// The notice form edits the very set this list shows, at its current row, so the list has to stand
// on the wanted notice. The form lives on the stack and ends with the modal call.
void Tjxszgml_f::OpenNotice() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    Tfed_f notice(this);
    notice.OpenMode = QStringLiteral("open");
    ExecModal(notice);
}

// ---------------------------------------------------------------- the notice

Tfed_f::Tfed_f(QWidget* parent) : DocumentForm(dm->cds_jxszgml, parent) {
    setObjectName(QStringLiteral("fed_f"));
    setWindowTitle(kFedCaption);
    // Relies on the nesting done by the list's afterSearch, so a notice can be opened only after a
    // search. The pointer is shared with the item form, which moves and edits this same set.
    Items = master()->NestedDataSet(QStringLiteral("jxszgnr"));
    QToolBar* bar = DialogToolBar(this);
    CloseAction = AddBarAction(this, bar, {.caption = QStringLiteral("关闭")}, [this] { reject(); });
    SaveAction = AddBarAction(this, bar, {.caption = QStringLiteral("保存")}, [this] { Save(); });
    // Stays off until firstShown has read a status that may be saved.
    SaveAction->setEnabled(false);
    setSaveWords({.failed = QStringLiteral("信息保存失败，请重试。"),
                  .saved = QStringLiteral("信息保存成功。"),
                  .caption = kFedTip});
    setClosedBySave(false);

    setFieldsPerRow(3);
    // Adds a read-only box to whichever grid is current, so the order of these calls and of the
    // setFieldGrid calls between them makes up the layout.
    const auto shown = [this](const char* field, const char* label) {
        addField({.field = QString::fromLatin1(field),
                  .label = QString::fromUtf8(label),
                  .editor = Editor::Text,
                  .readOnly = true});
    };
    shown("tzr", "通知人");
    shown("zyh", "通知号");
    shown("zgtzsj", "通知时间");
    shown("jxsh", "单位代码");
    shown("dwmc", "单位名称");
    shown("wddz", "网点地址");
    // A drop-down that only shows the area: its list is the regions' areas, read each time it opens.
    AreaBox = new DBComboBox;
    AreaBox->setObjectName(QStringLiteral("qy_cb"));
    AreaBox->setDropDownFill([] { return ValueList(SiteSql("rectification_areas")); });
    AreaBox->setText(OrgText(master(), "qy"));
    addDisplay(QStringLiteral("业务区域"), AreaBox);
    LevelEdit = new QLineEdit;
    LevelEdit->setObjectName(QStringLiteral("dwxz_edit"));
    LevelEdit->setReadOnly(true);
    addDisplay(QStringLiteral("单位性质"), LevelEdit);
    shown("fedjsdj", "FED建设等级");
    shown("zgxmsl", "整改项目数量");
    shown("sjdwmc", "上级单位");
    auto* kind = new QWidget;
    auto* kindRow = new QHBoxLayout(kind);
    kindRow->setContentsMargins(0, 0, 0, 0);
    SalesRadio = new QRadioButton(QStringLiteral("销售"));
    ServiceRadio = new QRadioButton(QStringLiteral("服务"));
    for (QRadioButton* r : {SalesRadio, ServiceRadio}) {
        // The two buttons only display lx; firstShown chooses between them.
        r->setEnabled(false);
        kindRow->addWidget(r);
    }
    addDisplay(QStringLiteral("类型"), kind);
    StatusLabel = new QLabel;
    StatusLabel->setObjectName(QStringLiteral("zt_lbl"));
    StatusLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    addDisplay(QStringLiteral("状态"), StatusLabel);

    ItemGrid = new DataGrid;
    ItemGrid->setObjectName(QStringLiteral("item_grid"));
    ItemGrid->setDataSet(Items);
    ItemGrid->setColumns({{"zgxh", "序号"},
                          {"zgx", "整改项"},
                          {"zgcs", "整改措施"},
                          {"zgqx", "整改期限"},
                          {"sfzg", "是否整改"},
                          {"memo1", "备注1"},
                          {"memo2", "备注2"}});
    // Both remarks are loaded but hidden. firstShown reveals memo2 once the status is "3" or "4",
    // and memo1 is shown in the item form.
    ItemGrid->setColumnVisible(QStringLiteral("memo1"), false);
    ItemGrid->setColumnVisible(QStringLiteral("memo2"), false);
    ItemGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ItemGrid->setToolTip(QStringLiteral("双击打开项目"));
    ItemGrid->setCellPainter([](const CellContext& c, CellStyle& style) {
        const QString name = c.field.FieldName().toLower();
        // The stored zgxh is not what appears: row 0 reads 1 and row 4 reads 5, even when the
        // stored numbers have gaps.
        if (name == QLatin1String("zgxh")) {
            // The item's place in the notice, red on the focused current row, green on the others.
            style.text = QString::number(c.row + 1);
            style.alignment = Qt::AlignCenter;
            style.foreground = c.current && c.focused ? QColor(Qt::red) : QColor(Qt::darkGreen);
            style.plain = true;
        } else if (name == QLatin1String("sfzg")) {
            // Only "1" gives a tick. An item judged "2" and one not judged yet both show an empty
            // cell here; the item form tells them apart by its 否 button.
            style.text = c.value.toString().trimmed() == QLatin1String("1") ? QStringLiteral("√") : QString();
            style.foreground = Qt::red;
            style.alignment = Qt::AlignCenter;
        }
    });
    connect(ItemGrid, &DataGrid::rowDoubleClicked, this, [this] { OpenItem(); });
    bodyLayout()->addWidget(ItemGrid, 1);

    auto* footer = new QWidget;
    auto* footerGrid = new QGridLayout(footer);
    bodyLayout()->addWidget(footer);
    setFieldGrid(footerGrid);
    shown("shsj1", "完成时间");
    shown("xsfwfzr", "负责人");
    auto* region = new QGroupBox(QStringLiteral("业务大区检核"));
    auto* regionGrid = new QGridLayout(region);
    bodyLayout()->addWidget(region);
    setFieldGrid(regionGrid);
    shown("ywdqshr", "检核人");
    shown("shsj2", "检核时间");
    shown("shyj2", "审核意见");
    auto* network = new QGroupBox(QStringLiteral("网络开发科审核"));
    auto* networkGrid = new QGridLayout(network);
    bodyLayout()->addWidget(network);
    setFieldGrid(networkGrid);
    shown("wlkfr", "审核人");
    shown("shyj3", "审核意见");
    shown("shsj3", "审核时间");
    setFieldGrid(nullptr);
    watchDataSet(Items);
    // Comes last because it works on the fields present at the time of the call.
    SetFieldsReadOnly(*this, true);
}

// Read from the row at each call, not kept, so the item form sees "2" once beforeApply has set it.
QString Tfed_f::status() const {
    return OrgText(master(), "zt");
}

// Fills what is not bound to a field and sets the buttons by status. For lx and dwxz, "1" selects
// the first wording and any other value, an empty one included, the second.
void Tfed_f::firstShown() {
    ClientDataSet* ds = master();
    (OrgText(ds, "lx") == QLatin1String("1") ? SalesRadio : ServiceRadio)->setChecked(true);
    LevelEdit->setText(OrgText(ds, "dwxz") == QLatin1String("1") ? QStringLiteral("一级")
                                                                 : QStringLiteral("二级"));
    const QString s = status();
    StatusLabel->setText(noticeLabel(s));
    // "1", "2" and "5" are the states in which the dealer may still report, so a notice that
    // failed its review can be saved again. With "3", "4" or "0", Save keeps the disabled state
    // from the constructor.
    if (s == QLatin1String("1") || s == QLatin1String("2") || s == QLatin1String("5")) {
        SaveAction->setEnabled(true);
        ItemsWritable = false;
    } else if (s == QLatin1String("3") || s == QLatin1String("4")) {
        ItemGrid->setColumnVisible(QStringLiteral("zgxh"), true);
        ItemGrid->setColumnVisible(QStringLiteral("memo2"), true);
        ItemsWritable = false;
    }
}

void Tfed_f::OpenItem() {
    if (!Items->Active() || Items->IsEmpty()) return;
    Tjxszgzp_f item(this);
    ExecModal(item);
}

// The platform's save: the notice marked rectified after the checks and written with its items in one
// transaction, the outcome told, the form left open.
void Tfed_f::Save() {
    save();
}

// Turns the save into the dealer's report. Whichever status allowed the save, the notice leaves
// with "2": a "5" goes back to "已整改" in the same way as a "1".
void Tfed_f::beforeApply() {
    ClientDataSet* ds = master();
    QString date, time;
    GetServerDate(&date, &time, true);
    // An item still being edited is posted first; otherwise its last change would not be among
    // those applied with the notice.
    if (Items->State() == dsEdit || Items->State() == dsInsert) Items->Post();
    PutText(ds, "zt", QStringLiteral("2"));
    PutText(ds, "xsfwfzr", OperatorName);
    // The completion date is taken from ServerDateCompact after the server has been asked for its
    // date; the local date and time only receive that call's results.
    PutText(ds, "shsj1", ServerDateCompact);
}

// The label was filled once by firstShown and does not follow the row, so it is set here by hand.
// Save stays off until the notice is opened again.
void Tfed_f::afterSave() {
    SaveAction->setEnabled(false);
    StatusLabel->setText(noticeLabel(QStringLiteral("2")));
}

// ---------------------------------------------------------------- an item

Tjxszgzp_f::Tjxszgzp_f(Tfed_f* notice) : DocumentForm(notice->Items, notice), notice_(notice) {
    setObjectName(QStringLiteral("jxszgzp_f"));
    setWindowTitle(QStringLiteral("整改项明细"));
    // Closing asks nothing: posted item changes stay in the notice's nested set, and the notice
    // form is the one that writes them.
    setCloseQuestionEnabled(false);
    QToolBar* bar = DialogToolBar(this);
    CloseAction = AddBarAction(this, bar, {.caption = QStringLiteral("关闭")}, [this] { reject(); });
    SaveAction = AddBarAction(this, bar, {.caption = QStringLiteral("保存")}, [this] { SaveItem(); });
    NextAction = AddBarAction(this, bar, {.caption = QStringLiteral("下张")}, [this] { Move(true); });
    PriorAction = AddBarAction(this, bar, {.caption = QStringLiteral("上张")}, [this] { Move(false); });
    ChangeAction = AddBarAction(this, bar, {.caption = QStringLiteral("修改")}, [this] { ChangeItem(); });
    SaveAction->setEnabled(false);
    ChangeAction->setEnabled(false);

    setFieldsPerRow(2);
    for (const auto& [field, label] :
         {std::pair{"zgx", "整改项"}, {"zgcs", "整改措施"}, {"zgqx", "整改期限"}, {"memo1", "备注"}})
        addField({.field = QString::fromLatin1(field),
                  .label = QString::fromUtf8(label),
                  .editor = Editor::Text,
                  .readOnly = true});

    Photos = new PictureSlots(
        {QStringLiteral("zp1"), QStringLiteral("zp2"), QStringLiteral("zp3"), QStringLiteral("zp4")});
    Photos->setCaptions({QStringLiteral("(整改前整体照片)"), QStringLiteral("(整改前局部照片)"),
                         QStringLiteral("(整改后整体照片)"), QStringLiteral("(整改后局部照片)")});
    // Slots 0 and 1 hold the photos from before the work and can only be viewed or exported; slots
    // 2 and 3 hold those from after it and can be chosen and cleared. The split at 2 must agree
    // with canChoose below and with the captions above.
    for (int i = 0; i < 4; ++i)
        Photos->setSlotMenu(i, i < 2
                                   ? QStringList{QStringLiteral("图片另存为 … "), QStringLiteral("实际大小")}
                                   : QStringList{QStringLiteral("选择图片"), QStringLiteral("图片另存为 … "),
                                                 QStringLiteral("清除图片")});
    // 2,048,000 bytes inclusive.
    Photos->setLimits({.jpegMax = 2048000,
                       .jpegTooLarge = QStringLiteral("选中的JPG文件大于2M，请处理后再上传。             "),
                       .bitmapMax = 2048000,
                       .bitmapTooLarge = QStringLiteral("选中的BMP文件大于2M，请处理后再上传。             "),
                       .caption = QStringLiteral("警告信息"),
                       .icon = MsgIcon::Warning});
    // Asked through the notice each time, so a call of setWritable reaches the photo slots without
    // their being told.
    Photos->canChange = [this] { return notice_->ItemsWritable; };
    Photos->canChoose = [](int slot) { return slot >= 2; };
    // Posts the picture into the item at once, so it is kept when the user moves to another item.
    // If an edit is already open, for instance of the remark, it is continued and posted along
    // with the picture.
    Photos->store = [this](int slot, const QByteArray& value) {
        ClientDataSet* items = master();
        if (items->State() == dsBrowse) items->Edit();
        items->FieldByName(QString::fromLatin1(kPhotoColumns[slot])).SetValue(value);
        items->Post();
    };
    Photos->view = [](const QImage& picture) {
        // One viewer instance is shared, so opening another picture replaces the one it shows.
        Tviewform* viewer = Tviewform::instance();
        viewer->showPicture(QPixmap::fromImage(picture));
        viewer->show();
    };
    bodyLayout()->addWidget(Photos);

    auto* verdict = new QGroupBox(QStringLiteral("是否合格"));
    auto* v = new QVBoxLayout(verdict);
    auto* radios = new QHBoxLayout;
    YesRadio = new QRadioButton(QStringLiteral("是"));
    NoRadio = new QRadioButton(QStringLiteral("否"));
    for (QRadioButton* r : {YesRadio, NoRadio}) {
        // The verdict is shown, never entered here: LoadPhotos sets the buttons from sfzg.
        r->setEnabled(false);
        radios->addWidget(r);
    }
    radios->addStretch(1);
    v->addLayout(radios);
    auto* remark = new QGridLayout;
    v->addLayout(remark);
    bodyLayout()->addWidget(verdict);
    setFieldGrid(remark);
    // The one text field of this form that can be written. setWritable looks it up by the name
    // "memo2" and expects a QPlainTextEdit, so a change of field or editor has to be made there
    // too.
    addField({.field = QStringLiteral("memo2"), .label = QStringLiteral("备注"), .editor = Editor::Memo});
    setFieldGrid(nullptr);
}

// The pictures and the verdict are not bound to the set, so this must run whenever the current
// item changes. The values go over in slot order, and an item without a photo still fills its
// place with an empty array, which keeps the later slots aligned.
void Tjxszgzp_f::LoadPhotos() {
    ClientDataSet* items = master();
    QVector<QByteArray> values;
    for (const char* column : kPhotoColumns)
        values << items->FieldByName(QString::fromLatin1(column)).Value().toByteArray();
    Photos->showPictures(values);
    const QString verdict = OrgText(items, "sfzg");
    YesRadio->setChecked(verdict == QLatin1String("1"));
    NoRadio->setChecked(verdict == QLatin1String("2"));
}

// Switches the photos and the remark together. The flag lives in the notice and not in this form,
// so it holds for all its items, not just the one on screen.
void Tjxszgzp_f::setWritable(bool on) {
    notice_->ItemsWritable = on;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control(QStringLiteral("memo2")))) memo->setReadOnly(!on);
}

void Tjxszgzp_f::firstShown() {
    LoadPhotos();
    const QString s = notice_->status();
    // The same three codes that enable the notice's own Save; the two lists have to be changed
    // together.
    SaveAction->setEnabled(s == QLatin1String("1") || s == QLatin1String("2") || s == QLatin1String("5"));
    setWritable(true);
}

// Not the platform save: the item is only posted into the notice, whose own save writes it.
void Tjxszgzp_f::SaveItem() {
    ClientDataSet* items = master();
    if (items->State() == dsEdit || items->State() == dsInsert) items->Post();
    // Locks the photos and the remark after the post, so that further changes need a deliberate
    // step.
    setWritable(false);
    MessageBox(QStringLiteral("信息保存成功。"), kFedTip, MsgIcon::Information);
    // 修改 is offered only while the notice is at "1". At "2" or "5" a saved item stays locked until
    // the item form is opened again, when firstShown lifts the lock.
    if (notice_->status() == QLatin1String("1")) ChangeAction->setEnabled(true);
}

// Lifts the lock that SaveItem set. It posts and reloads nothing, so the item stays as it was last
// posted.
void Tjxszgzp_f::ChangeItem() {
    setWritable(true);
}

void Tjxszgzp_f::Move(bool forward) {
    ClientDataSet* items = master();
    // Pending edits are posted without a question before the move, so stepping through the items
    // keeps what was entered, even without 保存.
    if (items->State() == dsEdit || items->State() == dsInsert) items->Post();
    if (forward) {
        items->Next();
        // Relies on Eof turning true only when Next finds no further row. With three items, the
        // step from the second to the third loads the third; one more step stays on it, shows the
        // message and skips the reload. Bof works the same way at the first item.
        if (items->Eof()) {
            MessageBox(QStringLiteral("已经是最后一张。"), kFedTip, MsgIcon::Information);
            return;
        }
    } else {
        items->Prior();
        if (items->Bof()) {
            MessageBox(QStringLiteral("已经是第一张。"), kFedTip, MsgIcon::Information);
            return;
        }
    }
    // Reached only after a real move; it brings the pictures and the verdict in line with the new
    // item.
    LoadPhotos();
}

} // namespace tarvik
