#include "platform/text/gbk.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes) {
    QString path = dir.filePath("configure.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}
QByteArray readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
} // namespace

TEST(IniFile, ReadsWithWindowsSemantics) {
    QTemporaryDir dir;
    QString path = writeFile(dir, "; comment\r\n[IP]\r\n  IP = 10.0.0.1/10.0.0.2/  \r\nport=\"211\"\r\n"
                                  "Port=999\r\n[LJFS]\r\nPort=abc\r\nhex=0x1F\r\n[login]\r\nempty=\r\n");
    IniFile ini(path);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"ip", "ip", "10.0.0.1/10.0.0.2/"}, // case-insensitive, trimmed
        {"IP", "PORT", "211"},              // quotes dropped, first duplicate wins
        {" Ip ", " port ", "211"},          // names trimmed
        {"login", "empty", ""},
        {"login", "missing", "dflt"},
        {"nosuch", "ip", "dflt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), QString::fromUtf8(c.expected)) << c.section << "/" << c.key;
    EXPECT_EQ(ini.ReadInteger("LJFS", "Port", 211), 211); // not a number: the default
    EXPECT_EQ(ini.ReadInteger("ljfs", "hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("ip", "port", 0), 211);
    EXPECT_TRUE(ini.SectionExists("Login"));
    EXPECT_TRUE(ini.ValueExists("login", "EMPTY"));
    EXPECT_FALSE(ini.ValueExists("login", "x"));
    EXPECT_EQ(ini.ReadSection("ip"), (QStringList{"IP", "port"}));
    EXPECT_EQ(ini.ReadSections(), (QStringList{"IP", "LJFS", "login"}));
}

TEST(IniFile, FallsBackToGbk) {
    QTemporaryDir dir;
    QByteArray gbk = "[login]\r\nczymc=" + GbkBytes(QString::fromUtf8("管理员")) + "\r\n";
    IniFile ini(writeFile(dir, gbk));
    EXPECT_EQ(ini.ReadString("login", "czymc"), QString::fromUtf8("管理员"));

    IniFile utf8(writeFile(dir, QString::fromUtf8("\xEF\xBB\xBF[login]\nczymc=张三\n").toUtf8()));
    EXPECT_EQ(utf8.ReadString("login", "czymc"), QString::fromUtf8("张三"));
}

TEST(IniFile, WritesKeepEverythingElse) {
    QTemporaryDir dir;
    QString path = writeFile(dir, "; keep me\r\n[ip]\r\nip=a/\r\n\r\n[login]\r\nJXSH=1001\r\ntime=x\r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.WriteString("LOGIN", "jxsh", "2002"));    // existing key, its spelling kept
    ASSERT_TRUE(ini.WriteString("ip", "dlxx", "1"));          // new key after the section's last key
    ASSERT_TRUE(ini.WriteString("PX", "grid1", "a:b:c"));     // new section at the end
    ASSERT_TRUE(ini.WriteInteger("login", "count", 3));
    EXPECT_EQ(readFile(path), QByteArray("; keep me\r\n[ip]\r\nip=a/\r\ndlxx=1\r\n\r\n[login]\r\nJXSH=2002\r\n"
                                         "time=x\r\ncount=3\r\n[PX]\r\ngrid1=a:b:c\r\n"));
    IniFile again(path);
    EXPECT_EQ(again.ReadString("login", "jxsh"), "2002");
    EXPECT_EQ(again.ReadString("px", "GRID1"), "a:b:c");

    ASSERT_TRUE(again.DeleteKey("login", "time"));
    ASSERT_TRUE(again.EraseSection("ip"));
    EXPECT_EQ(readFile(path), QByteArray("; keep me\r\n[login]\r\nJXSH=2002\r\ncount=3\r\n[PX]\r\ngrid1=a:b:c\r\n"));
}

TEST(IniFile, MissingFileReadsDefaultsAndIsCreatedOnWrite) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("System.ini"));
    EXPECT_EQ(ini.ReadString("PX", "k", "d"), "d");
    EXPECT_FALSE(ini.SectionExists("PX"));
    ASSERT_TRUE(ini.WriteString("PX", "k", QString::fromUtf8("客户:电话")));
    EXPECT_EQ(IniFile(dir.filePath("System.ini")).ReadString("px", "K"), QString::fromUtf8("客户:电话"));
}

TEST(IniFile, UnwritableFolderReportsFailure) {
    IniFile ini("/proc/no-such-dir/configure.ini");
    EXPECT_FALSE(ini.WriteString("a", "b", "c"));
}

TEST(System, ExeDirOverrideAndShellOpenerSeam) {
    QTemporaryDir dir;
    SetExeDir(dir.path());
    EXPECT_EQ(GetExeDir(), dir.path());
    SetExeDir(QString());
    EXPECT_NE(GetExeDir(), dir.path());

    QList<QUrl> opened;
    SetShellOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    QString file = writeFile(dir, "x");
    EXPECT_TRUE(ShellOpen(file));
    EXPECT_TRUE(ShellOpen("http://127.0.0.1/bbs"));
    SetShellOpener(nullptr);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(file));
    EXPECT_EQ(opened[1].host(), "127.0.0.1");
}
