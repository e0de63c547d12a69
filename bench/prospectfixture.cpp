/*
 * Builds a throwaway SQLite database of made-up customer rows and starts an in-process server on
 * it for benchmarks. The constructor initialises the file, fills the table through its own
 * connection, empties the log and only then creates the server. Two separate helpers work on
 * Linux's /proc: a benchmark can restart the memory peak before its work and read it afterwards.
 */
#include "prospectfixture.h"

#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/schemainstaller.h"

#include <QFile>

namespace tarvik {

void createProspectTable(Database& db, const QString& table, int rows) {
    // The table name is spliced into the text because SQL cannot bind an identifier.
    db.execScript(SchemaInstaller::translate(
        QStringLiteral(
            "create table %1 (zyh varchar(10) not null, jxsh varchar(10) not null, fgsh varchar(10),"
            " khdw varchar(100), lxr varchar(20), lxdh varchar(20), sj varchar(20), xb char(2), dz "
            "varchar(200),"
            " cx varchar(40), xh varchar(40), ys varchar(20), khlb char(3), xxly varchar(40), zhjg "
            "varchar(20),"
            " xsy varchar(20), jdrq char(8), zhgjsj char(14), xcgjrq char(8), gjcs int, yjgmrq char(8),"
            " ysje numeric(18,2), bz varchar(200), czy varchar(20), czsj char(14), sfzh varchar(20), zy "
            "varchar(40),"
            " nl int, UpdateRQ datetime, jhap varchar(200), primary key (zyh, jxsh))")
            .arg(table),
        db.dialect()));
    // One transaction for all rows spares SQLite a commit per insert.
    Transaction txn(db, true);
    // Values go by position, so they must follow the column order above. ?4 fills both lxdh and
    // sj.
    auto st = db.prepare(QString::fromUtf8("insert into %1 values (?1, 'A01', 'F01', ?2, ?3, ?4, "
                                           "?4, '男', ?5, '朗逸', '1.6L 自动舒适版',"
                                           " '珍珠白', 'A级', '展厅来店', '跟进中', ?6, '20240517', "
                                           "'20240517093015', '20240520', ?7, '20240601',"
                                           " ?8, '客户对价格比较敏感，希望有更多优惠', '管理员', "
                                           "'20240517093015', '110101199001011234', '工程师',"
                                           " ?9, '2024-05-17 09:30:15', '周末再次邀约到店试驾')")
                             .arg(table));
    static const char* surnames[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄"};
    for (int i = 0; i < rows; ++i) {
        // SQLite refuses new bindings on a stepped statement until it is reset.
        st->reset();
        // Seven padded digits keep text order equal to insertion order up to ten million rows.
        st->bind(1, QStringLiteral("K24%1").arg(i, 7, 10, QLatin1Char('0')));
        const QString name = QString::fromUtf8(surnames[i % 8]) + QString::fromUtf8("先生%1").arg(i % 1000);
        st->bind(2, name + QString::fromUtf8("（个人）"));
        st->bind(3, name);
        st->bind(4, QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')));
        st->bind(5, QString::fromUtf8("北京市朝阳区建国路%1号院%2号楼").arg(i % 300).arg(i % 20));
        // Dividing by 8 first gives eight consecutive rows the same salesperson while the customer
        // surname changes on each row.
        st->bind(6, QString::fromUtf8(surnames[(i / 8) % 8]) + QString::fromUtf8("销售"));
        st->bind(7, i % 9);
        st->bind(8, 150000.0 + (i % 100) * 1000.5);
        st->bind(9, 20 + i % 40);
        while (st->step()) {
        }
    }
    txn.commit();
}

ProspectServer::ProspectServer(const QString& table, int rows, bool withSchema) {
    path = dir.filePath(QStringLiteral("bench.db"));
    AppServer::initDatabase(path, withSchema);
    SqliteDatabase db(path);
    createProspectTable(db, table, rows);
    // The rows into the file and the write-ahead log emptied, before the server opens it: every
    // reader then finds its pages in the file instead of looking each one up in a log of a million
    // rows, which costs a read by how large the log is and so moves its figures from run to run.
    db.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
    server = std::make_unique<AppServer>(path);
}

long procStatusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // The key needs its colon: "VmRSS:" on "VmRSS: 1234 kB" leaves "1234 kB", whose first word is
    // the result.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
    return 0;
}

bool resetPeakRss() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

} // namespace tarvik
