// The parts stock of the service station: what a search finds, and what a pick writes into a
// contract or a quote, with the zero-stock rule.
#include "core/pubsales.h"
#include "decorations/tests/decorationfixture.h"
#include "decorations/xszsbj.h"
#include "decorations/zhclkcgl.h"
#include "decorations/zsrules.h"
#include "platform/ui/dbcontrols.h"
#include "testing/statementcheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class PartsStock : public DecorationTest {
  protected:
    void TearDown() override {
        // AllowZeroStockDecoration is a global that outlives the test, so a value set in one test
        // would otherwise reach the next.
        AllowZeroStockDecoration = zeroBefore_;
        DecorationTest::TearDown();
    }
    // Runs the search with the filters as they stand and sorts the part numbers, so expectations
    // don't depend on row order. Duplicates stay: JP0001 is listed twice when two rows match.
    QStringList found(Tzhclkcglf& form) {
        form.SearchClick();
        QStringList parts = column(form.kcgl_kc_cds, "clh");
        parts.sort();
        return parts;
    }
    // Read while the fixture is constructed, which googletest does anew for each test before SetUp
    // and the body, so it holds the value from before any change.
    bool zeroBefore_ = AllowZeroStockDecoration;
};

TEST_F(PartsStock, SearchesByFactoryPartNumberCategoryAndRowCount) {
    // A decoration row with a factory code and a number without dashes. It must be missing from
    // the blank search and present under 分厂, and it gives the dashed input ZP-10-03 something to
    // match.
    exec(S("insert into t_pj_kc (fwzh, fc, cldl, clh, clmc, sl, ckj, grpjj) values "
           "('100001', '01', '装潢精品', 'ZP1003', '座套', 3, 500, 300)"));
    Tzhclkcglf form;
    form.show();
    const struct Case {
        const char* factory;
        const char* number;
        QStringList expected;
    } cases[] = {
        {"", "", {"CX2001", "LP-3001", "ZP-1001-A", "ZP-1002-B"}}, // blank: rows without a factory only
        // the station's 精品 stock of two branches counts among the decorations
        {"全部", "", {"CX2001", "JP0001", "JP0001", "JP00012", "LP-3001", "ZP-1001-A", "ZP-1002-B", "ZP1003"}},
        {"分厂", "", {"JP0001", "JP0001", "JP00012", "ZP1003"}},
        {"全部", "ZP1001", {"ZP-1001-A"}}, // dashes are ignored on both sides
        {"全部", "ZP-10-03", {"ZP1003"}},
        {"全部", "JX-4001", {}}, // a workshop part is no decoration
    };
    // One form serves all cases, so both fields are set on every pass and no filter is left over
    // from the case before.
    for (const Case& c : cases) {
        form.fc_cmb->setText(S(c.factory));
        form.clh_edit->setText(S(c.number));
        EXPECT_EQ(found(form), c.expected) << c.factory << " " << c.number;
    }
    form.clh_edit->clear();
    form.fc_cmb->setText(S("全部"));
    form.more_chk->setChecked(true);
    form.nonzero_chk->setChecked(true);
    form.ckj1->setText(QStringLiteral("150"));
    // Of the eight rows under 全部, LP-3001 and ZP-1002-B drop out through the lower price bound of
    // 150 and the non-zero stock filter.
    EXPECT_EQ(found(form), (QStringList{"CX2001", "JP0001", "JP0001", "JP00012", "ZP-1001-A", "ZP1003"}));
    form.more_chk->setChecked(false); // unticked, its filters are cleared
    EXPECT_TRUE(form.ckj1->text().isEmpty());
    // Eight is the full 全部 count again, so neither the price bound nor the stock filter still
    // applies.
    EXPECT_EQ(found(form).size(), 8);

    // "100" reads at most 100 rows, "全部" every one.
    exec(S("with recursive n(i) as (select 1 union all select i + 1 from n where i < 150) "
           "insert into t_pj_kc (fwzh, fc, cldl, clh, clmc, sl, ckj, grpjj) "
           "select '100001', '', '礼品', 'GIFT' || i, '礼品' || i, 1, 10, 5 from n"));
    // The 150 gift rows join the 8 earlier ones, 158 in all, so a limit of 100 has to cut the
    // list.
    form.rows_cmb->setCurrentText(QStringLiteral("100"));
    EXPECT_EQ(found(form).size(), 100);
    form.rows_cmb->setCurrentText(S("全部"));
    EXPECT_EQ(found(form).size(), 158);
}

TEST_F(PartsStock, APickBecomesAContractLineAtTheAveragePriceWithTax) {
    loadContract("2612000002");
    Tzhclkcglf form;
    form.PreparePicker(QStringLiteral("xszsf"));
    form.show();
    EXPECT_FALSE(form.grid->visibleFieldNames().contains(QStringLiteral("zjycgrj")));
    form.fc_cmb->setText(S("全部"));
    form.SearchClick();
    // The prices change after the first search, so the second search is needed to load them into
    // the rows the pick reads.
    exec(QStringLiteral("update t_pj_kc set ckj = 100, grpjj = 50 where clh = 'CX2001'"));
    form.SearchClick();
    moveTo(form.kcgl_kc_cds, "clh", QStringLiteral("CX2001"));
    // The editor opens inside PickClick, so the handler that presses OK must be queued before the
    // click.
    dialogs().expectModal([](QDialog& d) { qobject_cast<Txszsbjf*>(&d)->okClick(); });
    form.PickClick();
    ASSERT_EQ(dm->cds_xszs->RecordCount(), 1);
    auto f = [](const char* name) { return dm->cds_xszs->FieldByName(QLatin1String(name)).AsFloat(); };
    EXPECT_DOUBLE_EQ(f("xsj"), 100);
    EXPECT_DOUBLE_EQ(f("zkj"), 100);
    EXPECT_DOUBLE_EQ(f("zdxsj"), 100);
    // The unit price comes from grpjj, not ckj: 50 * 1.17 = 58.5. The tolerance absorbs
    // floating-point rounding.
    EXPECT_NEAR(f("dj"), 58.5, 1e-9);
    EXPECT_EQ(dm->cds_xszs->FieldByName(QStringLiteral("zslb")).AsString(), S("远澜E3"));
    EXPECT_EQ(dm->cds_xszs->FieldByName(QStringLiteral("gysmc")).AsString(), S("远澜配件"));
    EXPECT_EQ(dm->cds_xszs->FieldByName(QStringLiteral("clss")).AsString(), QString());
    // The same part is picked again: only the message is expected, no editor, and the count of 1
    // checked further down shows that no second line was added.
    dialogs().expectInfo(S(kDecorationExists));
    form.PickClick();

    // Zero stock only where the dealer allows it.
    moveTo(form.kcgl_kc_cds, "clh", QStringLiteral("ZP-1002-B"));
    AllowZeroStockDecoration = false;
    dialogs().expectInfo(S("该装饰材料库存数位零,不能新建.    "));
    form.PickClick();
    EXPECT_EQ(dm->cds_xszs->RecordCount(), 1);
    // The same row is picked again with only the flag changed, so the flag alone decides between
    // refusal and a second line.
    AllowZeroStockDecoration = true;
    dialogs().expectModal([](QDialog& d) { qobject_cast<Txszsbjf*>(&d)->okClick(); });
    form.PickClick();
    EXPECT_EQ(dm->cds_xszs->RecordCount(), 2);
}

TEST_F(PartsStock, TheQuotePickTakesTheOutgoingPriceAndTheChangeFormsPickBecomesAStoredContractsLine) {
    // Declared before the form, so it is destroyed after it; the form is given a pointer to this
    // dataset.
    ClientDataSet quote(QStringLiteral("quote"));
    quote.SetRemoteServer(dm->cds_pub->RemoteServer());
    quote.SetProviderName(QStringLiteral("dsp_pub"));
    // The condition is never true: the query brings the columns of gkbjjp without rows, so the
    // pick has fields to fill and the count starts at 0.
    OpenWith(quote, QStringLiteral("select * from gkbjjp where 1 = 2"));
    Tzhclkcglf form;
    form.setProperty("CallerMode", QStringLiteral("gkbjzsf"));
    form.setProperty("TargetDataSet", QVariant::fromValue<QObject*>(&quote));
    form.show();
    form.fc_cmb->setText(S("全部"));
    form.SearchClick();
    moveTo(form.kcgl_kc_cds, "clh", QStringLiteral("ZP-1001-A"));
    // No dialog is queued here: for a quote the pick writes the row straight into the target
    // dataset.
    form.PickClick();
    ASSERT_EQ(quote.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(quote.FieldByName(QStringLiteral("xsjg")).AsFloat(), 260);
    EXPECT_EQ(quote.FieldByName(QStringLiteral("clmc")).AsString(), S("真皮方向盘套"));
    dialogs().expectInfo(S(kDecorationExists));
    form.PickClick();

    loadContract("2612000002");
    // The same form changes caller while its cursor stays on ZP-1001-A. The quote already holds
    // that part, yet the pick goes through, because the duplicate check now looks at the
    // contract's lines.
    form.PreparePicker(QStringLiteral("xshtzhxgf"));
    dialogs().expectModal([](QDialog& d) {
        auto* editor = qobject_cast<Txszsbjf*>(&d);
        // ASSERT_TRUE returns from the lambda only, but that is enough to keep a null editor from
        // being used below.
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->CallerForm, QStringLiteral("xshtzhxgf"));
        editor->okClick();
    });
    form.PickClick();
    ASSERT_EQ(dm->cds_xszs->RecordCount(), 1);
    EXPECT_EQ(dm->cds_xszs->FieldByName(QStringLiteral("zsdm")).AsString().trimmed(), QStringLiteral("ZP-1001-A"));
    EXPECT_EQ(dm->cds_xszs->FieldByName(QStringLiteral("htbh")).AsString().trimmed(), QStringLiteral("2612000002"));
    dialogs().expectInfo(S(kDecorationExists));
    form.PickClick();
    EXPECT_EQ(dm->cds_xszs->RecordCount(), 1);
}

} // namespace

namespace {

// The search with every filter set, prepared on each backend like the named statements.
TEST_F(PartsStock, TheSearchWithEveryFilterPreparesOnEveryBackend) {
    Tzhclkcglf form;
    form.show();
    form.fc_cmb->setText(S("分厂"));
    for (QLineEdit* e : {form.clh_edit, form.clmc_edit, form.clzbm_edit, form.hwh_edit})
        e->setText(QStringLiteral("A-1"));
    form.cldl_cmb->setText(S("装潢精品"));
    form.hwh_mode->setCurrentText(S("精确"));
    form.more_chk->setChecked(true);
    // The search is built but not run here, so the bounds need only be valid numbers; whether any
    // row matches is irrelevant.
    for (QLineEdit* e : {form.ckj1, form.ckj2, form.grj1, form.grj2, form.sl1, form.sl2, form.yxh1, form.yxh2})
        e->setText(QStringLiteral("5"));
    for (QLineEdit* e : {form.sycx_edit, form.th_edit, form.abc_edit})
        e->setText(QStringLiteral("X"));
    for (QCheckBox* c : {form.below_chk, form.above_chk, form.cyj_chk, form.fxsj_chk, form.nonzero_chk,
                         form.notincatalogue_chk})
        c->setChecked(true);
    form.rows_cmb->setCurrentText(QStringLiteral("500"));
    Params params;
    const QByteArray sql = form.SearchStatement(params).toUtf8();
    // The six texts are the four edits of the first loop, the category and sycx_edit. That makes 1
    // + 6 + 8 + 2 = 17, so the tick boxes, the factory choice and the row limit bind no parameter.
    EXPECT_EQ(params.size(), 17); // the station, six texts, eight bounds, drawing number and class
    // The statement set takes a raw pointer into sql, so the bytes are kept in a named variable
    // that lives through the call.
    ExpectStatementsPrepare(StatementSet("decorations", {{"stock_search_every_filter", sql.constData()}}));
}

} // namespace
