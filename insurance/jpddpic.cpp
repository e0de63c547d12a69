/*
 * Shows one image file in a dialog, loading it once in the constructor and placing the dialog over
 * its parent when there is one.
 */
#include "insurance/jpddpic.h"

#include "core/formparts.h"
#include "platform/text/utf8.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace tarvik {

Tjpdd_pic_f::Tjpdd_pic_f(const QString& fileName, QWidget* parent) : QDialog(parent), FileName(fileName) {
    setObjectName(QStringLiteral("jpdd_pic_f"));
    setWindowTitle(S("配件图片"));
    auto* layout = new QVBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    // The pixmap fills the label whatever its proportions and follows a resize. A file that cannot
    // be read gives a null pixmap, which leaves an empty area of at least 400 by 300.
    Image1->setScaledContents(true);
    Image1->setMinimumSize(400, 300);
    Image1->setPixmap(QPixmap(fileName));
    layout->addWidget(Image1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Close_btn = AddRowButton(buttons, this, "Close_btn", "关闭", [this] { accept(); });
    buttons->addStretch(1);
    layout->addLayout(buttons);
    if (parent) move(parent->geometry().center() - rect().center());
}

} // namespace tarvik
