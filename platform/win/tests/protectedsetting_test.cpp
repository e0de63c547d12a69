// Secrets in settings files: kept unreadable in the file, read back by the same user, refused when
// changed, and an old clear value still read.

#include "platform/win/inifile.h"
#include "platform/win/protectedsetting.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;

TEST(ProtectedSetting, ASecretRoundTripsWithoutStandingInTheFile) {
    QTemporaryDir dir;
    SetProtectedStoreKeyFile(dir.filePath(QStringLiteral("keys/store.key")));
    IniFile ini(dir.filePath(QStringLiteral("configure.ini")));
    for (const QString& secret : {QStringLiteral("s3cret!"), QStringLiteral("密码 with spaces"), QString()}) {
        SCOPED_TRACE(secret.toStdString());
        ASSERT_TRUE(WriteProtected(ini, QStringLiteral("login"), QStringLiteral("Password"), secret));
        EXPECT_EQ(ReadProtected(ini, QStringLiteral("login"), QStringLiteral("Password")), secret);
        QFile f(ini.fileName());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        if (!secret.isEmpty()) {
            EXPECT_FALSE(QString::fromUtf8(f.readAll()).contains(secret));
        }
    }
    EXPECT_EQ(QFile::permissions(dir.filePath(QStringLiteral("keys/store.key"))),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // The same secret twice is stored differently.
    EXPECT_NE(ProtectText(QStringLiteral("x")), ProtectText(QStringLiteral("x")));
    SetProtectedStoreKeyFile(QString());
}

TEST(ProtectedSetting, OldClearValuesReadAndChangedOnesAreRefused) {
    QTemporaryDir dir;
    SetProtectedStoreKeyFile(dir.filePath(QStringLiteral("store.key")));
    EXPECT_EQ(UnprotectText(QStringLiteral("plain")), QStringLiteral("plain"));
    QString stored = ProtectText(QStringLiteral("abcdef"));
    const int last = stored.size() - 3;
    stored[last] = stored[last] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_EQ(UnprotectText(stored), QString());
    const QString good = ProtectText(QStringLiteral("abcdef"));
    // Another user's key (another key file) does not read it.
    SetProtectedStoreKeyFile(dir.filePath(QStringLiteral("other.key")));
    EXPECT_EQ(UnprotectText(good), QString());
    EXPECT_EQ(UnprotectText(QStringLiteral("enc:")), QString());
    EXPECT_EQ(UnprotectText(QStringLiteral("gcm:")), QString());
    EXPECT_TRUE(good.startsWith(QStringLiteral("gcm:"))); // sealed with AES-256-GCM
    SetProtectedStoreKeyFile(QString());
}
