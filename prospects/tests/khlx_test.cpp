// The new-prospect type chooser and the statistics detail.

#include "core/datam.h"
#include "core/pub.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/ui/datagrid.h"
#include "prospects/gkjdtjmx.h"
#include "prospects/khlx.h"
#include "prospects/tests/prospectsfixture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Drives the chooser up to the opened editor and reads what it hands over, without saving a
// prospect.
class TypeChooser : public ProspectsTest {
  protected:
    // Presses a button of the chooser; answers the new prospect row and the editor's settings.
    QVariantMap choose(const QString& caption) {
        QVariantMap seen;
        Tkhlx_f chooser;
        // Queued before the click, because the editor opens and closes inside it. The callback
        // fills seen by reference, which is sound as it runs before choose() returns.
        dialogs().expectModal(QStringLiteral("Tgkjdxjf"), [&](QDialog& d) {
            // The cast to a reference throws if the dialog is not the fake editor, so a wrong form
            // cannot pass unnoticed.
            auto& editor = dynamic_cast<FakeForm&>(d);
            seen[QStringLiteral("OpenMode")] = editor.property("OpenMode");
            seen[QStringLiteral("SourceKind")] = editor.property("SourceKind");
            seen[QStringLiteral("followUp")] = editor.buttonEnabled(QStringLiteral("跟进"));
            // Read while the editor is open, from the new row in the shared dataset that the
            // chooser has just filled.
            for (const char* f : {"jxsh", "czy", "czydm", "lffs", "jqrq", "jqsj", "zhjg", "gcyq", "gcxz",
                                  "xslx", "clspd", "khlb"})
                seen[QString::fromLatin1(f)] = dm->cds_gkjdxj->FieldByName(QString::fromLatin1(f)).AsString();
            d.reject(); // closed without saving
        });
        EXPECT_TRUE(clickButton(&chooser, caption));
        // The editor was rejected, yet the chooser is expected to end as accepted: opening the
        // editor is what completes it, not saving.
        seen[QStringLiteral("chooserClosed")] = chooser.result() == QDialog::Accepted;
        return seen;
    }
};

} // namespace

TEST_F(TypeChooser, EachButtonStartsANewProspectWithItsSourceKind) {
    // Inserted with 02 before 01, so the proposal 直销 shows that the first type goes by the code dm
    // and not by the order of insertion.
    exec(QStringLiteral(
        "delete from b_xslx; insert into b_xslx (dm, mc) values ('02', '分销'), ('01', '直销')"));
    struct Case {
        const char* button;
        const char* way;
        const char* kind;
    };
    // The way is the text stored in lffs, the kind the short code the editor gets as SourceKind;
    // both follow from the button alone.
    for (const Case& c : {Case{"来店客户", "来店", "ld"}, Case{"来电客户", "来电", "lp"},
                          Case{"二级网点客户", "二级网点", "wd"}}) {
        SCOPED_TRACE(c.button);
        const QVariantMap seen = choose(QString::fromUtf8(c.button));
        EXPECT_EQ(seen["OpenMode"].toString(), QStringLiteral("new"));
        EXPECT_EQ(seen["SourceKind"].toString(), QLatin1String(c.kind));
        EXPECT_EQ(seen["lffs"].toString(), QString::fromUtf8(c.way));
        // Follow-ups need a saved prospect, so the button has to be off for a new one.
        EXPECT_FALSE(seen["followUp"].toBool());
        EXPECT_EQ(seen["jxsh"].toString(), QStringLiteral("100001"));
        EXPECT_EQ(seen["czy"].toString(), QStringLiteral("管理员"));
        // Date and time are compared with fixed values, so the test relies on a clock standing at
        // 2026-12-17 10:00:00.
        EXPECT_EQ(seen["jqrq"].toString(), QStringLiteral("20261217"));
        EXPECT_EQ(seen["jqsj"].toString(), QStringLiteral("100000"));
        EXPECT_EQ(seen["zhjg"].toString(), QStringLiteral("待定"));
        EXPECT_EQ(seen["gcyq"].toString(), QStringLiteral("近期"));
        EXPECT_EQ(seen["gcxz"].toString(), QStringLiteral("观看新车"));
        EXPECT_EQ(seen["xslx"].toString(), QStringLiteral("直销")); // the first sales type
        EXPECT_TRUE(seen["khlb"].toString().isEmpty());
        EXPECT_TRUE(seen["chooserClosed"].toBool());
    }
}

TEST_F(TypeChooser, TheProposedSalesTypeIsEmptyWithoutTypesAndFixedAtVarnholt) {
    // With no sales type to propose the field has to stay empty, and the editor must still open.
    exec(QStringLiteral("delete from b_xslx"));
    EXPECT_TRUE(choose(QStringLiteral("来店客户"))["xslx"].toString().isEmpty());
    SiteCompanyName = QStringLiteral("Varnholt");
    // The table is still empty here, so 展厅 cannot come from it: at this site the value is fixed.
    EXPECT_EQ(choose(QStringLiteral("来店客户"))["xslx"].toString(), QStringLiteral("展厅"));
}

TEST_F(TypeChooser, TheStatisticsDetailShowsTheCallersProspectsAndExportsThem) {
    Tgkjdtjmxf detail;
    EXPECT_EQ(detail.windowTitle(), QStringLiteral("潜在客户统计明细"));
    // The caller sets the query and opens the dataset; the form itself only supplies captions,
    // grid and export.
    detail.cds_gkjd->SetCommandText(
        QStringLiteral("select * from jxs_gkjd where jxsh = '100001' and zhjg = '已成交'"));
    detail.cds_gkjd->Open();
    EXPECT_EQ(detail.cds_gkjd->RecordCount(), 2);
    EXPECT_EQ(detail.Grid->captionOf(QStringLiteral("czy")), QStringLiteral("销售员"));
    // The label sits on the dataset's field, so it has to be there after the caller has opened its
    // own query.
    EXPECT_EQ(detail.cds_gkjd->FieldByName(QStringLiteral("zhjg")).DisplayLabel(),
              QStringLiteral("最后结果"));
    EXPECT_EQ(detail.Grid->columns().first().fieldName, QStringLiteral("zyh"));
    const QString file = QDir(client().programDir()).filePath(QStringLiteral("detail.txt"));
    dialogs().expectSaveFile(file);
    dialogs().expectInfo(QStringLiteral("文件【%1】保存成功！").arg(file));
    EXPECT_TRUE(clickButton(&detail, QStringLiteral("导出")));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // Three line breaks for two prospects: the file holds one line more than there are records.
    EXPECT_EQ(QString::fromUtf8(out.readAll()).count(QLatin1Char('\n')), 3);
}
