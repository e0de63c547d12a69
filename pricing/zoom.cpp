/*
 * Fills a maximised dialog with one picture view and closes it at the first key press. Nothing
 * here loads a picture; the view is a public member through which the opener can reach it.
 */
#include "pricing/zoom.h"

#include "pricing/carpicture.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace tarvik {

Tzoom::Tzoom(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("zoom"));
    setWindowTitle(QStringLiteral("汽车放大图"));
    OpenMaximised(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ShockwaveFlash1 = new PictureView(this);
    ShockwaveFlash1->setObjectName(QStringLiteral("ShockwaveFlash1"));
    ShockwaveFlash1->setFitted(true);
    layout->addWidget(ShockwaveFlash1);
}

void Tzoom::keyPressEvent(QKeyEvent* event) {
    // Every key closes the picture, modifiers alone included.
    event->accept();
    reject();
}

} // namespace tarvik
