/*
 * Builds and animates a small frameless window that stays on top of the others. popUp places it
 * low at the right of the screen and starts a timer, whose ticks run growStep until the designed
 * height is reached; the last tick sets the background colour and the mask. The running timer is
 * the only record of the growing state, and resizeEvent asks it before it renews the mask.
 */
#include "prospects/callpopup.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainterPath>
#include <QPolygon>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace tarvik {

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
    setObjectName(QStringLiteral("form2"));
    // Closing deletes the window, so it must be created with new, and a pointer kept by the caller
    // is invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // A hidden widget gets its resize event only when it is shown, so resizeEvent does not meet an
    // unset grow_ here.
    resize(252, 133);
    designedHeight_ = 133;
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("提示：接听后自动录音，录音文件可在《客户管理》-《电话记录》中查询。"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label3 = new QLabel(QStringLiteral("来电"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Button1 = new QPushButton(QStringLiteral("关闭"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    recordButton = new QPushButton(QStringLiteral("录音"), this);
    recordButton->setObjectName(QStringLiteral("Button2"));
    recordButton->hide();
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Label3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(recordButton);
    buttons->addWidget(Button1);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    grow_ = new QTimer(this);
    grow_->setInterval(10);
    connect(grow_, &QTimer::timeout, this, &TForm2::growStep);
}

bool TForm2::growing() const {
    return grow_->isActive();
}

void TForm2::popUp() {
    QScreen* on = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect screen = on->geometry();
    setMinimumHeight(0);
    // QRect::right() is the last pixel inside the screen. On a 1920 x 1080 screen at the origin, x
    // is 1919 - 2 - 252 + 1 = 1666 and y is 1079 - 40 + 1 = 1040.
    setGeometry(screen.right() - 2 - width() + 1, screen.bottom() - 40 + 1, width(), 16);
    show();
    // The window grows 5 pixels upwards every 10 ms while the other work of the window goes on.
    grow_->start();
}

void TForm2::growStep() {
    if (height() < designedHeight_) {
        // The top moves up by as much as the height gains, so the bottom edge stays in place.
        setGeometry(x(), y() - 5, width(), height() + 5);
        return;
    }
    grow_->stop();
    // The steps of 5 run from 16 through 131 to 136, past the designed 133. This line then moves
    // the top down by 3 and keeps the bottom edge.
    setGeometry(x(), y() - (designedHeight_ - height()), width(), designedHeight_);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(157, 186, 244));
    setPalette(p);
    setAutoFillBackground(true);
    shape();
}

void TForm2::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!growing()) shape();
}

void TForm2::shape() {
    // Rounded over the whole window (corners of a 4 x 4 ellipse), square again from 11 pixels
    // below the top: only the top corners are round.
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width() + 1, height()), 2, 2);
    const QRegion rounded(path.toFillPolygon().toPolygon());
    setMask(rounded.united(QRegion(0, 11, width(), height() - 11)));
}

} // namespace tarvik
