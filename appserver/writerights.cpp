/*
 * Turns declaration lines into a lookup from a write (kind, table, column) to the rights that
 * permit it, and words the refusals. fromText parses the lines and passes each write to add, which
 * fills the maps; declared merges the embedded files through the same add, and permit and
 * savePermit read the result. Rights are folded to upper case and names to lower case while
 * parsing, so lookups must fold names too. Beside this stand the audit, whose one path is shared
 * under one mutex, and a fixed table of records that the server keeps itself.
 */
#include "appserver/writerights.h"

#include "platform/data/errors.h"

#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <algorithm>

namespace tarvik {

namespace {

// An update of xsht.zt gives "1\nxsht\nzt". Parsed names hold no whitespace, so two declarations
// cannot run together into one key. Table and column are filled in by one arg call, so a "%3"
// inside a table name stays as it is.
QString keyOf(WriteRights::Write write, const QString& table, const QString& column) {
    return QStringLiteral("%1\n%2\n%3").arg(int(write)).arg(table, column);
}

// An empty name fails as well, which is what rejects "update xsht." and "exec p()".
bool plainName(const QString& s) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.match(s).hasMatch();
}

} // namespace

const WriteRights& WriteRights::declared() {
    // Built on the first call and then shared; C++ lets one thread build it while others wait. If
    // a line does not read, the ServerError leaves from here and the next call tries again.
    static const WriteRights rights = [] {
        QStringList files;
        for (QDirIterator it(QStringLiteral(":/writerights"), {QStringLiteral("writerights.txt")},
                             QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            files << it.next();
        // The merge order decides the order of rights in a refusal and which caption is kept, so
        // it must not depend on the directory listing.
        files.sort();
        WriteRights out;
        for (const QString& path : files) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) continue;
            const WriteRights one = fromText(QString::fromUtf8(f.readAll()), path);
            for (const Entry& e : one.entries_) {
                // add fills the captions per key but not captions_, so these are carried over
                // here; open and none lines have no entry there.
                if (one.captions_.contains(e.right)) out.captions_.insert(e.right, one.captions_.value(e.right));
                out.add(e);
            }
        }
        return out;
    }();
    return rights;
}

WriteRights WriteRights::fromText(const QString& text, const QString& origin) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    WriteRights out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (const qsizetype hash = line.indexOf(QLatin1Char('#')); hash >= 0) line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty()) continue;
        // Quotes the untouched line, comment included, and counts lines from 1.
        const auto bad = [&] {
            return ServerError(
                QStringLiteral("%1 第 %2 行无法识别：%3").arg(origin).arg(n + 1).arg(lines[n].trimmed()));
        };
        QStringList words = line.split(space, Qt::SkipEmptyParts);
        // The least a line can hold is a right, a caption, an operation and a name. The caption is
        // a single word, so it cannot contain blanks.
        if (words.size() < 4) throw bad();
        const QString right = words.takeFirst().toUpper();
        const QString caption = words.takeFirst();
        if (right.contains(QLatin1Char(';'))) throw bad();
        if (right != QLatin1String(kOpen) && right != QLatin1String(kNone))
            out.captions_.insert(right, caption);
        // Joined again before splitting, so that "a;b", "a; b" and "a ; b" read alike; a ';' at
        // the end of the line is harmless.
        for (const QString& part : words.join(QLatin1Char(' ')).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList w = part.trimmed().split(space, Qt::SkipEmptyParts);
            if (w.size() != 2) throw bad();
            const QString op = w[0].toLower();
            QString table = w[1].toLower(), column;
            Write write;
            if (op == QLatin1String("insert"))
                write = Insert;
            else if (op == QLatin1String("update"))
                write = Update;
            else if (op == QLatin1String("delete"))
                write = Delete;
            else if (op == QLatin1String("exec"))
                write = Exec;
            else
                throw bad();
            if (const qsizetype open = table.indexOf(QLatin1Char('(')); open >= 0) {
                if (write != Exec || !table.endsWith(QLatin1Char(')'))) throw bad();
                // For "wx_del(jxsrkml)" open is 6 and the size 15, so 7 characters from position 7
                // are taken: "jxsrkml".
                column = table.mid(open + 1, table.size() - open - 2);
                table.truncate(open);
                if (!plainName(column)) throw bad();
            } else if (const qsizetype dot = table.indexOf(QLatin1Char('.')); dot >= 0) {
                // Inserts and deletes concern whole rows, so only an update may name a column. The
                // split is at the first dot; a second one stays in the column and fails plainName.
                if (write != Update) throw bad();
                column = table.mid(dot + 1);
                table.truncate(dot);
                if (!plainName(column)) throw bad();
            }
            if (!plainName(table)) throw bad();
            out.add(Entry{right, write, table, column, caption});
        }
    }
    return out;
}

// Appends to byKey_ and captionsByKey_ together, so that index i means the same line in both. A
// right repeated for the same write keeps its first caption, while entries_ still records the
// repetition.
void WriteRights::add(const Entry& e) {
    const QString key = keyOf(e.write, e.table, e.column);
    QStringList& rights = byKey_[key];
    if (!rights.contains(e.right)) {
        rights << e.right;
        captionsByKey_[key] << e.caption;
    }
    entries_ << e;
    named_.insert(e.table);
    if (e.right == QLatin1String(kOpen) || e.right == QLatin1String(kNone)) return;
    if (!rights_.contains(e.right)) {
        // Inserting at the lower bound keeps rights_ sorted at all times, which lower_bound itself
        // relies on.
        rights_.insert(std::lower_bound(rights_.begin(), rights_.end(), e.right), e.right);
    }
}

// An unknown key gives a Permit with nothing set, which is how an undeclared write shows. Open and
// none become flags and are left out of both lists, so rights and captions stay in step.
WriteRights::Permit WriteRights::linesOf(const QString& key) const {
    Permit out;
    auto it = byKey_.constFind(key);
    if (it == byKey_.constEnd()) return out;
    const QStringList captions = captionsByKey_.value(key);
    for (qsizetype i = 0; i < it.value().size(); ++i) {
        const QString& r = it.value()[i];
        if (r == QLatin1String(kOpen)) {
            out.open = true;
        } else if (r == QLatin1String(kNone)) {
            out.none = true;
        } else {
            out.rights << r;
            out.captions << captions.value(i);
        }
    }
    return out;
}

WriteRights::Permit WriteRights::permit(Write write, const QString& table, const QString& column) const {
    const QString t = table.toLower();
    const QString c = column.toLower();
    if ((write == Update || write == Exec) && !c.isEmpty()) {
        const QString key = keyOf(write, t, c);
        // The column's lines replace the table's rather than add to them: a right declared only
        // for "update xsht" does not permit xsht.zt once some line names that column.
        if (byKey_.contains(key)) return linesOf(key);
    }
    return linesOf(keyOf(write, t, QString()));
}

WriteRights::Permit WriteRights::savePermit(const QString& table) const {
    Permit save = permit(Insert, table);
    // When nothing permits the insert, its permit goes back unchanged, with its none flag, and the
    // update's rights are not added.
    if (!save.declared()) return save;
    const Permit update = permit(Update, table);
    save.open = save.open || update.open;
    // Insert rights A, B and update rights B, C give A, B, C; B keeps the insert's caption.
    for (qsizetype i = 0; i < update.rights.size(); ++i) {
        if (save.rights.contains(update.rights[i])) continue;
        save.rights << update.rights[i];
        save.captions << update.captions.value(i);
    }
    return save;
}

QStringList WriteRights::required(Write write, const QString& table, const QString& column) const {
    return permit(write, table, column).rights;
}

QString WriteRights::refusal(const Permit& permit) {
    QStringList named;
    for (qsizetype i = 0; i < permit.rights.size(); ++i) {
        const QString& r = permit.rights[i];
        const QString c = permit.captions.value(i);
        // Gives "销售合同·确认（B010611）", or the bare code where no caption is known.
        named << (c.isEmpty() ? r : QStringLiteral("%1（%2）").arg(c, r));
    }
    return QStringLiteral("对不起，您没有该功能的操作权限：%1").arg(named.join(QStringLiteral("、")));
}

QString WriteRights::undeclaredRefusal(Write write, const QString& table, const QString& column) {
    // Indexed by the Write value, so the order must follow the enum; the same holds for ops in
    // writeAudit.
    static const char* const verbs[] = {"新增", "修改", "删除", "执行"};
    // Cut to 64 characters to keep the message short whatever name was asked for.
    QString what = table.toLower().left(64);
    if (write == Update && !column.isEmpty()) what += QLatin1Char('.') + column.toLower().left(64);
    return QStringLiteral("对不起，您没有该功能的操作权限：%1 %2").arg(QString::fromUtf8(verbs[write]), what);
}

QString WriteRights::refusal(const Permit& permit, Write write, const QString& table, const QString& column) const {
    // A none permit carries no rights, so it is told in the same way as an undeclared write.
    return permit.rights.isEmpty() ? undeclaredRefusal(write, table, column) : refusal(permit);
}

namespace {

QMutex& auditMutex() {
    static QMutex mutex;
    return mutex;
}

// Hands out a reference to the shared path, so callers hold auditMutex while they use it.
QString& auditPath() {
    static QString path;
    return path;
}

} // namespace

QString WriteAudit::file() {
    QMutexLocker lock(&auditMutex());
    return auditPath();
}

void WriteAudit::setFile(const QString& path) {
    {
        // The inner block frees the mutex before the warning, so a message handler may call file()
        // without blocking on it.
        QMutexLocker lock(&auditMutex());
        auditPath() = path;
    }
    if (!path.isEmpty())
        qWarning("%s", qPrintable(QStringLiteral("写入审计已开启：未声明的写入不被拒绝，记入 %1").arg(path)));
}

bool writeAudit(WriteRights::Write write, const QString& table, const QString& column) {
    // file() locks the mutex itself, and QMutex is not recursive, so this must come before the
    // lock below.
    const QString path = WriteAudit::file();
    if (path.isEmpty()) return false;
    // Linux separates the arguments in this file with NUL bytes, shown here as blanks. It is read
    // once, and stays empty if it cannot be opened.
    static const QString program = [] {
        QFile f(QStringLiteral("/proc/self/cmdline"));
        QByteArray line;
        if (f.open(QIODevice::ReadOnly)) line = f.readAll();
        line.replace('\0', ' ');
        return QString::fromUtf8(line).trimmed();
    }();
    static const char* const ops[] = {"insert", "update", "delete", "exec"};
    // Spelled as fromText reads it, for example "update xsht.zt" or "exec wx_del(jxsrkml)"; a
    // procedure's argument keeps its case.
    QString what = QStringLiteral("%1 %2").arg(QLatin1String(ops[write]), table.toLower());
    if (!column.isEmpty())
        what += write == WriteRights::Exec ? QStringLiteral("(%1)").arg(column) : QLatin1Char('.') + column.toLower();
    // Held through the append so that lines from several threads do not mix.
    QMutexLocker lock(&auditMutex());
    QFile f(path);
    if (f.open(QIODevice::Append | QIODevice::Text)) f.write((what + QLatin1Char('\t') + program + QLatin1Char('\n')).toUtf8());
    return true;
}

namespace {

// The records the server keeps and how a refused write of one is told.
const QHash<QString, QString>& keptRecords() {
    static const QHash<QString, QString> records{
        {QStringLiteral("czrz"), QStringLiteral("登录记录")},
        // The stock counted by the day's and the month's snapshots.
        {QStringLiteral("jxskcjc"), QStringLiteral("库存检查记录")},
        {QStringLiteral("jxs_clkc_jc"), QStringLiteral("月末库存记录")},
        // When a work order's copy into the other repair system began and ended.
        {QStringLiteral("t_copy_wt"), QStringLiteral("委托书复制记录")}};
    return records;
}

} // namespace

bool keptByServer(const QString& table) {
    return keptRecords().contains(table.toLower());
}

// Meant for tables that keptByServer accepts; for another the record's name would be empty.
QString keptByServerRefusal(const QString& table) {
    return QStringLiteral("%1由服务器记录，不能修改").arg(keptRecords().value(table.toLower()));
}

} // namespace tarvik
