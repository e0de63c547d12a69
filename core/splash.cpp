#include "core/splash.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace tarvik {

QPointer<Tloadingf> loadingf;

Tloadingf::Tloadingf(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("loadingf"));
    setWindowTitle(QStringLiteral("loading..."));
    setFixedSize(420, 150);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x2b, 0x5d, 0x9c));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    Label1 = new QLabel(QStringLiteral("欢迎使用VornelQIRN系统，"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    Label1->setFont(big);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(Label1);
    layout->addStretch();
    layout->addWidget(Label2);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void ShowSplash(const QString& step) {
    if (!loadingf) loadingf = new Tloadingf;
    loadingf->Label2->setText(step);
    loadingf->show();
    QCoreApplication::processEvents();
}

void SetSplashStep(const QString& step) {
    if (loadingf) loadingf->Label2->setText(step);
    QCoreApplication::processEvents();
}

void HideSplash() {
    if (loadingf) loadingf->hide();
}

void CloseSplash() {
    if (!loadingf) return;
    Tloadingf* form = loadingf;
    loadingf = nullptr;
    form->close();
    delete form;
}

} // namespace tarvik
