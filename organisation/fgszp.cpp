/*
 * Shows the eight photo columns of the current cds_fgs row in picture slots and writes changes
 * straight into that row. The constructor puts the row in editing and fills the slots; a chosen or
 * cleared picture then goes through the store callback into its column and flag column. Upload
 * stamps the row, posts it and sends it to the server, while done() posts whatever is still in
 * editing when the dialog closes. The data set is shared through dm, so the opener must have it
 * open and standing on the right outlet beforehand.
 */
#include "organisation/fgszp.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "platform/ui/pictureslots.h"
#include "pricing/pzjg.h"

#include <QPixmap>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The position in this list is the slot number: slot 0 is "pic" and slot 3 is "pic3". The captions
// in the constructor follow the same order.
const QStringList kOutletPhotoColumns = {
    QStringLiteral("pic"),  QStringLiteral("pic1"), QStringLiteral("pic2"), QStringLiteral("pic3"),
    QStringLiteral("pic4"), QStringLiteral("pic5"), QStringLiteral("pic6"), QStringLiteral("pic7")};

// A row already in dsEdit or dsInsert is left as it is, so several picture changes stay within one
// edit.
void editOutletRow(ClientDataSet* ds) {
    if (ds->State() == dsBrowse) ds->Edit();
}

} // namespace

// "pic" gives "P" and "pic3" gives "P3"; an empty name also gives "P", since a null QChar is no
// digit. One character is read, so the scheme fits one-digit columns.
QString OutletPhotoFlag(const QString& column) {
    const QChar last = column.isEmpty() ? QChar() : column.back();
    return last.isDigit() ? QStringLiteral("P") + last : QStringLiteral("P");
}

Tfgszpf::Tfgszpf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fgszpf"));
    setWindowTitle(QStringLiteral("网点照片"));
    auto* outer = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    outer->addWidget(bar);
    UploadAction = new FormAction(
        {.caption = QStringLiteral("上传")}, [this] { Upload(); }, this);
    UploadAction->addTo(bar);
    CloseAction = new FormAction(
        {.caption = QStringLiteral("退出")}, [this] { reject(); }, this);
    CloseAction->addTo(bar);
    UploadAction->setEnabled(false);

    Pictures = new PictureSlots(kOutletPhotoColumns, this);
    Pictures->setTitle(QString());
    Pictures->setCaptions({QStringLiteral("（正门正视）"), QStringLiteral("（正门侧视）"),
                           QStringLiteral("（展厅内一）"), QStringLiteral("（展厅内二）"),
                           QStringLiteral("（其他）"), QStringLiteral("（备用1）"),
                           QStringLiteral("（备用2）"), QStringLiteral("（备用3）")});
    // Only the menu chooses a picture here.
    Pictures->setDoubleClickChooses(false);
    Pictures->setLimits({.jpegMax = 204800,
                         .jpegTooLarge = QStringLiteral("JPG文件大于200K，请处理后再上传！             "),
                         .bitmapMax = 204800,
                         .bitmapTooLarge = QStringLiteral("BMP文件大于200k，请处理后再上传！            ")});
    Pictures->store = [](int slot, const QByteArray& value) {
        ClientDataSet* fgs = dm->cds_fgs;
        if (!fgs->Active()) return;
        editOutletRow(fgs);
        const QString column = kOutletPhotoColumns.value(slot);
        // A cleared slot hands over the marker kClearedPicture, which goes into the picture column
        // as it is. Nothing is posted here.
        fgs->FieldByName(column).SetValue(value);
        // A cleared slot empties its flag.
        fgs->FieldByName(OutletPhotoFlag(column))
            .SetValue(value == QByteArray(kClearedPicture) ? QString() : QStringLiteral("有"));
    };
    Pictures->view = [](const QImage& picture) {
        Tviewform* viewer = Tviewform::instance();
        viewer->resize(578, 383);
        viewer->showPicture(QPixmap::fromImage(picture));
        ExecModal(*viewer);
    };
    outer->addWidget(Pictures);

    ClientDataSet* fgs = dm->cds_fgs;
    if (fgs->Active() && !fgs->IsEmpty()) {
        editOutletRow(fgs);
        ShowP();
    }
}

bool Tfgszpf::uploadAllowed() const {
    return UploadAction->isEnabled();
}

void Tfgszpf::setUploadAllowed(bool on) {
    UploadAction->setEnabled(on);
}

// accept() and reject() both pass through here, so an open edit is posted either way. After a
// successful Upload the row is already posted and the state test skips it.
void Tfgszpf::done(int result) {
    ClientDataSet* fgs = dm->cds_fgs;
    if (fgs->Active() && (fgs->State() == dsEdit || fgs->State() == dsInsert)) fgs->Post();
    QDialog::done(result);
}

void Tfgszpf::ShowP() {
    ClientDataSet* fgs = dm->cds_fgs;
    QVector<QByteArray> values;
    for (const QString& c : kOutletPhotoColumns)
        values << fgs->FieldByName(c).Value().toByteArray();
    Pictures->showPictures(values);
}

void Tfgszpf::OpenFile(const QString& column) {
    Pictures->choose(Pictures->slotOf(column));
}

void Tfgszpf::Upload() {
    ClientDataSet* fgs = dm->cds_fgs;
    if (!fgs->Active() || fgs->IsEmpty()) return;
    QString date, time;
    GetServerDate(&date, &time);
    // Post comes before ApplyChanges, so after a failed try the row has left editing and must be
    // reopened for the new stamp.
    editOutletRow(fgs);
    fgs->FieldByName(QStringLiteral("scr")).SetValue(OperatorName);
    fgs->FieldByName(QStringLiteral("scsj")).SetValue(date + time);
    fgs->Post();
    if (!ApplyChanges(*fgs)) {
        MessageBox(QStringLiteral("照片上传失败，请重试。"), QStringLiteral("提示"), MsgIcon::Information);
        return;
    }
    MessageBox(QStringLiteral("照片上传成功。"), QStringLiteral("提示"), MsgIcon::Information);
    accept();
}

} // namespace tarvik
