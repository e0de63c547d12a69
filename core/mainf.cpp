#include "core/mainf.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "core/splash.h"
#include "core/startup.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>

namespace tarvik {

Tmainf* mainf = nullptr;

namespace {

const int kPanelWidths[] = {200, 200, 120, 120, 200, 200, 50};

QString systemParameter(const QString& code) {
    QString value;
    QueryString(QStringLiteral("select mc from cssz where bh = :bh"), QStringLiteral("mc"), value,
                {{QStringLiteral("bh"), code}});
    return value;
}

} // namespace

QString ChineseDateText(const QString& serverDate) {
    if (serverDate.size() < 10) return QString();
    return serverDate.left(4) + QStringLiteral("年") + QString::number(serverDate.mid(5, 2).toInt()) +
           QStringLiteral("月") + QString::number(serverDate.mid(8, 2).toInt()) + QStringLiteral("日");
}

Tmainf::Tmainf(QWidget* parent) : MainFrame(parent) {
    setObjectName(QStringLiteral("mainf"));
    mainf = this;
    setWindowTitle(QStringLiteral("整车销售经销商端"));
    mdiArea()->setBackground(QColor(0xfb, 0xf6, 0xe6)); // cream
    for (int i = 0; i < 7; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFixedWidth(kPanelWidths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        if (i >= 2 && i <= 5) panel->setAlignment(Qt::AlignCenter);
        // The last panel reaches to the right edge.
        if (i == 6) {
            panel->setMinimumWidth(kPanelWidths[i]);
            panel->setMaximumWidth(QWIDGETSIZE_MAX);
            statusBar()->addWidget(panel, 1);
        } else {
            statusBar()->addWidget(panel);
        }
        StatusPanels.append(panel);
    }
}

Tmainf::~Tmainf() {
    if (mainf == this) mainf = nullptr;
}

QString Tmainf::StatusText(int panel) const {
    return panel >= 0 && panel < StatusPanels.size() ? StatusPanels[panel]->text() : QString();
}

void Tmainf::showEvent(QShowEvent* event) {
    MainFrame::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    FormShow();
}

void Tmainf::FormShow() {
    SetSplashStep(QStringLiteral("主程序初始化......"));

    // Today is the server's date for the whole run.
    GetServerDate(&ServerDateCompact, &ServerTimeCompact);
    ServerDate = ServerDateCompact.mid(0, 4) + QLatin1Char('-') + ServerDateCompact.mid(4, 2) +
                 QLatin1Char('-') + ServerDateCompact.mid(6, 2);
    ServerTime = ServerTimeCompact.mid(0, 2) + QLatin1Char(':') + ServerTimeCompact.mid(2, 2) +
                 QLatin1Char(':') + ServerTimeCompact.mid(4, 2);

    setWindowTitle(QStringLiteral("【") + dm->SystemTitle + QStringLiteral("】"));

    StatusPanels[0]->setText(QStringLiteral("  【") + DealerCode + QStringLiteral("】") + DealerShortName);
    if (!BranchShortName.isEmpty())
        StatusPanels[1]->setText(QStringLiteral("【") + BranchCode + QStringLiteral("】") + BranchShortName);
    StatusPanels[4]->setText(QStringLiteral("系统版本号:") + dm->ProgramVersion);
    StatusPanels[5]->setText(QStringLiteral("数据库版本号:") + dm->DatabaseVersion);
    StatusPanels[6]->setText(QString::fromUtf8(kSlogan));
    StatusPanels[3]->setText(ChineseDateText(ServerDate));
    StatusPanels[2]->setText(QStringLiteral("操作员：") + OperatorName.trimmed());

    const QString tip = systemParameter(QStringLiteral("TS"));
    if (!tip.isEmpty()) MessageBox(tip, QStringLiteral("温馨提示"), MsgIcon::Information);

    CloseSplash();

    ICCardParameter = systemParameter(QStringLiteral("IC"));
    SiteCompanyName = systemParameter(QStringLiteral("01"));

    // The start code of the command line names a function that the dispatcher opens once it exists.
    StartFunction = StartFunctionTarget(dm->StartFunctionCode);
}

bool Tmainf::FormCloseQuery() {
    if (UpgradeStarted == QLatin1String("1")) {
        try {
            if (dm && dm->SocketConnection1->connected()) dm->SocketConnection1->close();
        } catch (...) {
        }
        return true;
    }
    if (MessageBox(QStringLiteral("您确定要退出本系统吗？"), QStringLiteral("提示！"), MsgIcon::Question,
                   {mbYes, mbNo}, mbNo) != mbYes)
        return false;
    try {
        if (dm && dm->SocketConnection1->connected()) dm->SocketConnection1->close();
    } catch (...) {
    }
    return true;
}

void Tmainf::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    MainFrame::closeEvent(event);
}

} // namespace tarvik
