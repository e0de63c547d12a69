#include "core/datam.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "reports/funnelparts.h"
#include "reports/funnelsql.h"
#include "reports/jxsrwwcl.h"
#include "reports/jxsxsrw.h"
#include "reports/jxsxszhfx.h"
#include "reports/tests/funnelfixture.h"
#include "reports/xslrtj.h"
#include "testing/otherworkstation.h"
#include "testing/testparams.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

QStringList texts(ClientDataSet* ds, std::initializer_list<const char*> fields) {
    QStringList out;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        QStringList row;
        for (const char* f : fields)
            row << ds->displayTextAt(ds->viewRowOfCursor(), ds->FieldByName(QString::fromUtf8(f))).trimmed();
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

class Targets : public FunnelOnBackend {
  protected:
    void TearDown() override {
        delete form_;
        FunnelOnBackend::TearDown();
    }
    template <class Form> Form* open() {
        auto* f = new Form;
        form_ = f;
        f->show();
        QApplication::processEvents();
        return f;
    }
    QWidget* form_ = nullptr;
};

TEST_P(Targets, KeyIndicatorsAgainstTheRegionAndTheirRecompute) {
    exec(QStringLiteral("insert into jxskhzb (jxsh, yd, jxsjc, fxc, yzdwcl) values ('100002', '202503', '城西', '华东大区', 60), "
                        "('X9', '202503', '别店', '华北', 10)"));
    auto* form = open<Tjxsrwwclf>();
    form->MaskEdit1->setMonth(QStringLiteral("202503"));
    form->SpeedButton1Click();
    EXPECT_EQ(form->Label_result->text(), S("检索不到相关数据！"));
    // a month with rows of another dealer only: asked, and recomputed for every dealer in one go
    dialogs().expect(S("提示"), S("该月已进行过统计，您确定要删除重新统计吗？"), mbYes);
    form->jsClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxskhzb where yd = '202503' and jxsh = 'X9'")), 0);
    const QString region = text(QStringLiteral("select fxc from jxssqk where jxsh = '100001'"));
    exec(QStringLiteral("update jxskhzb set yzdwcl = 40 where yd = '202503' and jxsh = '100001'"));
    exec(QStringLiteral("update jxskhzb set yzdwcl = 61, fxc = '%1' where yd = '202503' and jxsh = '100002'").arg(region));
    form->SpeedButton1Click();
    EXPECT_EQ(texts(form->cds_jxsrwwclfxc, {"jxsjc", "yzdwcl"}),
              (QStringList{text(QStringLiteral("select jxsjc from jxsk where jxsh = '100001'")) + S("|40.00"), region + S("|50.50")}));
    EXPECT_EQ(form->Label_result->text(), S("共检索到<2>条数据"));
    // No keeps the month as it is
    dialogs().expect(S("提示"), S("该月已进行过统计，您确定要删除重新统计吗？"), mbNo);
    form->jsClick();
    EXPECT_EQ(text(QStringLiteral("select yzdwcl from jxskhzb where yd = '202503' and jxsh = '100001'")), QStringLiteral("40"));
}

TEST_P(Targets, SalesAnalysisRatesWithoutRegistrations) {
    exec(QStringLiteral("insert into jxstjzb (jxsh, rq, fxc, jxsjc, kls, jks, cjs, rjrjds) values "
                        "('100001', '20250301', 'R9', '本店', 2, 0, 1, 1), ('100001', '20250302', 'R9', '本店', 1, 0, 0, 3)"));
    auto* form = open<Tjxsxszhfxf>();
    form->DateTimePicker1->setValue(QStringLiteral("20250302"));
    form->DateTimePicker2->setValue(QStringLiteral("20250301"));
    dialogs().expectInfo(S("      选择的日期后者必须大于前者，请重选！        "));
    form->SpeedButton4Click();
    form->DateTimePicker1->setValue(QStringLiteral("20250301"));
    form->DateTimePicker2->setValue(QStringLiteral("20250302"));
    form->SpeedButton4Click();
    // deals without registrations: 100; nothing over nothing: 0
    EXPECT_EQ(texts(form->cds_tjajxs, {"fxc", "kls", "cjs", "cjl", "zbl", "rjrjds"}),
              (QStringList{S("本店|3|1|100|0|2"), S("R9|3|1|100|0|2")}));
    // per salesperson over one day: the day's registrations divided by 1
    addProspect(QStringLiteral("SA1"), {"czy=甲", "jqrq=20250305", "zhjg=已成交"});
    addProspect(QStringLiteral("SA2"), {"czy=甲", "jqrq=20250305"});
    addProspect(QStringLiteral("SA3"), {"czy=乙", "jqrq=20250305"});
    exec(QStringLiteral("insert into klb (zyh, jxsh, rq, lb, pcczymc) values ('KA1', '100001', '20250305', '首次到店', '甲'), "
                        "('KA2', '100001', '20250305', '再次到店', '甲'), ('KA3', '100001', '20250305', '电话', '乙')"));
    form->DateTimePicker1->setValue(QStringLiteral("20250305"));
    form->DateTimePicker2->setValue(QStringLiteral("20250305"));
    form->PageControl1->setCurrentIndex(Tjxsxszhfxf::BySalesperson);
    form->SpeedButton4Click();
    // 乙 had no showroom visit: not listed
    EXPECT_EQ(texts(dm->cds_pub, {"czy", "kls", "jks", "cjs", "cjl", "rjrjds"}), QStringList{S("甲|2|2|1|50|2")});
}

TEST_P(Targets, AMonthCreatedTwiceAddsNoRowAndDepartedStaffGetNone) {
    exec(QStringLiteral("insert into zyxx (fwzh, zydm, zbbz, zymc, zw, zt) values ('100001', '899001', '2', '离职甲', '销售顾问', '0')"));
    auto* form = open<Tjxsxsrwf>();
    auto create = [&](Tjxsxsrwf::Tab tab, const char* position) {
        form->PageControl1->setCurrentIndex(tab);
        dialogs().expectModal(QStringLiteral("jxsxsrw_ydf"), [&](QDialog& d) {
            auto& dialog = static_cast<Tjxsxsrw_ydf&>(d);
            dialog.MaskEdit1->setMonth(QStringLiteral("202503"));
            dialog.ComboBox1->addItem(S(position));
            dialog.ComboBox1->setCurrentText(S(position));
            dialog.okClick();
        });
        form->zjClick();
    };
    for (int round = 0; round < 2; ++round) {
        create(Tjxsxsrwf::Dealer, "");
        create(Tjxsxsrwf::Consultant, "销售顾问");
        create(Tjxsxsrwf::Series, "");
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxszb where jxsh = '100001' and yd = '202503'")), 1);
    const int consultants = count(QStringLiteral("select count(*) from zyxx where fwzh = '100001' and zbbz = '2' and "
                                                 "zw = '销售顾问' and zt = '1'"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxszb_xsy where jxsh = '100001' and yd = '202503'")), consultants);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxszb_xsy where xsy = '离职甲'")), 0);
    EXPECT_GT(count(QStringLiteral("select count(*) from jxszb_cx where jxsh = '100001' and yd = '202503'")), 0);
    // the list shows the month's rows; a target typed in and saved
    form->PageControl1->setCurrentIndex(Tjxsxsrwf::Dealer);
    form->MaskEdit1->setMonth(QStringLiteral("202503"));
    form->MaskEdit2->setMonth(QStringLiteral("202503"));
    form->jsClick();
    EXPECT_EQ(form->Label_result->text(), S("共检索到【1】条记录"));
    form->bjClick();
    ClientDataSet* ds = form->DataSets[Tjxsxsrwf::Dealer];
    ds->Edit();
    ds->FieldByName(QStringLiteral("xszb")).SetValue(12);
    dialogs().expect(S("提示"), S("您确定要保存您所做的修改吗？"), mbYes);
    dialogs().expect(S("信息"), S("   信息保存成功！    "));
    form->bcClick();
    EXPECT_EQ(count(QStringLiteral("select xszb from jxszb where jxsh = '100001' and yd = '202503'")), 12);
    EXPECT_TRUE(form->add_btn->isEnabled());
    EXPECT_FALSE(form->save_btn->isEnabled());
    // the year dialog for the same position
    form->PageControl1->setCurrentIndex(Tjxsxsrwf::Year);
    dialogs().expectModal(QStringLiteral("jxsxsrw_ndf"), [&](QDialog& d) {
        auto& dialog = static_cast<Tjxsxsrw_ndf&>(d);
        dialog.MaskEdit1->setText(QStringLiteral("2025"));
        dialog.ComboBox1->addItem(S("销售顾问"));
        dialog.ComboBox1->setCurrentText(S("销售顾问"));
        dialog.okClick();
    });
    form->zjClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from xsyndzb where jxsh = '100001' and nd = '2025'")), consultants);
}

TEST_P(Targets, AchievementWithAndWithoutTargets) {
    exec(QStringLiteral("insert into jxszb (jxsh, yd, xszb, lrzb) values ('100001', '202503', 4, 0), ('100001', '202504', 5, 0)"));
    exec(QStringLiteral("insert into b_bxgs (mc, syxfl, qtxfl, jqxfl) values ('甲保险', 10, 0, 0)"));
    exec(QStringLiteral("insert into xsht (htbh, jxsh, zt, qyrq, kprq, xsy, cx, ywlx, xslx, ygck, jj, cbgs, bxf, spfwf, bxfhj, bxlr) values "
                        "('T1', '100001', '2', '20250301', '20250302', '甲', 'S5', '新车销售', '直销', 100, 90, '甲保险', 1000, 100, null, null), "
                        "('T2', '100001', '2', '20250303', '20250304', '甲', 'S5', '新车销售', '直销', 100, 90, '乙保险', 500, 0, null, null), "
                        "('T3', '100001', '4', '20250305', '20250306', '甲', 'E3', '新车销售', '直销', 100, 90, '', 0, 0, null, null), "
                        "('T4', '100001', '5', '20250305', '20250306', '甲', 'E3', '新车销售', '直销', 100, 90, '', 0, 0, null, null), "
                        "('T5', '100001', '2', '20250210', '20250211', '乙', 'S5', '新车销售', '直销', 100, 90, '', 0, 0, null, null)"));
    auto* form = open<Txslrtj_u>();
    form->kprq1->setValue(QStringLiteral("20250201"));
    form->kprq2->setValue(QStringLiteral("20250430"));
    form->PageControl1->setCurrentIndex(Txslrtj_u::TcMonth);
    form->sum_spbtnClick();
    // February has sales without a target: 100; April has a target without sales: not shown
    EXPECT_EQ(texts(dm->cds_pub, {"yf", "zb", "tc", "wcl"}), (QStringList{S("202502||1|100.00"), S("202503|4|3|75.00")}));
    form->PageControl1->setCurrentIndex(Txslrtj_u::Insurance);
    // 乙保险 is not among the insurers: only 甲保险's 1000 × 10%
    EXPECT_EQ(texts(dm->cds_pub, {"yf", "lr", "wcl"}), QStringList{S("202503|100|100.00")});
    form->PageControl1->setCurrentIndex(Txslrtj_u::Margins);
    // one of three with a plate fee: 33
    EXPECT_EQ(texts(dm->cds_pub, {"xsy", "yf", "xstc", "spl"}), (QStringList{S("乙|202502|1|0"), S("甲|202503|3|33")}));
    // no date chosen
    form->cb_kprq->setChecked(false);
    dialogs().expectInfo(S("请打钩其中一个日期。"));
    form->sum_spbtnClick();
    EXPECT_FALSE(form->kprq1->isEnabled());
    form->cb_qyrq->setChecked(true);
    EXPECT_FALSE(form->cb_kprq->isChecked());
    EXPECT_TRUE(form->qyrq1->isEnabled());
}

TEST_P(Targets, ARecomputeThatFailsKeepsTheMonthsRows) {
    exec(QStringLiteral("insert into jxskhzb (jxsh, yd, jxsjc, yzdwcl) values ('100001', '202503', 'x', 40)"));
    // the deletion and a computation that fails half-way, in one transaction: nothing changes
    EXPECT_NE(RunSqlBatch(dm->cds_pub->RemoteServer(),
                          {{FunnelSql("khzb_delete"), {{QStringLiteral("yd"), QStringLiteral("202503")}}},
                           {FunnelSql("khzb_compute"), {{QStringLiteral("yd"), QStringLiteral("2025")}}}}),
              QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxskhzb where yd = '202503'")), 1);
}

TEST_P(Targets, TwoWorkstationsCreatingOneMonthMakeOneRowEach) {
    // the other workstation creates the month's consultant rows first, then this one does it again
    OtherWorkstation other(client().server());
    const Params month{{QStringLiteral("jxsh"), QStringLiteral("100001")}, {QStringLiteral("yd"), QStringLiteral("202504")},
                       {QStringLiteral("zw"), S("销售顾问")}};
    ASSERT_EQ(other.run(FunnelSql("new_consultant_targets"), month), QStringLiteral("1"));
    auto* form = open<Tjxsxsrwf>();
    form->PageControl1->setCurrentIndex(Tjxsxsrwf::Consultant);
    dialogs().expectModal(QStringLiteral("jxsxsrw_ydf"), [&](QDialog& d) {
        auto& dialog = static_cast<Tjxsxsrw_ydf&>(d);
        dialog.MaskEdit1->setMonth(QStringLiteral("202504"));
        dialog.ComboBox1->addItem(S("销售顾问"));
        dialog.ComboBox1->setCurrentText(S("销售顾问"));
        dialog.okClick();
    });
    form->zjClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxszb_xsy where jxsh = '100001' and yd = '202504'")),
              count(QStringLiteral("select count(distinct xsy) from jxszb_xsy where jxsh = '100001' and yd = '202504'")));
    EXPECT_GT(count(QStringLiteral("select count(*) from jxszb_xsy where jxsh = '100001' and yd = '202504'")), 0);
}

TARVIK_ON_EVERY_BACKEND(Targets);

} // namespace
