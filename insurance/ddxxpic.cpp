/*
 * Displays and changes the picture bytes kept in the `PIC` field of the current row of a borrowed
 * data set. showLine reads the row, decodes the bytes and keeps them in `shown_`, whose being
 * empty or not decides which actions are open. Choosing and clearing both go through store, which
 * saves the row and then calls showLine again, so the window shows what the row holds after the
 * attempt.
 */
#include "insurance/ddxxpic.h"

#include "insurance/jpddrules.h"
#include "platform/ui/storedpicture.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

namespace tarvik {

Tddxx_pic_f::Tddxx_pic_f(ClientDataSet* lines, QWidget* parent) : QWidget(parent, Qt::Window), ddmx_cds(lines) {
    setObjectName(QStringLiteral("ddxx_pic_f"));
    setWindowTitle(S("图片"));
    resize(600, 480);
    auto* layout = new QVBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Image1, 1);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    Choose_item = new QAction(S("选择图片"), this);
    SaveAs_item = new QAction(S("图片另存为…"), this);
    Clear_item = new QAction(S("清除图片"), this);
    connect(Choose_item, &QAction::triggered, this, [this] { RunGuarded([this] { chooseClick(); }); });
    connect(SaveAs_item, &QAction::triggered, this, [this] { RunGuarded([this] { saveAsClick(); }); });
    connect(Clear_item, &QAction::triggered, this, [this] { RunGuarded([this] { clearClick(); }); });
    addActions({Choose_item, SaveAs_item, Clear_item});
}

bool Tddxx_pic_f::pictureShown() const {
    return !shown_.isEmpty();
}

void Tddxx_pic_f::showLine() {
    // Cleared first, so that a closed or empty data set, a missing field or undecodable bytes all
    // end as "no picture".
    shown_.clear();
    Image1->clear();
    const Field* pic = ddmx_cds->Active() && !ddmx_cds->IsEmpty() ? ddmx_cds->FindField(QStringLiteral("PIC")) : nullptr;
    if (pic && HasLinePicture(pic->Value())) {
        const QByteArray bytes = pic->Value().toByteArray();
        QImage image;
        // JPEG is tried first as the expected format; the second call lets Qt detect another one
        // from the data.
        if (image.loadFromData(bytes, "JPEG") || image.loadFromData(bytes)) {
            shown_ = bytes;
            // Fits the picture into the label without distortion: 1200x1000 in a 600x400 label
            // becomes 480x400. The lower bound of 100x100 keeps a tiny label from shrinking it to
            // nothing.
            Image1->setPixmap(QPixmap::fromImage(image).scaled(Image1->size().expandedTo(QSize(100, 100)),
                                                               Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    }
    Choose_item->setEnabled(!pictureShown());
    SaveAs_item->setEnabled(pictureShown());
}

bool Tddxx_pic_f::store(const QVariant& pic) {
    const bool stored = ChangeRowOnServer(ddmx_cds, [&](ClientDataSet* ds) {
        ds->FieldByName(QStringLiteral("PIC")).SetValue(pic);
    });
    // Runs after a failed save too, to replace the display by the row's actual value.
    showLine();
    return stored;
}

void Tddxx_pic_f::chooseClick() {
    // Repeats the test of the menu item, because a double click gets here without the menu.
    if (pictureShown() || !ddmx_cds->Active() || ddmx_cds->IsEmpty()) return;
    FileDialogRequest request;
    request.caption = S("选择图片");
    request.filter = QStringLiteral("JPG (*.jpg;*.jpeg)|*.jpg;*.jpeg|BMP (*.bmp)|*.bmp");
    const QString path = OpenFileDialog(request);
    if (path.isEmpty()) return;
    // The file is checked before it is converted, so a refused one is never turned into JPEG or
    // stored.
    const QString refusal = LinePictureRefusal(path);
    if (!refusal.isEmpty()) {
        ShowError(refusal);
        return;
    }
    const QByteArray jpeg = PictureFileAsJpeg(path);
    if (jpeg.isEmpty()) return;
    store(jpeg);
}

void Tddxx_pic_f::saveAsClick() {
    if (!pictureShown()) return;
    FileDialogRequest request;
    request.caption = S("图片另存为");
    request.filter = QStringLiteral("JPEG (*.jpg)|*.jpg|JPEG (*.jpeg)|*.jpeg");
    request.defaultExt = QStringLiteral("jpg");
    const QString path = SaveFileDialog(request);
    if (path.isEmpty()) return;
    QFile f(path);
    // Writes the stored bytes, not the scaled image on screen, so no quality is lost. A short
    // write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly) || f.write(shown_) != shown_.size())
        ShowError(S("文件【") + path + S("】无法写入！"));
}

void Tddxx_pic_f::clearClick() {
    if (!ddmx_cds->Active() || ddmx_cds->IsEmpty()) return;
    // Clearing stores a marker value instead of a null. It does not ask for a shown picture, so
    // undecodable bytes can be cleared as well.
    store(QByteArray(kClearedPicture));
}

void Tddxx_pic_f::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!pictureShown()) RunGuarded([this] { chooseClick(); });
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace tarvik
