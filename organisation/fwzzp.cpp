/*
 * Shows the photos of the dealer's premises in 27 slots and keeps choices and removals in the
 * local data set until they are submitted. A changed picture passes through the store callback,
 * which opens the dealer's row or creates it, writes the column and posts at once. Submit checks
 * whether there are changes, adds the dealer code and sends the row. The data set fwzzp_cds is not
 * opened here, so the opener must do that before the form is built or shown again.
 */
#include "organisation/fwzzp.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "platform/ui/pictureslots.h"
#include "pricing/pzjg.h"

#include <QPixmap>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The slots in screen order, three to a row: the location map stands at row 6, left, and pic16 last.
QStringList photoColumns() {
    // The slot number and the number in the column name part ways after slot 14: slot 15 is pic27,
    // slot 16 is pic17, slot 25 is pic26 and slot 26 is pic16. Code that needs a column must
    // therefore ask Photos->column or slotOf and not build the name from the slot.
    QStringList columns;
    for (int n :
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 27, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 16})
        columns << QStringLiteral("pic%1").arg(n);
    return columns;
}

ClientDataSet* photoSet() {
    return dm->fwzzp_cds;
}

// The dealer's row in editing: a dealer without one gets it now.
void editPhotoRow(ClientDataSet* ds) {
    // A row already in editing or being inserted is used as it is, so a newly appended row is not
    // appended twice.
    if (ds->State() != dsBrowse) return;
    if (ds->IsEmpty())
        ds->Append();
    else
        ds->Edit();
}

} // namespace

Tfwzzp::Tfwzzp() {
    setObjectName(QStringLiteral("fwzzp"));
    setWindowTitle(QStringLiteral("经销商照片"));
    auto* outer = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    outer->addWidget(bar);
    SubmitAction = new FormAction(
        {.caption = QStringLiteral("提报"), .rightCode = QStringLiteral("B070301")}, [this] { Submit(); },
        this);
    SubmitAction->addTo(bar);
    CloseAction = new FormAction(
        {.caption = QStringLiteral("关闭")}, [this] { close(); }, this);
    CloseAction->addTo(bar);

    // Created without a parent because QScrollArea takes ownership of it in setWidget below.
    Photos = new PictureSlots(photoColumns(), nullptr, QSize(205, 141));
    Photos->setTitle(QString());
    // Captions follow the slot order, not the column numbers: the sixteenth, 经销商方位图, belongs to
    // pic27, and the two spares after it to pic17 and pic18.
    QStringList captions = {QStringLiteral("(经销商整体远景1)"),
                            QStringLiteral("(经销商整体远景2)"),
                            QStringLiteral("(经销商门牌)"),
                            QStringLiteral("(竖式招牌)"),
                            QStringLiteral("(外部引导标识)"),
                            QStringLiteral("(顾客停车场)"),
                            QStringLiteral("(洽谈区1)"),
                            QStringLiteral("(洽谈区2)"),
                            QStringLiteral("(经理室)"),
                            QStringLiteral("(展车区)"),
                            QStringLiteral("(财务收款处)"),
                            QStringLiteral("(保险办理区)"),
                            QStringLiteral("(库房）"),
                            QStringLiteral("(装潢美容区)"),
                            QStringLiteral("(全体人员合影)"),
                            QStringLiteral("(经销商方位图)"),
                            QStringLiteral("(备用)"),
                            QStringLiteral("(备用)")};
    Photos->setCaptions(captions); // rows 7 to 9 have none
    // 2048000 is 2000 × 1024 bytes, a little less than 2 × 1024 × 1024 = 2097152.
    Photos->setLimits({.jpegMax = 2048000,
                       .jpegTooLarge = QStringLiteral("选中的JPG文件大于2M，请处理后再上传。             "),
                       .bitmapMax = 2048000,
                       .bitmapTooLarge = QStringLiteral("选中的BMP文件大于2M，请处理后再上传。             "),
                       .icon = MsgIcon::Warning});
    // The store callback does not test for an open data set itself; it relies on this condition.
    Photos->canChange = [] { return photoSet()->Active(); };
    Photos->store = [this](int slot, const QByteArray& value) {
        ClientDataSet* ds = photoSet();
        editPhotoRow(ds);
        ds->FieldByName(Photos->column(slot)).SetValue(value);
        // Posting at once turns each picture into a recorded change, which Submit counts. The
        // server is not involved yet.
        ds->Post();
    };
    Photos->view = [](const QImage& picture) {
        Tviewform* viewer = Tviewform::instance();
        viewer->showPicture(QPixmap::fromImage(picture));
        viewer->show();
    };
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(Photos);
    outer->addWidget(scroll, 1);

    ShowPhotos();
    // The opener reopens the dealer's row each time it asks for the form.
    connect(this, &WorkForm::shownAgain, this, [this] { ShowPhotos(); });
    setWindowState(windowState() | Qt::WindowMaximized);
}

void Tfwzzp::ShowPhotos() {
    ClientDataSet* ds = photoSet();
    QVector<QByteArray> values;
    const bool row = ds->Active() && !ds->IsEmpty();
    // Without a row every slot gets an empty value, so pictures from an earlier showing do not
    // stay on screen.
    for (int slot = 0; slot < Photos->count(); ++slot)
        values << (row ? ds->FieldByName(Photos->column(slot)).Value().toByteArray() : QByteArray());
    Photos->showPictures(values);
}

// The column must be one of those from photoColumns(), since the slot is looked up by name.
void Tfwzzp::ChoosePhoto(const QString& column) {
    Photos->choose(Photos->slotOf(column));
}

void Tfwzzp::Submit() {
    ClientDataSet* ds = photoSet();
    if (!ds->Active()) return;
    if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Post();
    // The count is taken before the dealer code is written below, because that write changes the
    // row itself and would hide the case of nothing to send.
    if (ds->ChangeCount() == 0) {
        MessageBox(QStringLiteral("没有数据需要上传。                    "), QStringLiteral("警告信息"),
                   MsgIcon::Warning);
        return;
    }
    // The row was posted by now and has to be put back in editing. The dealer code ties a newly
    // created row to its dealer.
    editPhotoRow(ds);
    ds->FieldByName(QStringLiteral("fwzh")).SetValue(DealerCode);
    ds->Post();
    if (!ApplyChanges(*ds)) {
        MessageBox(QStringLiteral("数据上传出错，请修改。            "), QStringLiteral("出错信息"),
                   MsgIcon::Error);
        return;
    }
    MessageBox(QStringLiteral("数据上传成功。           "), QStringLiteral("提示信息"), MsgIcon::Information);
}

} // namespace tarvik
