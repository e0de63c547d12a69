// The work-order copying of the repair system: the server's record of a copy on every backend, and
// the whole sequence on a fake work-order window.
#include "core/pub.h"
#include "dealerlink/copydispatch.h"
#include "dealerlink/windowcopy.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/win/fakewindows.h"
#include "testing/formstest.h"
#include "testing/testparams.h"

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using tarvik::S;

// Each test gets its own server for the backend it runs on, so the row counts below start from
// what the test itself writes.
class WorkOrderCopyRecord : public ::testing::TestWithParam<TestBackend> {
  protected:
    // The five arguments are, in order, station, branch, work order, customer and vehicle. The
    // list must hold all five; one that a procedure does not need is passed as an empty text.
    void call(const char* procedure, const QStringList& args) {
        auto conn = ts.connect();
        conn->execute(
            S("dsp_tmp"), S("exec %1 :a, :b, :c, :d, :e").arg(QLatin1String(procedure)),
            {{S("a"), args[0]}, {S("b"), args[1]}, {S("c"), args[2]}, {S("d"), args[3]}, {S("e"), args[4]}});
    }
    // The fields are joined into one text so that a single comparison covers the whole record.
    // Only wcsj gets a substitute, because it is null while a copy is begun but not done, and a
    // null would swallow the joined text.
    QString row() {
        return ts
            .scalar(S("select khh || '|' || dph || '|' || zt || '|' || kssj || '|' || coalesce(wcsj, '-') "
                      "from t_copy_wt where fwzh = 'S01' and fc = 'F1' and wtsh = 'W001'"))
            .toString();
    }
    TestServer ts{GetParam()};
};

TARVIK_ON_EVERY_BACKEND(WorkOrderCopyRecord);

} // namespace

TEST_P(WorkOrderCopyRecord, BeginsAndIsDoneOnceConfirmedAndABeginAgainResetsIt) {
    // The times in the record come from the server's clock, so it is set by hand: 09:00 is stored
    // as 20261217090000.
    ts.clock().set(QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
    call("DataCopy2", {"S01", "F1", "W001", "K9", "LVIN1"});
    EXPECT_EQ(row(), S("K9|LVIN1|0|20261217090000|-"));
    ts.clock().set(QDateTime(QDate(2026, 12, 17), QTime(9, 5)));
    // The completion passes an empty customer number, and K9 has to survive it: only the state and
    // the end time change.
    call("DataCopy1", {"S01", "F1", "W001", "", "LVIN1"});
    EXPECT_EQ(row(), S("K9|LVIN1|1|20261217090000|20261217090500"));
    // Beginning the same work order again reuses its row: the state goes back to 0, the start
    // moves to 09:05, the end time is emptied and the new vehicle replaces LVIN1.
    call("DataCopy2", {"S01", "F1", "W001", "K9", "LVIN2"});
    EXPECT_EQ(row(), S("K9|LVIN2|0|20261217090500|-"));
    EXPECT_EQ(ts.scalar(S("select count(*) from t_copy_wt")).toInt(), 1);

    // Refusals change nothing.
    EXPECT_THROW(call("DataCopy1", {"S01", "F1", "W404", "", "LVIN1"}), ServerError);
    EXPECT_THROW(call("DataCopy2", {"S01", "F1", "", "K9", "LVIN1"}), ServerError);
    EXPECT_EQ(ts.scalar(S("select count(*) from t_copy_wt")).toInt(), 1);
}

namespace {

// The fixture builds the work-order window and a filled source record. Station and branch are
// globals that become part of the record's key on the server, so they are set to known values and
// restored in TearDown.
class WorkOrderWindow : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        station_ = ServiceStationNo;
        branch_ = ServiceBranchCode;
        ServiceStationNo = S("S01");
        ServiceBranchCode = S("F1");
        order = windows.add(0, QStringLiteral("FNWND390"), S("委托单"));
        windows.nodes[order].rect = QRect(100, 50, 800, 600);
        // Controls are addressed by their place among 61 siblings, numbered from 0, and the last
        // one, 60, is used too. Their creation order is therefore the layout that the checks on
        // box() rely on.
        for (int i = 0; i < 61; ++i)
            controls << windows.add(order, QStringLiteral("Edit"));
        windows.nodes[controls[52]].comboEntries = {S("空"), S("1/4"), S("1/2"), S("3/4"), S("满")};
        const std::pair<const char*, const char*> values[] = {
            {"WTSH", " W001 "},   {"KHH", "K9"},       {"DPH", "LVIN1"},     {"cph", " 粤B12345 "},
            {"JZRQ", "20261217"}, {"jzsj", "09:30"},   {"yjwgrq", "202612"}, {"yjwgsj", "17:00"},
            {"SXR", "王师傅"},    {"SXR_SJH", "139"},  {"ZJHM", "44010"},    {"xslc", "12000"},
            {"SYRL", "0.75"},     {"XCBYLC", "17000"}, {"GZMS", "异响"},
        };
        for (const auto& v : values)
            source.AddFieldDef(QString::fromLatin1(v.first), FieldType::String, 40);
        source.CreateDataSet();
        source.Append();
        for (const auto& v : values)
            source.FieldByName(QString::fromLatin1(v.first)).SetAsString(S(v.second));
        source.Post();
    }
    void TearDown() override {
        ServiceStationNo = station_;
        ServiceBranchCode = branch_;
        FormsTest::TearDown();
    }
    QString box(int n) { return windows.text(controls[n]); }
    FakeWindows windows;
    WindowId order = 0;
    QVector<WindowId> controls;
    ClientDataSet source;
    QString station_, branch_;
};

const char* const kConfirm = "请在“NAVECO汽车维修管理系统”中，点击“完成”按钮返回此界面，点击“确认”按钮！";

} // namespace

TEST_F(WorkOrderWindow, FillsTheWindowAndIsTrueOnceTheOperatorConfirms) {
    exec(S("delete from t_copy_wt"));
    dialogs().expectQuestion(S(kConfirm), true);
    DealerSystemCopy link;
    EXPECT_TRUE(link.CopyToOtherSystem(S("依维柯"), S("委托书"), source, nullptr, nullptr));
    // The plate is trimmed and gets a dash after its second character, so " 粤B12345 " arrives as
    // 粤B-12345.
    EXPECT_EQ(box(43), S("粤B-12345"));
    EXPECT_EQ(box(13), S("2026/12/17 09:30"));
    EXPECT_EQ(box(23), S("2026/12/17 09:30"));
    EXPECT_EQ(box(22), S("202612")) << "another length stays as it is, without the time";
    EXPECT_EQ(box(60), S("王师傅"));
    EXPECT_EQ(box(56), S("12000"));
    // The fuel level 0.75 is turned into the text of one of the combo's entries, 3/4.
    EXPECT_EQ(box(52), S("3/4"));
    EXPECT_EQ(box(12), S("异响"));
    EXPECT_TRUE(windows.log.contains(QStringLiteral("cursor 500,250")))
        << "400 right and 200 below the corner";
    EXPECT_EQ(text(S("select zt || wtsh from t_copy_wt where fwzh = 'S01'")), S("1W001"));
}

// The copy is recorded as begun before the operator is asked, so a refusal leaves state 0 behind.
// Without the work-order window the operator gets a hint instead of the question, and the result
// is false as well.
TEST_F(WorkOrderWindow, CancelOrAMissingWindowIsFalseAndTheCopyStaysBegun) {
    exec(S("delete from t_copy_wt"));
    dialogs().expectQuestion(S(kConfirm), false);
    EXPECT_FALSE(FillNavecoWorkOrder(source));
    EXPECT_EQ(text(S("select zt from t_copy_wt where wtsh = 'W001'")), S("0"));
    windows.nodes.clear();
    dialogs().expectInfo(S("请先打开NAVECO维修厂管理系统中的委托单界面。"));
    EXPECT_FALSE(FillNavecoWorkOrder(source));
}
