// The server side of invoicing: the invoice and its approval in one transaction, the check of
// invoice pictures at the limit byte, and the dealer's fund distribution.
#include "appserver/schema/tests/queryrows.h"
#include "contracts/kxsql.h"
#include "platform/data/errors.h"
#include "testing/scopedfixedclock.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace tarvik;

namespace {

using tarvik::S;

// Builds a byte array of exactly `size` bytes: the magic first, then 'x' up to the length. For a
// four-byte magic and 204800 that is 4 + 204796 bytes. The magic is read as a C string, so it ends
// at its first zero byte, and `size` must not be smaller than its length.
QByteArray picture(const char* magic, qsizetype size) {
    QByteArray bytes(magic);
    bytes.append(QByteArray(size - bytes.size(), 'x'));
    return bytes;
}

// Runs the invoicing statements through an in-process connection and reads the outcome straight
// from the server's tables. The tests are parameterized by backend, and each one starts from its
// own server with the rows of SetUp.
class InvoicingProcedures : public ::testing::TestWithParam<TestBackend> {
  protected:
    void SetUp() override {
        // The two contracts differ where the tests need it: H001 has cwzt '2' and level 0, H002
        // has cwzt '1' and level 2. Of the receipts, S4 has state '0' and S9 belongs to another
        // dealer, so that the fund distribution has rows to leave out. S3 carries its amount in
        // zcje and is subtracted from the cash.
        ts.exec(S("insert into xsht (htbh, jxsh, dph, zt, cwzt, yhmc, dsjb, dszt, dshj, dsr, dszw) values "
                  "('H001', 'A01', 'VIN001', '1', '2', '李四', 0, '', '', '', ''),"
                  "('H002', 'A01', 'VIN002', '1', '1', '张三', 2, '', '', '', '');"
                  "insert into htsk (jxsh, htbh, zyh, je, zcje, fkfs, skr, zt) values "
                  "('A01', 'H001', 'S1', 1000, null, '现金', '甲', '1'), ('A01', 'H001', 'S2', 500, null, "
                  "'刷卡', '甲', '2'),"
                  "('A01', '', 'S3', null, 200, '现金', '甲', '1'), ('A01', '', 'S4', 9999, null, '现金', "
                  "'甲', '0'),"
                  "('B02', 'H009', 'S9', 700, null, '支票', '乙', '1');"));
    }
    // A refusal by the server leaves here as an exception, so a test that calls this directly
    // fails when its statement is refused. Tests that expect a refusal go through refusal()
    // instead.
    void call(const char* name, const Params& params) { conn->execute(S("dsp_tmp"), KxSql(name), params); }
    // Only the contract, the invoice number and the date vary between tests. The other values are
    // fixed, and the first test reads them back literally, so a change here must be made there
    // too.
    void invoice(const char* htbh, const QVariant& fph = S("FP01"), const QVariant& kprq = S("20240517")) {
        call("invoice", {{"htbh", S(htbh)},
                         {"fph", fph},
                         {"fplx", S("增值税")},
                         {"kpr", S("会计")},
                         {"kprq", kprq},
                         {"kpje", S("150000")},
                         {"url", S("FP20240517093015.JPG")},
                         {"kpmc", S("李四公司")},
                         {"tskp", S("是")}});
    }
    // Turns the outcome into a string: the error's message when the call is refused, a null string
    // when it is accepted. Exceptions of other types pass through and fail the test.
    QString refusal(const char* name, const Params& params) {
        try {
            call(name, params);
        } catch (const Error& e) {
            return e.message();
        }
        return QString();
    }
    // Gives the result as one line, with '|' between columns and ',' between rows. The expected
    // strings in the tests are written in that form.
    QString rows(const char* sql) { return queryRows(ts, S(sql)); }
    // Switches the approval flow on for dealer A01 and defines two levels for the invoicing step,
    // 周三 at level 1 and 孙二 at level 2. Without this call the invoice leaves the approval columns
    // empty.
    void enableApprovals() {
        ts.exec(S(
            "insert into jxs_cssz (jxsh, bh, mc) values ('A01', 'SHLC', '1');"
            "insert into shszb (lb, nr, shjb, shzw, shjs) values ('销售', '开票处理', 1, '财务经理', '周三'),"
            " ('销售', '开票处理', 2, '总经理', '孙二');"));
    }
    // Members are built from top to bottom and destroyed in reverse. The clock is therefore fixed
    // before the server starts, and the connection goes away before the server it came from.
    ScopedFixedClock clock{QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15))};
    TestServer ts{GetParam()};
    std::unique_ptr<InProcessConnection> conn = ts.connect();
};

TEST_P(InvoicingProcedures, InvoiceRecordsTheInvoiceAndMovesTheContractToInvoiced) {
    invoice("H001");
    // UpdateRQ equals the fixture's fixed clock to the second. kpsx becomes 1 because H001 has
    // cwzt '2'.
    EXPECT_EQ(rows("select fph, fplx, kpr, kprq, kpje, tskp, url, kpmc, zt, kpsx, UpdateRQ from xsht "
                   "where htbh = 'H001'"),
              S("FP01|增值税|会计|20240517|150000|是|FP20240517093015.JPG|李四公司|2|1|2024-05-17 09:30:15"));
    // Without settled payments the invoicing order stays unmarked; without the flow no approval.
    invoice("H002");
    // kpsx is read through coalesce, so a null and an empty string both count as unmarked.
    EXPECT_EQ(rows("select zt, coalesce(kpsx, ''), dszt, dshj from xsht where htbh = 'H002'"), S("2|||"));
}

TEST_P(InvoicingProcedures, LateInvoiceKeepsTheStatusAndAnEmptyDate) {
    invoice("H001", S("延迟开票"), S(""));
    EXPECT_EQ(rows("select fph, coalesce(kprq, ''), zt from xsht where htbh = 'H001'"), S("延迟开票||2"));
    // The second step fills in what was left open: number, date and amount are replaced, while zt
    // remains the '2' that the first call had set.
    call("late_invoice", {{"htbh", S("H001")},
                          {"fph", S("FP77")},
                          {"fplx", S("普通")},
                          {"kpr", S("会计")},
                          {"kprq", S("20240520")},
                          {"kpje", S("148000")},
                          {"url", S("")}});
    EXPECT_EQ(rows("select fph, kprq, kpje, zt from xsht where htbh = 'H001'"), S("FP77|20240520|148000|2"));
}

// The level stored in the contract decides who is asked. H001 stands at dsjb 0 and goes to level 1
// with 周三, while H002 already stands at 2 and goes to 孙二.
TEST_P(InvoicingProcedures, TheApprovalFlowTakesTheContractAtItsLevel) {
    enableApprovals();
    invoice("H001");
    invoice("H002");
    EXPECT_EQ(rows("select htbh, dsr, dsjb, dszw, dszt, dshj from xsht order by htbh"),
              S("H001|周三|1|财务经理|1|开票处理,H002|孙二|2|总经理|1|开票处理"));
}

TEST_P(InvoicingProcedures, AFailureHalfWayStoresNothing) {
    if (GetParam() != TestBackend::Sqlite) GTEST_SKIP() << "the fault is a SQLite trigger";
    // The flow has to be on, because the trigger below fires only when dszt becomes '1', and
    // without the flow the invoice does not set it.
    enableApprovals();
    // Aborts the update that hands the contract to its approver, so the failure comes from inside
    // the invoice call and not from a check of its input.
    ts.exec(S("create trigger approval_fault before update of dszt on xsht when new.dszt = '1' "
              "begin select raise(abort, '审核设置错误'); end"));
    // All columns are taken, so an invoice field that survived the rollback would show in the
    // comparison, whichever field it is.
    const QString before = rows("select * from xsht where htbh = 'H001'");
    EXPECT_TRUE(refusal("invoice", {{"htbh", S("H001")},
                                    {"fph", S("FP01")},
                                    {"fplx", S("普通")},
                                    {"kpr", S("甲")},
                                    {"kprq", S("20240517")},
                                    {"kpje", S("1")},
                                    {"url", S("")},
                                    {"kpmc", S("李四")},
                                    {"tskp", S("否")}})
                    .contains(S("审核设置错误")));
    EXPECT_EQ(rows("select * from xsht where htbh = 'H001'"), before);
}

TEST_P(InvoicingProcedures, AnUnknownContractIsRefused) {
    EXPECT_TRUE(refusal("invoice", {{"htbh", S("H404")},
                                    {"fph", S("F")},
                                    {"fplx", S("普通")},
                                    {"kpr", S("甲")},
                                    {"kprq", S("20240517")},
                                    {"kpje", S("1")},
                                    {"url", S("")},
                                    {"kpmc", S("")},
                                    {"tskp", S("否")}})
                    .contains(S("销售合同不存在！")));
}

// Each row sends a file name and its content to the check. Size is tried at 204800 bytes (200 ×
// 1024), which passes, and at one byte more, which is refused with a message naming the type. The
// format rows show that extension and leading bytes must agree, and that a PNG or a name without
// extension is refused even when small.
TEST_P(InvoicingProcedures, PicturesAreCheckedAtTheLimitByteAndByTheirContent) {
    struct Case {
        const char* name;
        QByteArray content;
        const char* refusal; // empty: accepted
    };
    const QByteArray jpeg = "\xFF\xD8\xFF\xE0";
    const Case cases[] = {
        {"FP.JPG", picture(jpeg, 204800), ""},
        {"FP.jpeg", picture(jpeg, 1000), ""},
        {"FP.bmp", picture("BM", 204800), ""},
        {"FP.JPG", picture(jpeg, 204801), "JPG文件大于200K，请处理后再上传！"},
        {"FP.BMP", picture("BM", 204801), "BMP文件大于200K，请处理后再上传！"},
        {"FP.PNG", picture("\x89PNG", 100), "上传的文件格式不正确，请核对。"},
        {"FP.JPG", picture("\x89PNG", 100), "上传的文件格式不正确，请核对。"},
        {"FP.BMP", picture(jpeg, 100), "上传的文件格式不正确，请核对。"},
        {"FP", picture(jpeg, 100), "上传的文件格式不正确，请核对。"},
    };
    for (const Case& c : cases) {
        // Names the failing row by file name and size, since several rows share the same name.
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.content.size()));
        const QString message = refusal("picture_check", {{"name", S(c.name)}, {"content", c.content}});
        // A refusal is matched by containment, so text around the message does not matter. An
        // accepted picture must give no message at all.
        if (*c.refusal)
            EXPECT_TRUE(message.contains(S(c.refusal))) << message.toStdString();
        else
            EXPECT_EQ(message, QString());
    }
}

TEST_P(InvoicingProcedures, FundDistributionNetsTheDealersReceiptsByMethodLeavingVoidedOnesOut) {
    auto packet = conn->getRecords(S("dsp_tmp"), KxSql("fund_distribution"), {{"jxsh", S("A01")}});
    // Cash is S1 less S3, 1000 - 200 = 800, and card is S2 with 500. The null in the unused amount
    // column of a receipt does not spoil its sum. S4 would have added 9999 to cash had its state
    // not kept it out.
    EXPECT_EQ(answerText(packet), S("fbq|zj\n现金|800\n刷卡|500"));
}

TEST_P(InvoicingProcedures, AReviewWritesTheNewInvoiceOnceAndKeepsTheAmount) {
    ts.exec(S(
        "update xsht set kprq = '20240510', fplx = '普通', kpmc = '李四', fph = 'OLD', kpje = 1000 "
        "where htbh = 'H001';"
        "insert into fpxg (jxsh, htbh, bh, dph, kprq_new, fplx_new, kpmc_new, fph_new, kpje_new, zt) values "
        "('A01', 'H001', 1, 'VIN001', '20240516', '增值税', '李四公司', 'NEW1', 1000, '1')"));
    const Params review{
        {"jxsh", S("A01")}, {"htbh", S("H001")}, {"bh", 1}, {"shr", S("王经理")}, {"shrq", S("20240517")}};
    // Copies the requested values from the fpxg row into the contract and moves the request from
    // state '1' to '2', with reviewer and date.
    call("change_review", review);
    EXPECT_EQ(rows("select kprq, fplx, kpmc, fph, kpje from xsht where htbh = 'H001'"),
              S("20240516|增值税|李四公司|NEW1|1000"));
    EXPECT_EQ(rows("select zt, shr, shrq from fpxg"), S("2|王经理|20240517"));
    // A marker value: if the second review wrote the request again, fph would go back to NEW1 and
    // the check below would catch it.
    ts.exec(S("update xsht set fph = 'LATER' where htbh = 'H001'"));
    EXPECT_TRUE(refusal("change_review", review).contains(S("信息已审核，无需再次审核。")));
    EXPECT_EQ(rows("select fph from xsht where htbh = 'H001'"), S("LATER"));
    // Request 9 does not exist, which is told with a message different from that for a request
    // already reviewed.
    EXPECT_TRUE(
        refusal(
            "change_review",
            {{"jxsh", S("A01")}, {"htbh", S("H001")}, {"bh", 9}, {"shr", S("甲")}, {"shrq", S("20240517")}})
            .contains(S("发票修改申请不存在！")));
}

// Two threads approve the same request at the same moment, each over a connection of its own.
// Repeating this for four rounds gives the race several chances to show.
TEST_P(InvoicingProcedures, TwoReviewersAtOnceOverTheSocketServerOnlyOneApproves) {
    for (int round = 1; round <= 4; ++round) {
        // Both %1 markers take the round number, so round 2 inserts request 2 with the number R2.
        // A new request per round is needed because the earlier ones are already approved.
        ts.exec(QStringLiteral("insert into fpxg (jxsh, htbh, bh, dph, fph_new, zt) values "
                               "('A01', 'H001', %1, 'VIN001', 'R%1', '1')")
                    .arg(round));
        auto first = ts.connectSocket();
        auto second = ts.connectSocket();
        std::atomic<int> ready{0};
        // Each string is written by one thread and read by the test only after both joins, so no
        // lock is needed.
        QString a, b;
        auto run = [&](AppServerConnection& conn, const QString& who, QString& out) {
            ++ready;
            // A start barrier: neither thread sends its review until both have arrived, which
            // makes the two calls overlap as closely as possible.
            while (ready < 2)
                std::this_thread::yield();
            try {
                conn.execute(S("dsp_tmp"), KxSql("change_review"),
                             {{"jxsh", S("A01")},
                              {"htbh", S("H001")},
                              {"bh", round},
                              {"shr", who},
                              {"shrq", S("20240517")}});
                out = S("approved");
            } catch (const Error& e) {
                out = e.message();
            }
        };
        std::thread ta([&] { run(*first, S("甲"), a); });
        std::thread tb([&] { run(*second, S("乙"), b); });
        ta.join();
        tb.join();
        // Exactly one success is required: 2 would mean a double approval, 0 that both were turned
        // away. The loser must be told that the request is already reviewed.
        EXPECT_EQ(int(a == S("approved")) + int(b == S("approved")), 1)
            << a.toStdString() << " / " << b.toStdString();
        EXPECT_TRUE(a.contains(S("信息已审核")) || b.contains(S("信息已审核")));
        // The stored reviewer must be the thread that reported success, so the loser may not have
        // overwritten the name.
        const QString reviewer = a == S("approved") ? S("甲") : S("乙");
        EXPECT_EQ(rows(QStringLiteral("select shr from fpxg where bh = %1").arg(round).toUtf8().constData()),
                  reviewer);
    }
}

TARVIK_ON_EVERY_BACKEND(InvoicingProcedures);

} // namespace
