// Function rights held by the server: a write a subsystem declares with rights is refused, through
// every path a client has (a statement, a dataset's change log, a procedure call, the ExcSql method),
// to an operator holding none of them, in the client's own words naming the action; the login
// record is written by the server alone. On the demo installation, through the socket server.
#include "appserver/appserver.h"
#include "appserver/writerights.h"
#include "appserver/procedures/registry.h"
#include "appserver/sessionrules.h"
#include "platform/data/errors.h"
#include "testing/refusal.h"
#include "testing/serverswitches.h"
#include "testing/testparams.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace tarvik;

namespace {
namespace writerights {

QString S(const char* s) {
    return QString::fromUtf8(s);
}

const QString kRefused = QStringLiteral("对不起，您没有该功能的操作权限");

class WriteRightsTest : public ::testing::TestWithParam<TestBackend> {
  protected:
    WriteRightsTest() : ts(TestData::Demo, GetParam()) { ts.server().setLoginRequired(true); }

    std::unique_ptr<SocketConnection> connect(const QString& op, const QString& password) {
        auto c = ts.connectSocket();
        EXPECT_EQ(TestServer::logIn(*c, op, password, S("100001")), S("0")) << op.toStdString();
        return c;
    }
    std::unique_ptr<SocketConnection> admin() { return connect(S("管理员"), S("admin")); }
    std::unique_ptr<SocketConnection> zhangWei() { return connect(S("张伟"), S("123456")); }
    std::unique_ptr<SocketConnection> liNa() { return connect(S("李娜"), S("123456")); }

    // An operator of dealer 100001 (password "123456", position 销售顾问) who holds every right of the
    // catalogue and every declared one but those given.
    std::unique_ptr<SocketConnection> allBut(const QStringList& without) {
        static int serial = 0;
        const QString code = QStringLiteral("7%1").arg(++serial, 5, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("测试%1").arg(serial);
        ts.addOperatorWithEveryRightBut(code, name, S("张伟"), without);
        return connect(name, S("123456"));
    }

    // The server's refusal, empty when it ran; a database's error is named as such.
    static QString refusal(const std::function<void()>& f) {
        try {
            return tarvik::testing::refusal(f);
        } catch (const Error& e) {
            return S("(database) ") + e.message();
        }
    }
    static QString run(AppServerConnection& c, const QString& sql) {
        return refusal([&] { c.execute(S("dsp_tmp"), sql, {}); });
    }
    static QString runByMethod(AppServerConnection& c, const QString& sql) {
        // The method answers "1", else the refusal.
        QVariantList args{sql};
        const QString answer = c.call(S("ExcSql"), args).toString();
        return answer == QLatin1String("1") ? QString() : answer;
    }
    // Deletes the rows a select reads through a change log, as a list form's 删除 does.
    static QString deleteByChangeLog(AppServerConnection& c, const QString& table, const QString& select) {
        return refusal([&] {
            const DataPacket rows = c.getRecords(S("dsp_tmp"), select, {});
            DeltaPacket d;
            d.fields = rows.fields;
            d.tableName = table;
            for (const Row& r : rows.rows) {
                RowChange ch;
                ch.kind = RowChange::Delete;
                ch.oldValues = r;
                d.changes << ch;
            }
            const ApplyResult res = c.applyUpdates(S("dsp_tmp"), select, d, 0);
            if (res.errorCount > 0) throw ServerError(res.errors.value(0).message);
        });
    }
    // Sets one column of the rows a select reads through a change log, as a document form's save does.
    static QString updateByChangeLog(AppServerConnection& c, const QString& table, const QString& select,
                                     const QString& column, const QVariant& value) {
        return refusal([&] {
            const DataPacket rows = c.getRecords(S("dsp_tmp"), select, {});
            DeltaPacket d;
            d.fields = rows.fields;
            d.tableName = table;
            const int f = rows.fieldIndex(column);
            for (const Row& r : rows.rows) {
                RowChange ch;
                ch.kind = RowChange::Modify;
                ch.oldValues = r;
                ch.newValues = r;
                ch.changed.fill(false, rows.fields.size());
                ch.newValues[f] = value;
                ch.changed[f] = true;
                d.changes << ch;
            }
            const ApplyResult res = c.applyUpdates(S("dsp_tmp"), select, d, 0);
            if (res.errorCount > 0) throw ServerError(res.errors.value(0).message);
        });
    }
    int count(const char* sql) { return ts.scalar(S(sql)).toInt(); }

    // The operator of allBut for a set of rights left out, made and logged in once per set: the check
    // over every declaration meets the same sets again and again, and an operator and a login per
    // write made its time depend on the machine's speed. Fewer sessions stay open than the server
    // lets one address hold.
    SocketConnection& holdingAllBut(QStringList without) {
        without.sort();
        const QString key = without.join(u' ');
        if (auto it = holdingAllBut_.find(key); it != holdingAllBut_.end()) return *it->second;
        if (holdingAllBut_.size() >= 200) holdingAllBut_.clear();
        return *holdingAllBut_.emplace(key, allBut(without)).first->second;
    }

    TestServer ts;

  private:
    std::map<QString, std::unique_ptr<SocketConnection>> holdingAllBut_; // goes before the server
};
TARVIK_ON_EVERY_BACKEND(WriteRightsTest);

// 张伟 holds no 删除 of the prospects: neither his statement nor his change log deletes one; 李娜 and
// the administrator, who hold it, delete.
// The writes of forms whose buttons check no right of their own are held to the rights of the tree
// entries that open them (车辆查询 R0304, 短信简报 S0213, 库间维护 B0412); the month-end snapshot is
// called by no client; the system settings write their own codes, and every other parameter row
// needs the base settings' right (S0100). Each write is refused through the raw socket to an
// operator holding every right but those, the data unchanged, and made by one holding them.
TEST_P(WriteRightsTest, AFormsWritesNeedTheRightsOfTheEntriesThatOpenIt) {
    ts.exec(S("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('100001', '', 'ESCZBSH', '1');"
              "insert into b_dxtx (lb, dm, jsr, memo, jxsh) values ('1', 'T1', '13900000000', '测试', 'AAAAAA')"));
    struct Case {
        const char* sql;
        QStringList without; // the rights the refused operator lacks
        const char* reading; // what the write would change
        bool allowedWithTheRights;
    };
    const Case cases[] = {
        {"update clmxzk set jj = 2 where jxsh = '100001'", {S("R0304"), S("B050312")},
         "select coalesce(sum(jj), 0) from clmxzk", true},
        {"exec sp_clxxdel 'LNOSUCHVEHICLE0001', '100001'", {S("R0304")}, "select count(*) from clmxzk", true},
        {"exec sp_clxxgx 'LNOSUCHVEHICLE0001', '100001'", {S("R0304")}, "select count(*) from clmxzk", true},
        {"insert into cljjtz (dph, jxsh, bh, jj) values ('LNOSUCHVEHICLE0001', '100001', 9, 2)",
         {S("R0304"), S("B050312")}, "select count(*) from cljjtz", true},
        {"update cljjtz set tzrq = '20261201'", {S("R0304")}, "select count(*) from cljjtz where tzrq = '20261201'",
         true},
        {"insert into jxsfl (jxsh, dph, fllx, je, zt) values ('100001', 'LNOSUCHVEHICLE0001', '测试', 60000, '1')",
         {S("R0304"), S("B0306")}, "select count(*) from jxsfl", true},
        {"delete from b_dxtx where dm = 'T1'", {S("S0213")}, "select count(*) from b_dxtx", true},
        {"insert into whxm (jxsh, xmbh, whxm) values ('100001', 'T99', '测试项目')", {S("B0412")}, "select count(*) from whxm",
         true},
        {"update jxs_cssz set mc = '0' where bh = 'ESCZBSH'", {S("S0100")},
         "select mc from jxs_cssz where bh = 'ESCZBSH'", true},
        {"delete from jxs_cssz where bh = 'ESCZBSH'", {S("S0100")}, "select count(*) from jxs_cssz", true},
        {"insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('100001', '', 'MYCODE', '1')", {S("S0100"), S("S0209")},
         "select count(*) from jxs_cssz", true},
        {"exec sp_jxs_cssz 'ESCZBSH', 'delete', '', '0'", {S("S0100")}, "select count(*) from jxs_cssz", true},
        {"exec sp_jxs_cssz 'MYCODE', 'put', '', 'mc', '1', '0'", {S("S0100")}, "select count(*) from jxs_cssz",
         true},
        {"exec sp_jxs_cssz 'DXFS', 'put', '', 'mc', '发送短信', '0'", {S("S0212"), S("S0100")},
         "select count(*) from jxs_cssz where bh = 'DXFS'", true},
        {"exec sp_jxs_clkc_jc", {}, "select count(*) from jxs_clkc_jc", false},
    };
    auto a = admin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString before = ts.rows(S(c.reading));
        SocketConnection& without = holdingAllBut(c.without);
        EXPECT_TRUE(run(without, S(c.sql)).startsWith(kRefused));
        EXPECT_EQ(ts.rows(S(c.reading)), before);
        const QString allowed = run(*a, S(c.sql));
        EXPECT_EQ(allowed.startsWith(kRefused), !c.allowedWithTheRights) << allowed.toStdString();
    }
    // The system settings' own code is written by one who holds the system settings' right alone.
    SocketConnection& settings = holdingAllBut({S("S0100")});
    EXPECT_EQ(run(settings, S("exec sp_jxs_cssz 'GXKH', 'put', '', 'mc', '共享客户资料', '0'")), QString());
    EXPECT_EQ(count("select count(*) from jxs_cssz where bh = 'GXKH' and jxsh = '100001'"), 1);
}

// The audit of undeclared writes (a switch of the tests alone) lets a write no line names through into
// its file, and never one a "none" line names: that stays refused, the administrator's too.
TEST_P(WriteRightsTest, TheAuditOfUndeclaredWritesNeverOpensANoneLine) {
    QTemporaryDir dir;
    const QString file = dir.filePath(S("audit.txt"));
    auto a = admin();
    ServerTestSwitches::auditUndeclaredWrites(file);
    const QString none = run(*a, S("exec sp_get_shortzyh 'audit', '2612'"));
    const QString undeclared = run(*a, S("update cljjtz set rq = rq where 1 = 0 and czymc = 'audit'"));
    ServerTestSwitches::auditUndeclaredWrites(QString());
    EXPECT_EQ(none, WriteRights::undeclaredRefusal(WriteRights::Exec, S("sp_get_shortzyh")));
    EXPECT_EQ(undeclared, QString());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString audited = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(audited.startsWith(S("update cljjtz.rq"))) << audited.toStdString();
    EXPECT_FALSE(audited.contains(S("sp_get_shortzyh")));
}

// A document number is always the session's dealer's: another dealer named as the third argument
// draws the own dealer's numbers (by an operator holding no right, where everyone may save the
// kind's documents, and by the own dealer's administrator), and the other dealer's next number is
// the one it would have had.
TEST_P(WriteRightsTest, ANumberDrawnIsTheSessionsDealers) {
    auto other = ts.connectSocket();
    ASSERT_EQ(TestServer::logIn(*other, S("管理员"), S("admin"), S("200001")), S("0"));
    auto own = allBut(WriteRights::declared().rights());
    auto ownAdmin = admin();
    const auto draw = [](AppServerConnection& c, const char* sql) {
        return c.getRecords(S("dsp_tmp"), S(sql), {}).rows.value(0).value(0).toString();
    };
    const QString first = draw(*other, "exec sp_getddh 'klb', '2612', '200001'");
    const QString reserved = S("select count(*) from sys_docno where dealer = '200001'");
    const int before = ts.scalar(reserved).toInt();
    struct Case {
        const char* sql;
        bool openToAll; // the kind's documents are saved by everyone
    };
    for (const Case& c : {Case{"exec sp_getddh 'klb', '2612', '200001'", true},
                          Case{"exec sp_getddh 'dhjl', '2612', '200001'", true},
                          Case{"exec sp_getzyh_esc 'esc_gkjd_cg', '20261201', '200001', '1'", false},
                          Case{"exec sp_getzyh_esc 'esc_cg_ddml', '20261201', '200001'", false}}) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(run(*own, S(c.sql)).isEmpty(), c.openToAll);
        EXPECT_EQ(run(*ownAdmin, S(c.sql)), QString());
        EXPECT_EQ(ts.scalar(reserved).toInt(), before);
    }
    EXPECT_EQ(draw(*other, "exec sp_getddh 'klb', '2612', '200001'").toLongLong(), first.toLongLong() + 1);
}

// A document number is drawn by its document's save: an operator who may save none of a kind's
// documents (neither insert a new one nor update a stored one) may not draw that kind's numbers (and
// so cannot use them up for the month), through the raw socket, in the words of the saves' refusal,
// and nothing is reserved; one who holds one of the insert's rights draws, and so does one who holds
// only one of the update's (the return request's and the letter's saves of a stored document draw a
// number too). A kind whose documents every operator inserts (the showroom counter's klb, the
// dealer's own promotion plans) stays open to everyone. A used-car deal's number is one of the
// deals' series whatever kind is named. A kind whose documents no client's statement inserts (the
// orders and the dealers' returns, which their procedures save and number; the manufacturer's and
// the head office's documents; those nothing of this system makes) is drawn by no client, the
// administrator neither; the order's save still numbers its order, on the server.
TEST_P(WriteRightsTest, AnOperatorWhoMayNotSaveAKindCannotExhaustItsNumbers) {
    enum Drawn { BySavers, ByEveryone, ByNoClient };
    struct Case {
        const char* sql;
        const char* table; // the kind's documents
        Drawn drawn;       // BySavers: refused to one holding none of the saves' rights; ByEveryone:
                           // drawn by one holding no right; ByNoClient: refused to every session
    };
    const Case cases[] = {
        {"exec sp_getzyh 'jxsrkml', '202612', '100001'", "jxsrkml", BySavers},
        {"exec sp_getzyh 'dbml', '202612', '100001'", "dbml", BySavers},
        {"exec sp_getzyh 'xsht', '202612', '100001'", "xsht", BySavers},
        {"exec sp_getzyh 'hjxx', '202612', '100001'", "hjxx", BySavers},
        {"exec sp_getddh 'htsk', '2612', '100001'", "htsk", BySavers},
        {"exec sp_getddh 'jxs_tccl', '2612', '100001'", "jxs_tccl", BySavers},
        {"exec sp_getddh 'klb', '2612', '100001'", "klb", ByEveryone},
        {"exec sp_get_longzyh 'xsht', '2612'", "xsht", BySavers},
        {"exec sp_getbh 'fpxg', '100001', 'HT2612000001'", "fpxg", BySavers},
        {"exec sp_getzyh_esc 'esc_gkjd_cg', '20261201', '100001', '1'", "esc_jxs_gkjd_sg", BySavers},
        {"exec sp_getzyh_esc 'esc_gkjd_xs', '202612', '100001', '1'", "esc_jxs_gkjd", BySavers},
        {"exec sp_getzyh_esc 'esc_cg_ddml', '20261201', '100001'", "esc_jy", BySavers},
        {"exec sp_getzyh_esc 'anything', '202612', '100001', '0'", "esc_jy", BySavers},
        {"exec sp_getjxszyh 'jxs_kycxml', '100001', '2612'", "jxs_kycxml", ByEveryone},
        {"exec sp_getddh 'ddml', '2612', '100001'", "ddml", ByNoClient},
        {"exec sp_getddh 'rkml', '2612', '100001'", "rkml", ByNoClient},
        {"exec sp_getddh 'jxs_xsjl', '2612', '100001'", "jxs_xsjl", ByNoClient},
        {"exec sp_getddh 'jxs_cxjh', '2612', '100001'", "jxs_cxjh", ByNoClient},
        {"exec sp_getddh ' SCSJSQML ', '2612', '100001'", "scsjsqml", ByNoClient},
        {"exec sp_getzyh 'ddml', '202612', '100001'", "ddml", ByNoClient},
        {"exec sp_getzyh 'rkml', '202612', '100001'", "rkml", ByNoClient},
        {"exec sp_getzyh 'ysxxml', '202612', '100001'", "ysxxml", ByNoClient},
        {"exec sp_getzyh 'scddml', '202612', '100001'", "scddml", ByNoClient},
        {"exec sp_getzyh 'jhscddml', '202612', '100001'", "jhscddml", ByNoClient},
        {"exec sp_getzyh 'wlfzsqbg', '202612', '100001'", "wlfzsqbg", ByNoClient},
        {"exec sp_getzyh 'fgssqbg', '202612', '100001'", "fgssqbg", ByNoClient},
        {"exec sp_getzyh 'qdjs', '202612', '100001'", "qdjs", ByNoClient},
        {"exec sp_getzyh 'ckdbml', '202612', '100001'", "ckdbml", ByNoClient},
        {"exec sp_getzyh 'tcclml', '202612', '100001'", "tcclml", ByNoClient},
        {"exec sp_getzyh 'jxszgml', '202612', '100001'", "jxszgml", ByNoClient},
        {"exec sp_getzyh 'zscddml', '202612', '100001'", "zscddml", ByNoClient},
        {"exec sp_getzyh 'TSXX', '202612', '100001'", "tsxx", ByNoClient},
    };
    const WriteRights& declared = WriteRights::declared();
    const QString reserved = S("select coalesce(sum(last_serial), 0) || ':' || count(*) from sys_docno");
    SocketConnection& rightless = holdingAllBut(declared.rights());
    auto administrator = admin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const WriteRights::Permit insert = declared.permit(WriteRights::Insert, S(c.table));
        const WriteRights::Permit update = declared.permit(WriteRights::Update, S(c.table));
        const QString before = ts.rows(reserved);
        if (c.drawn == ByNoClient) {
            ASSERT_FALSE(declared.savePermit(S(c.table)).declared());
            const QString procedure = S(c.sql).split(u' ').value(1);
            for (SocketConnection* session : {&rightless, administrator.get()})
                EXPECT_EQ(run(*session, S(c.sql)), WriteRights::undeclaredRefusal(WriteRights::Exec, procedure));
            EXPECT_EQ(ts.rows(reserved), before);
            continue;
        }
        ASSERT_EQ(insert.open || update.open, c.drawn == ByEveryone);
        if (c.drawn == BySavers) {
            ASSERT_FALSE(insert.rights.isEmpty());
        }
        QStringList saving = insert.rights;
        for (const QString& r : update.rights)
            if (!saving.contains(r)) saving << r;
        SocketConnection& without = c.drawn == BySavers ? holdingAllBut(saving) : rightless;
        const QString answer = run(without, S(c.sql));
        if (c.drawn == ByEveryone) {
            EXPECT_EQ(answer, QString());
            EXPECT_NE(ts.rows(reserved), before);
            continue;
        }
        EXPECT_EQ(answer, WriteRights::refusal(declared.savePermit(S(c.table))));
        EXPECT_TRUE(answer.contains(insert.captions.first() + S("（") + insert.rights.first() + S("）")));
        EXPECT_EQ(ts.rows(reserved), before);
        QStringList alone{insert.rights.first()};
        for (const QString& r : update.rights)
            if (!insert.rights.contains(r)) {
                alone << r;
                break;
            }
        for (const QString& right : alone) {
            SCOPED_TRACE(right.toStdString());
            QStringList lacking = saving;
            lacking.removeAll(right);
            const QString drawn = ts.rows(reserved);
            EXPECT_EQ(run(holdingAllBut(lacking), S(c.sql)), QString());
            EXPECT_NE(ts.rows(reserved), drawn);
        }
    }
    const QString order = S(R"({"new":true,"letter":"M","header":{"jxsh":"100001","zt":"0","dhs":1},)"
                            R"("lines":[{"wlh":"W1","dhs":1}]})");
    const QString numbers = S("select coalesce(sum(last_serial), 0) from sys_docno where kind = 'ddml'");
    const qint64 orderNumbers = ts.scalar(numbers).toLongLong();
    const DataPacket saved = rightless.getRecords(S("dsp_tmp"), S("exec sp_saveddml :doc"), {{S("doc"), order}});
    EXPECT_FALSE(saved.rows.value(0).value(0).toString().trimmed().isEmpty());
    EXPECT_GT(ts.scalar(numbers).toLongLong(), orderNumbers);
}

TEST_P(WriteRightsTest, AProspectIsDeletedOnlyByAnOperatorHoldingItsDelete) {
    auto zw = zhangWei();
    const QString one = S("select * from jxs_gkjd where jxsh = '100001' and zyh = 'G261200004'");
    for (const QString& why :
         {run(*zw, S("delete from jxs_gkjd where zyh='G261200002' and jxsh='100001'")),
          runByMethod(*zw, S("delete from jxs_gkjd where zyh='G261200002' and jxsh='100001'")),
          deleteByChangeLog(*zw, S("jxs_gkjd"), one)}) {
        EXPECT_TRUE(why.startsWith(kRefused)) << why.toStdString();
        EXPECT_TRUE(why.contains(S("删除（B010204）"))) << why.toStdString();
    }
    EXPECT_EQ(count("select count(*) from jxs_gkjd where zyh in ('G261200002', 'G261200004')"), 2);
    // Writing a prospect stays his: the declaration names its deletion only.
    EXPECT_EQ(run(*zw, S("update jxs_gkjd set bz = 'x' where zyh = 'G261200004'")), QString());

    auto ln = liNa();
    EXPECT_EQ(deleteByChangeLog(*ln, S("jxs_gkjd"), one), QString());
    EXPECT_EQ(count("select count(*) from jxs_gkjd where zyh = 'G261200004'"), 0);
    auto ad = admin();
    EXPECT_EQ(run(*ad, S("delete from jxs_gkjd where zyh='G261200002' and jxsh='100001'")), QString());
    EXPECT_EQ(count("select count(*) from jxs_gkjd where zyh = 'G261200002'"), 0);
}

// The contract's state is set only by the actions that set it (确认, 撤销, 换车, the PDI check and the
// finance steps): an operator holding every other right neither confirms by statement nor by change
// log nor by the confirmation's procedure; 张伟, who holds 确认 in the demo, and the administrator do.
TEST_P(WriteRightsTest, AContractsStateIsSetOnlyByAnOperatorHoldingAnActionThatSetsIt) {
    const QStringList stateRights = WriteRights::declared().required(WriteRights::Update, S("xsht"), S("zt"));
    ASSERT_TRUE(stateRights.contains(S("B010611")));
    auto other = allBut(stateRights + QStringList{S("B010604"), S("B010605")});
    const QString confirmAll = S("update xsht set zt='1' where jxsh='100001' and zt='0'");
    const QString open = S("select * from xsht where jxsh = '100001' and htbh = '2612000003'");
    for (const QString& why : {run(*other, confirmAll), runByMethod(*other, confirmAll),
                               updateByChangeLog(*other, S("xsht"), open, S("zt"), S("1")),
                               run(*other, S("exec wx_htqr '100001', '2612000003'")),
                               run(*other, S("exec wx_xshtcx '2612000002'")),
                               run(*other, S("exec wx_xshtdel '100001', '2612000003'")),
                               run(*other, S("exec wx_xshtzf '2612000003', '100001'"))}) {
        EXPECT_TRUE(why.startsWith(kRefused)) << why.toStdString();
    }
    EXPECT_TRUE(run(*other, confirmAll).contains(S("确认（B010611）")));
    EXPECT_EQ(
        ts.rows(S("select htbh, zt from xsht where htbh in ('2612000002', '2612000003') order by htbh")),
        S("2612000002|1,2612000003|0"));
    // A plain save of the contract is his.
    EXPECT_EQ(updateByChangeLog(*other, S("xsht"), open, S("memo"), S("备注")), QString());
    EXPECT_EQ(ts.scalar(S("select memo from xsht where htbh = '2612000003'")).toString(), S("备注"));

    auto zw = zhangWei();
    EXPECT_EQ(run(*zw, confirmAll), QString());
    EXPECT_EQ(ts.scalar(S("select zt from xsht where htbh = '2612000003'")).toString(), S("1"));
    auto ad = admin();
    EXPECT_EQ(updateByChangeLog(*ad, S("xsht"), open, S("zt"), S("0")), QString());
    EXPECT_EQ(ts.scalar(S("select zt from xsht where htbh = '2612000003'")).toString(), S("0"));
}

// The login record stands for what the server saw: no client writes it, the administrator neither,
// and a record slipped in cannot lock an operator out.
TEST_P(WriteRightsTest, TheLoginRecordIsWrittenByTheServerAlone) {
    auto zw = zhangWei();
    QVariantList mine{S("100001"), S(""), S("800001"), S("张伟"), S("PC1"), S("1"), S(""), S(""), QVariant()};
    zw->call(S("czrz"), mine);
    ASSERT_EQ(mine.value(8).toBool(), true);
    const int records = count("select count(*) from czrz");
    auto ad = admin();
    for (AppServerConnection* c :
         {static_cast<AppServerConnection*>(zw.get()), static_cast<AppServerConnection*>(ad.get())})
        for (const char* sql : {"insert into czrz (bmdm, czydm, czymc, pcname, zt) values "
                                "('100001','000001','管理员','EVIL','1')",
                                "delete from czrz", "update czrz set zt = '0'",
                                "insert into czrz (bmdm, czydm, zt) select bmdm, czydm, '1' from czrz"}) {
            EXPECT_EQ(run(*c, S(sql)), S("登录记录由服务器记录，不能修改")) << sql;
            EXPECT_EQ(runByMethod(*c, S(sql)), S("登录记录由服务器记录，不能修改")) << sql;
        }
    EXPECT_FALSE(deleteByChangeLog(*zw, S("czrz"), S("select * from czrz")).isEmpty());
    EXPECT_FALSE(deleteByChangeLog(*ad, S("czrz"), S("select * from czrz")).isEmpty());
    EXPECT_EQ(count("select count(*) from czrz"), records);
    EXPECT_EQ(count("select count(*) from czrz where pcname = 'EVIL'"), 0);
    // The administrator's own login record goes in.
    QVariantList his{S("100001"), S(""), S("000001"), S("管理员"), S("PC2"),
                     S("1"),      S(""), S(""),       QVariant()};
    ad->call(S("czrz"), his);
    EXPECT_EQ(his.value(8).toBool(), true);
}

// The other records of what the server saw or drew: the numbers reserved (sys_docno), the saves
// recorded by their ids (sys_applied), the stock snapshots of the day and the month, the copies of
// work orders into the other repair system. No client's statement or change log writes them, the
// administrator's neither; the server's own procedures and saves go on writing them.
TEST_P(WriteRightsTest, TheRecordsOfWhatTheServerSawAreWrittenByItsOwnMethodsAlone) {
    ts.clock().set(QDateTime(QDate(2026, 12, 31), QTime(18, 0)));
    auto ad = admin();
    auto zw = zhangWei();
    // Sets a prospect's remark through a change log: a save the server records by its id.
    const auto save = [&](const char* bz) {
        return updateByChangeLog(*ad, S("jxs_gkjd"),
                                 S("select * from jxs_gkjd where jxsh = '100001' and zyh = 'G261200004'"),
                                 S("bz"), S(bz));
    };
    struct Case {
        const char* table;
        const char* refusal;
        std::function<void()> write; // the server's own method that writes the record
        QStringList statements;
    };
    const Case cases[] = {
        {"sys_docno",
         "不允许修改系统表 sys_docno",
         [&] { ad->getRecords(S("dsp_tmp"), S("exec sp_getbh 'fpxg', '100001', '2612000003'"), {}); },
         {S("update sys_docno set last_serial = 0"), S("delete from sys_docno"),
          S("insert into sys_docno (series, kind, prefix, dealer, last_serial) values "
            "('sp_getbh', 'fpxg', '2612000009', '100001', 99)")}},
        {"sys_applied",
         "不允许修改系统表 sys_applied",
         [&] { EXPECT_EQ(save("一"), QString()); },
         {S("delete from sys_applied"), S("update sys_applied set results = ''"),
          S("insert into sys_applied (applyid, digest, results, saved) select applyid || 'x', digest, "
            "results, saved from sys_applied")}},
        {"jxskcjc",
         "库存检查记录由服务器记录，不能修改",
         // The day's snapshot is taken by the server's job over every dealer.
         [&] {
             ts.exec(S("insert into jxskcjc (jxsh, cls, wds, jcrq) values ('100001', 3, 1, '20261231')"));
         },
         {S("delete from jxskcjc"), S("update jxskcjc set cls = 0"),
          S("insert into jxskcjc (jxsh, cls, wds, jcrq) values ('100001', 0, 0, '20261230')")}},
        {"jxs_clkc_jc",
         "月末库存记录由服务器记录，不能修改",
         // The month's snapshot is the server's own as well: no client calls its procedure, the
         // administrator's neither.
         [&] {
             EXPECT_EQ(run(*ad, S("exec SP_jxs_clkc_jc")),
                       WriteRights::undeclaredRefusal(WriteRights::Exec, S("sp_jxs_clkc_jc")));
             ts.exec(S("insert into jxs_clkc_jc (jxsh, yd, dph) values ('100001', '202611', 'LVIN00000000SNAP')"));
         },
         {S("delete from jxs_clkc_jc"), S("update jxs_clkc_jc set yd = '202611'"),
          S("insert into jxs_clkc_jc (jxsh, yd, dph) values ('100001', '202612', 'LVIN00000000EVIL')")}},
        {"t_copy_wt",
         "委托书复制记录由服务器记录，不能修改",
         [&] {
             EXPECT_EQ(run(*ad, S("exec DataCopy2 '100001', '', 'W2612000001', 'K1', 'LVIN0000000000001'")),
                       QString());
             EXPECT_EQ(run(*ad, S("exec DataCopy1 '100001', '', 'W2612000001', 'K1', 'LVIN0000000000001'")),
                       QString());
         },
         {S("delete from t_copy_wt"), S("update t_copy_wt set zt = '0', wcsj = null"),
          S("insert into t_copy_wt (fwzh, fc, wtsh, zt) values ('100001', '', 'W2612000002', '1')")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        c.write();
        const QString all = QStringLiteral("select * from %1").arg(S(c.table));
        const QString before = ts.rows(all);
        ASSERT_FALSE(before.isEmpty());
        for (AppServerConnection* conn :
             {static_cast<AppServerConnection*>(zw.get()), static_cast<AppServerConnection*>(ad.get())}) {
            for (const QString& sql : c.statements) {
                EXPECT_EQ(run(*conn, sql), S(c.refusal)) << sql.toStdString();
                EXPECT_EQ(runByMethod(*conn, sql), S(c.refusal)) << sql.toStdString();
            }
            EXPECT_EQ(deleteByChangeLog(*conn, S(c.table), all), S(c.refusal));
        }
        EXPECT_EQ(ts.rows(all), before);
    }
    // The server goes on writing them: the next number follows the one reserved, the next save is
    // recorded, the next copy of a work order begins.
    EXPECT_EQ(ad->getRecords(S("dsp_tmp"), S("exec sp_getbh 'fpxg', '100001', '2612000003'"), {})
                  .rows.value(0)
                  .value(0)
                  .toString(),
              S("2"));
    const int saves = count("select count(*) from sys_applied");
    EXPECT_EQ(save("二"), QString());
    EXPECT_EQ(count("select count(*) from sys_applied"), saves + 1);
    EXPECT_EQ(run(*zw, S("exec DataCopy2 '100001', '', 'W2612000003', 'K1', 'LVIN0000000000002'")),
              QString());
    EXPECT_EQ(count("select count(*) from t_copy_wt"), 2);
}

// wx_del deletes what its first argument names: its right follows that table (the receiving note's
// 删除), and a call naming a table no line names is refused to everyone, the administrator too.
TEST_P(WriteRightsTest, AProcedureWhoseTableIsAnArgumentNeedsTheRightOfThatTable) {
    const QStringList rights = WriteRights::declared().required(WriteRights::Exec, S("wx_del"), S("jxsrkml"));
    ASSERT_FALSE(rights.isEmpty());
    EXPECT_FALSE(WriteRights::declared().permit(WriteRights::Exec, S("wx_del"), S("xsht")).declared());
    auto without = allBut(rights);
    const QString refusal =
        WriteRights::refusal(WriteRights::declared().permit(WriteRights::Exec, S("wx_del"), S("jxsrkml")));
    EXPECT_EQ(run(*without, S("exec wx_del 'jxsrkml', 'R0000001', '100001'")), refusal);
    EXPECT_EQ(run(*without, S("exec wx_del ' JXSRKML ', 'R0000001', '100001'")), refusal)
        << "the argument is told as the procedure reads it";
    auto with = allBut({});
    EXPECT_EQ(run(*with, S("exec wx_del 'jxsrkml', 'R0000001', '100001'")), QString());
    for (auto* c : {without.get(), with.get()})
        EXPECT_EQ(run(*c, S("exec wx_del 'xsht', '2612000001', '100001'")),
                  WriteRights::undeclaredRefusal(WriteRights::Exec, S("wx_del"), S("xsht")));
}

// A refusal names the action refused: a right that several actions declare (收款处理's 退车退款 and
// 保险代理's 确认 share one, the discount approval's 审批 and 删除 another) is named by the action whose
// line declares the write, through the raw socket, and the data stays as it was.
TEST_P(WriteRightsTest, ARefusalNamesTheActionRefusedNotTheRightsLastAction) {
    struct Case {
        const char* sql;
        const char* without;
        const char* refusal;
        const char* reading; // what the write would change
    };
    const Case cases[] = {
        {"exec wx_htsk_tk '100001', '2612000001', 'T261200901', '20261220120000', '退车', '', '测试'", "B030110",
         "对不起，您没有该功能的操作权限：收款处理·退车退款（B030110）", "select count(*) from htsk"},
        {"update bxdl set shr = '测试' where bdhm = 'BD2612000001'", "B030110",
         "对不起，您没有该功能的操作权限：保险代理·确认（B030110）", "select coalesce(shr, '') from bxdl where bdhm = 'BD2612000001'"},
        {"exec wx_yhsh_sp '100001', '2612000003', 1, 100, '同意', '1', '测试', '20261220120000'", "B0204",
         "对不起，您没有该功能的操作权限：优惠审批（B0204）",
         "select zt || ':' || coalesce(shr, '') from yhsh where htbh = '2612000003' and bh = 1"},
        {"delete from yhsh where htbh = '2612000003'", "B0204", "对不起，您没有该功能的操作权限：优惠审批·删除（B0204）",
         "select count(*) from yhsh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString before = ts.rows(S(c.reading));
        EXPECT_EQ(run(holdingAllBut({S(c.without)}), S(c.sql)), S(c.refusal));
        EXPECT_EQ(ts.rows(S(c.reading)), before);
    }
}

// Every declared write, on every path, refused to an operator holding every right but the write's
// own, and made by one who holds any one of them; the refusal names the write's actions.
TEST_P(WriteRightsTest, EveryDeclaredWriteNeedsOneOfItsRights) {
    const WriteRights& declared = WriteRights::declared();
    ASSERT_FALSE(declared.entries().isEmpty());
    QSet<QString> seen;
    std::unique_ptr<SocketConnection> a; // the administrator, logged in once
    for (const WriteRights::Entry& e : declared.entries()) {
        const QString key = QStringLiteral("%1 %2.%3").arg(int(e.write)).arg(e.table, e.column);
        if (seen.contains(key)) continue;
        seen.insert(key);
        SCOPED_TRACE(key.toStdString());
        const WriteRights::Permit permit = declared.permit(e.write, e.table, e.column);
        if (!permit.declared()) {
            // "none": refused to the administrator too, naming the write (an update, its column).
            if (!a) a = admin();
            const QString column = e.write != WriteRights::Update ? e.column
                                   : e.column.isEmpty()           ? ts.db().columns(e.table).value(0).name
                                                                  : e.column;
            const QString sql = e.write == WriteRights::Exec ? QStringLiteral("exec %1").arg(e.table)
                                : e.write == WriteRights::Delete
                                    ? QStringLiteral("delete from %1 where 1 = 0").arg(e.table)
                                : e.write == WriteRights::Insert
                                    ? QStringLiteral("insert into %1 select * from %1 where 1 = 0").arg(e.table)
                                    : QStringLiteral("update %1 set %2 = %2 where 1 = 0").arg(e.table, column);
            // The column's own lines may permit what the table's "none" does not.
            if (declared.permit(e.write, e.table, column).declared()) continue;
            EXPECT_EQ(run(*a, sql), declared.refusal(permit, e.write, e.table, column));
            continue;
        }
        if (permit.open) continue; // the open writes are made by the forms' own tests, by operators of every kind
        const QStringList rights = permit.rights;
        ASSERT_FALSE(rights.isEmpty());
        // Statements that judge the write without changing a row (the server judges before it runs).
        QString sql;
        QString judged = e.column; // the column (the argument) the statement names
        switch (e.write) {
        case WriteRights::Insert:
            sql = QStringLiteral("insert into %1 select * from %1 where 1 = 0").arg(e.table);
            break;
        case WriteRights::Update: {
            // A whole table's line is judged on a column of the table no line names by itself.
            QString column = e.column;
            if (column.isEmpty())
                for (const ColumnInfo& c : ts.db().columns(e.table))
                    if (declared.required(WriteRights::Update, e.table, c.name) == rights) {
                        column = c.name;
                        break;
                    }
            sql = QStringLiteral("update %1 set %2 = %2 where 1 = 0").arg(e.table, column);
            judged = column;
            break;
        }
        case WriteRights::Delete:
            sql = QStringLiteral("delete from %1 where 1 = 0").arg(e.table);
            break;
        case WriteRights::Exec:
            sql = e.column.isEmpty() ? QStringLiteral("exec %1").arg(e.table)
                                     : QStringLiteral("exec %1 '%2'").arg(e.table, e.column);
            break;
        }
        // Judged first for one who holds a right, then for one who holds none, of the same text: a
        // verdict kept for one must not answer for the other.
        QStringList allButFirst = rights;
        allButFirst.removeFirst();
        EXPECT_FALSE(run(holdingAllBut(allButFirst), sql).startsWith(kRefused));
        SocketConnection& without = holdingAllBut(rights);
        const QString why = run(without, sql);
        EXPECT_TRUE(why.startsWith(kRefused)) << why.toStdString();
        // Naming the actions of the write's own lines.
        EXPECT_EQ(why, WriteRights::refusal(declared.permit(e.write, e.table, judged)));
        if (e.write != WriteRights::Exec) {
            EXPECT_EQ(runByMethod(without, sql), why);
        }
        for (const QString& r : rights) {
            QStringList others = rights;
            others.removeAll(r);
            const QString answer = run(holdingAllBut(others), sql);
            // A procedure called without its arguments may refuse them; never for the right.
            EXPECT_FALSE(answer.startsWith(kRefused)) << r.toStdString() << " " << answer.toStdString();
        }
    }
}

// The declarations read as they are written; a line that does not read is told by file and line.
TEST(WriteRightsDeclarations, ReadAsWritten) {
    const WriteRights w = WriteRights::fromText(S("# comment\n"
                                                  "B1  甲·删除  delete t1   # trailing\n"
                                                  "B2  甲·确认  update t1.zt; exec p_x\n"
                                                  "B3  甲·保存  update t1\n"
                                                  "B4  乙·删除  exec p_del(t1)\n"
                                                  "B5  丙·删除  exec p_del(T2); exec p_del\n"),
                                                S("a/writerights.txt"));
    EXPECT_EQ(w.required(WriteRights::Delete, S("T1")), QStringList{S("B1")});
    EXPECT_EQ(w.required(WriteRights::Update, S("t1"), S("ZT")), QStringList{S("B2")});
    EXPECT_EQ(w.required(WriteRights::Update, S("t1"), S("memo")), QStringList{S("B3")});
    EXPECT_TRUE(w.required(WriteRights::Insert, S("t1")).isEmpty());
    EXPECT_TRUE(w.required(WriteRights::Delete, S("t2")).isEmpty());
    EXPECT_EQ(w.required(WriteRights::Exec, S("P_X")), QStringList{S("B2")});
    // A procedure whose first argument names the table it writes: the right follows the argument.
    EXPECT_EQ(w.required(WriteRights::Exec, S("p_del"), S("T1")), QStringList{S("B4")});
    EXPECT_EQ(w.required(WriteRights::Exec, S("p_del"), S("t2")), QStringList{S("B5")});
    EXPECT_EQ(w.required(WriteRights::Exec, S("p_del"), S("t3")), QStringList{S("B5")});
    EXPECT_EQ(w.required(WriteRights::Exec, S("p_del")), QStringList{S("B5")});
    EXPECT_EQ(WriteRights::refusal(w.permit(WriteRights::Exec, S("p_x"))), S("对不起，您没有该功能的操作权限：甲·确认（B2）"));
    // A right declared by several actions is named by the action of the write's own line.
    const WriteRights twice = WriteRights::fromText(S("B1  甲·确认  exec p_x\n"
                                                      "B1  乙·删除  delete t1\n"
                                                      "B2  丙·删除  delete t1\n"),
                                                    S("a/writerights.txt"));
    EXPECT_EQ(WriteRights::refusal(twice.permit(WriteRights::Exec, S("p_x"))),
              S("对不起，您没有该功能的操作权限：甲·确认（B1）"));
    EXPECT_EQ(WriteRights::refusal(twice.permit(WriteRights::Delete, S("t1"))),
              S("对不起，您没有该功能的操作权限：乙·删除（B1）、丙·删除（B2）"));
    for (const char* bad : {"B1 x", "B1 x drop t1", "B1 x delete t1.c", "B1 x update t-1", "B1 x exec",
                            "B1 x delete t1(a)", "B1 x exec p(a", "B1 x exec p(a-b)", "B1 x exec p()"}) {
        try {
            WriteRights::fromText(S(bad), S("a/writerights.txt"));
            ADD_FAILURE() << bad;
        } catch (const ServerError& e) {
            EXPECT_TRUE(e.message().contains(S("a/writerights.txt 第 1 行"))) << e.message().toStdString();
        }
    }
    // Every subsystem's declaration compiled into the server reads.
    EXPECT_TRUE(WriteRights::declared().rights().contains(S("B010204")));
}

// Deny by default: every table of the schema (the dealer database's and the after-sales store's) and
// every procedure the server registers is named by some line (a right's, "open" with the path that
// reaches it without a right, or "none"), so that a table or procedure added later is never born open; the tables the administration rights hold,
// the records the server keeps and its own sys_ tables have rules of their own.
TEST(WriteRightsDeclarations, EveryTableAndEveryProcedureHasItsLines) {
    TestServer ts(TestData::Demo, TestBackend::Sqlite);
    const WriteRights& declared = WriteRights::declared();
    QStringList tables;
    for (const QString& row :
         ts.rows(S("select lower(name) from sqlite_master where type = 'table' union "
                   "select lower(name) from aftersales.sqlite_master where type = 'table' order by 1"),
                 S(""), S("\n"))
             .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (row.startsWith(QLatin1String("sqlite_")) || row.startsWith(QLatin1String("sys_"))) continue;
        if (!protectedTableRight(row).isEmpty() || keptByServer(row) || readOnlyForClients(row)) continue;
        if (!declared.names(row)) tables << row;
    }
    EXPECT_TRUE(tables.isEmpty()) << "tables no writerights.txt names: " << tables.join(S(" ")).toStdString();
    QStringList procedures;
    for (const QString& name : ProcedureRegistry::withBuiltins().names())
        if (!declared.names(name)) procedures << name.toLower();
    procedures.sort();
    EXPECT_TRUE(procedures.isEmpty()) << "procedures no writerights.txt names: "
                                      << procedures.join(S(" ")).toStdString();
}

// A write no line permits is refused to everyone, the administrator too, and names the write; a
// line that says "open" lets every logged-in operator make it, one that says "none" no one.
TEST(WriteRightsDeclarations, AWriteNoLinePermitsIsRefused) {
    const WriteRights w = WriteRights::fromText(S("B1    甲·删除        delete t1; update t1.zt\n"
                                                  "open  主窗口·计数   insert t1; update t1\n"
                                                  "none  服务器计算    update t1.hj; exec p_x\n"),
                                                S("a/writerights.txt"));
    struct Case {
        WriteRights::Write write;
        const char* table;
        const char* column;
        bool open;
        QStringList rights;
    };
    const Case cases[] = {
        {WriteRights::Delete, "t1", "", false, {S("B1")}},
        {WriteRights::Update, "t1", "zt", false, {S("B1")}},
        {WriteRights::Update, "T1", "memo", true, {}},
        {WriteRights::Insert, "t1", "", true, {}},
        {WriteRights::Update, "t1", "hj", false, {}},
        {WriteRights::Exec, "p_x", "", false, {}},
        {WriteRights::Exec, "p_y", "", false, {}},
        {WriteRights::Insert, "t2", "", false, {}},
        {WriteRights::Update, "t2", "c", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const WriteRights::Permit p = w.permit(c.write, S(c.table), S(c.column));
        EXPECT_EQ(p.open, c.open);
        EXPECT_EQ(p.rights, c.rights);
    }
    EXPECT_TRUE(w.names(S("P_X")));
    EXPECT_FALSE(w.names(S("t2")));
    EXPECT_FALSE(w.rights().contains(S("OPEN")));
    EXPECT_EQ(w.refusal(w.permit(WriteRights::Update, S("t1"), S("hj")), WriteRights::Update, S("t1"), S("hj")),
              S("对不起，您没有该功能的操作权限：修改 t1.hj"));
    EXPECT_EQ(w.refusal(w.permit(WriteRights::Exec, S("p_y")), WriteRights::Exec, S("p_y")),
              S("对不起，您没有该功能的操作权限：执行 p_y"));
}

} // namespace writerights
} // namespace
