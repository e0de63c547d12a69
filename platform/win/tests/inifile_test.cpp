/*
 * Runs IniFile against real files in temporary folders: writeFile lays down exact bytes, the
 * object reads or changes them, and readFile and inodeOf inspect the disk without going through
 * the object. Contents are compared byte for byte, so line ends, comments and blank lines count as
 * much as values. Equal bytes cannot show whether a save took place, so the update tests compare
 * inode numbers as well. The last test leaves ini files and covers the process-wide executable
 * folder and shell opener, both of which it clears again.
 */
#include "platform/text/gbk.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tarvik;

namespace {
// The QFile closes when it goes out of scope, so the bytes are on disk by the time the caller has
// the path. The name is fixed: a second call for the same folder overwrites the first file.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes) {
    QString path = dir.filePath("configure.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}
// The file's identity on disk: every save puts a new file in place of the old one.
ino_t inodeOf(const QString& path) {
    // A failed stat gives 0, so two failures would compare equal; a caller has to rule out 0
    // before it relies on equality.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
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
    // The hexadecimal form is accepted: 0x1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(ini.ReadInteger("ljfs", "hex", 0), 31);
    // The stored text is "211" in quotes, so they must be gone before the conversion, or the
    // default 0 would come back.
    EXPECT_EQ(ini.ReadInteger("ip", "port", 0), 211);
    EXPECT_TRUE(ini.SectionExists("Login"));
    EXPECT_TRUE(ini.ValueExists("login", "EMPTY"));
    EXPECT_FALSE(ini.ValueExists("login", "x"));
    // Names come back in file order with the file's spelling. The later Port is a duplicate of
    // port and is not listed a second time.
    EXPECT_EQ(ini.ReadSection("ip"), (QStringList{"IP", "port"}));
    EXPECT_EQ(ini.ReadSections(), (QStringList{"IP", "LJFS", "login"}));
}

TEST(IniFile, FallsBackToGbk) {
    QTemporaryDir dir;
    // The GBK bytes of this name are not valid UTF-8, so reading them as UTF-8 cannot give the
    // name back.
    QByteArray gbk = "[login]\r\nczymc=" + GbkBytes(QString::fromUtf8("管理员")) + "\r\n";
    IniFile ini(writeFile(dir, gbk));
    EXPECT_EQ(ini.ReadString("login", "czymc"), QString::fromUtf8("管理员"));

    // These lines end in a bare \n, which has to split them just as \r\n does.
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
    // dlxx lands before the blank line, which goes on separating the two sections. count is
    // written after PX was added, yet it joins its own section further up rather than the end of
    // the file.
    EXPECT_EQ(readFile(path), QByteArray("; keep me\r\n[ip]\r\nip=a/\r\ndlxx=1\r\n\r\n[login]\r\nJXSH=2002\r\n"
                                         "time=x\r\ncount=3\r\n[PX]\r\ngrid1=a:b:c\r\n"));
    IniFile again(path);
    EXPECT_EQ(again.ReadString("login", "jxsh"), "2002");
    EXPECT_EQ(again.ReadString("px", "GRID1"), "a:b:c");

    ASSERT_TRUE(again.DeleteKey("login", "time"));
    // The blank line after the section's last key goes with the section. The comment at the top
    // stands before any section header and stays.
    ASSERT_TRUE(again.EraseSection("ip"));
    EXPECT_EQ(readFile(path), QByteArray("; keep me\r\n[login]\r\nJXSH=2002\r\ncount=3\r\n[PX]\r\ngrid1=a:b:c\r\n"));
}

TEST(IniFile, MissingFileReadsDefaultsAndIsCreatedOnWrite) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("System.ini"));
    EXPECT_EQ(ini.ReadString("PX", "k", "d"), "d");
    EXPECT_FALSE(ini.SectionExists("PX"));
    ASSERT_TRUE(ini.WriteString("PX", "k", QString::fromUtf8("客户:电话")));
    // A fresh object has to load the value from disk, so this checks the saved file and not what
    // the first object remembers.
    EXPECT_EQ(IniFile(dir.filePath("System.ini")).ReadString("px", "K"), QString::fromUtf8("客户:电话"));
}

TEST(IniFile, UnwritableFolderReportsFailure) {
    // Folders cannot be created under /proc even by root, so the save fails whoever runs the
    // tests.
    IniFile ini("/proc/no-such-dir/configure.ini");
    EXPECT_FALSE(ini.WriteString("a", "b", "c"));
}

// A save replaces the file and syncs it to disk, which costs a start-up that writes several keys:
// writes held between BeginUpdate and EndUpdate go to disk as one, and a write that changes nothing
// leaves the file alone.
TEST(IniFile, HeldWritesAndUnchangedWritesDoNotRewriteTheFile) {
    QTemporaryDir dir;
    const QByteArray before = "; kept\r\n[login]\r\njxsh=D001\r\n[port]\r\nport=80\r\n";
    const QString path = writeFile(dir, before);
    const ino_t first = inodeOf(path);
    // Without this, a failed stat here and another one later would pass for an untouched file.
    ASSERT_NE(first, ino_t(0));

    IniFile ini(path);
    // Only the case of the section name differs from the file. That is no change, so nothing may
    // be saved.
    EXPECT_TRUE(ini.WriteString("LOGIN", "jxsh", "D001"));
    EXPECT_TRUE(ini.WriteString("port", "port", "80"));
    EXPECT_EQ(inodeOf(path), first);
    EXPECT_EQ(readFile(path), before);

    ini.BeginUpdate();
    EXPECT_TRUE(ini.WriteString("login", "jxsh", "D002"));
    EXPECT_TRUE(ini.WriteString("login", "czymc", QString::fromUtf8("李四")));
    EXPECT_TRUE(ini.DeleteKey("port", "port"));
    EXPECT_TRUE(ini.WriteString("new", "k", "v"));
    EXPECT_EQ(inodeOf(path), first); // nothing on disk yet
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(ini.ReadString("login", "czymc"), QString::fromUtf8("李四")); // reads see the held writes
    EXPECT_TRUE(ini.EndUpdate());
    EXPECT_NE(inodeOf(path), first);
    // Deleting the only key of [port] leaves its header behind; EraseSection is what removes a
    // header.
    EXPECT_EQ(readFile(path), QString::fromUtf8("; kept\r\n[login]\r\njxsh=D002\r\nczymc=李四\r\n[port]\r\n"
                                                "[new]\r\nk=v\r\n")
                                  .toUtf8());

    // An update that changed nothing saves nothing; writes after it go to disk at once again.
    const ino_t second = inodeOf(path);
    ini.BeginUpdate();
    EXPECT_TRUE(ini.WriteString("login", "jxsh", "D002"));
    EXPECT_TRUE(ini.EndUpdate());
    EXPECT_EQ(inodeOf(path), second);
    EXPECT_TRUE(ini.WriteString("login", "jxsh", "D003"));
    EXPECT_NE(inodeOf(path), second);
    EXPECT_EQ(IniFile(path).ReadString("login", "jxsh"), "D003");
}

TEST(IniFile, HeldWritesReportAFailedSaveAtTheEnd) {
    IniFile ini("/proc/no-such-dir/configure.ini");
    ini.BeginUpdate();
    // While writes are held, true means only that the change was taken in. The disk error shows up
    // in the result of EndUpdate, so a caller that ignores that result loses the failure.
    EXPECT_TRUE(ini.WriteString("a", "b", "c"));
    EXPECT_FALSE(ini.EndUpdate());
}

TEST(System, ExeDirOverrideAndShellOpenerSeam) {
    QTemporaryDir dir;
    SetExeDir(dir.path());
    EXPECT_EQ(GetExeDir(), dir.path());
    // An empty path ends the override, so later tests see the usual folder again.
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
    // The opener holds a reference to the local list, so it has to be removed before the test
    // returns. The ASSERT below may return early and therefore comes after this.
    SetShellOpener(nullptr);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(file));
    EXPECT_EQ(opened[1].host(), "127.0.0.1");
}
