#include "prospects/tests/prospectsfixture.h"

#include "core/mainf.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "prospects/gkjd.h"
#include "prospects/gkjdtjmx.h"
#include "prospects/khlx.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace tarvik::testing {

FakeForm::FakeForm(const QString& className) {
    setObjectName(className);
    auto* row = new QHBoxLayout(this);
    for (const char* caption : {"保存", "跟进", "审核", "撤销审核"}) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        const QString c = b->text();
        connect(b, &QPushButton::clicked, this, [this, c] { pressed << c; });
        row->addWidget(b);
    }
    auto* level = new QComboBox(this);
    level->setObjectName(QStringLiteral("khlb"));
    row->addWidget(level);
}

bool FakeForm::buttonEnabled(const QString& caption) const {
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (b->text() == caption) return b->isEnabled();
    return false;
}

bool FakeForm::levelReadOnly() const {
    return findChild<QComboBox*>(QStringLiteral("khlb"))->property("readOnly").toBool();
}

void ProspectsTest::SetUp() {
    LoggedInTest::SetUp();
    SetFormRegistry(&registry_);
    registry_.add(QStringLiteral("Tgkjdf"), [] { return new Tgkjdf; });
    registry_.add(QStringLiteral("Tkhlx_f"), [] { return new Tkhlx_f; });
    registry_.add(QStringLiteral("Tgkjdtjmxf"), [] { return new Tgkjdtjmxf; });
    for (const char* cls : {"Tgkjdxjf", "Tgkjdgjf", "Tfdx", "Tpzjgf", "Tjsjl_f"}) {
        const QString name = QString::fromLatin1(cls);
        registry_.add(name, [name] { return new FakeForm(name); });
    }
    setToday(QStringLiteral("20261217"));
    // The salespeople visible to the operator, as the main window reads them after login.
    auto* frame = new Tmainf;
    QueryString(QStringLiteral("exec xszy :czymc"), QStringLiteral("s"), frame->VisibleSalespeople,
                {{QStringLiteral("czymc"), OperatorName}});
}

void ProspectsTest::TearDown() {
    if (mainf) {
        mainf->UpgradeStarted = QStringLiteral("1");
        delete mainf;
    }
    SetFormRegistry(nullptr);
    LoggedInTest::TearDown();
}

void ProspectsTest::setToday(const QString& yyyymmdd) {
    client().server().clock().set(
        QDateTime(QDate::fromString(yyyymmdd, QStringLiteral("yyyyMMdd")), QTime(10, 0)));
    QString date, time;
    GetServerDate(&date, &time, true);
    ServerDate = date.left(4) + QLatin1Char('-') + date.mid(4, 2) + QLatin1Char('-') + date.mid(6, 2);
}

int ProspectsTest::count(const QString& sql) {
    return client().server().scalar(sql).toInt();
}

QString ProspectsTest::text(const QString& sql) {
    return client().server().scalar(sql).toString().trimmed();
}

void ProspectsTest::exec(const QString& sql) {
    client().server().exec(sql);
}

} // namespace tarvik::testing
