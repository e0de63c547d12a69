#include "app/tests/writerightsfixture.h"

#include "app/allforms.h"
#include "appserver/writerights.h"
#include "core/sharedroutines.h"

namespace tarvik::testing {

QSet<QString>& DrivenWriteRights() {
    static QSet<QString> rights;
    return rights;
}

DrivenWriteRightsEntry::DrivenWriteRightsEntry(std::initializer_list<const char*> rights) {
    for (const char* r : rights)
        DrivenWriteRights().insert(QString::fromUtf8(r).toUpper());
}

void FormWriteRights::registerForms(FormRegistry&) {
    RegisterAllForms();
}

void FormWriteRights::logInWithout(const QStringList& without) {
    for (const QString& r : without)
        ASSERT_TRUE(DrivenWriteRights().contains(r.toUpper()))
            << r.toStdString() << " is refused here but not named by TARVIK_DRIVES_WRITE_RIGHTS";
    TestServer& ts = client().server();
    static int serial = 0;
    ++serial;
    const QString code = QStringLiteral("79%1").arg(serial, 4, 10, QLatin1Char('0'));
    const QString name = QString::fromUtf8("测试员") + QString::number(serial);
    ts.addOperatorWithEveryRightBut(code, name, QString::fromUtf8("李娜"), without);
    client().logInAgainAs({.op = name, .password = QStringLiteral("123456")});
    ASSERT_EQ(OperatorName, name);
    OperatorPosition = QString::fromUtf8("管理员");
    readVisibleSalespeople();
}

void FormWriteRights::logInAsAdministrator() {
    client().logInAgainAs(LoginAs());
    readVisibleSalespeople();
}

QString FormWriteRights::refusal(const QStringList& rights) {
    return WriteRights::declared().refusal(rights);
}

void FormWriteRights::readVisibleSalespeople() {
    if (!mainf) return;
    QueryString(QStringLiteral("exec xszy :czymc"), QStringLiteral("s"), mainf->VisibleSalespeople,
                {{QStringLiteral("czymc"), OperatorName}});
}

} // namespace tarvik::testing
