// The staff import and its template: the five outcomes in column 20 written once each write is done,
// new staff numbered on the server in row order (a code wider than six digits refused), 覆盖导入 keeping the
// ethnic group, state, code and photo, 跳过导入 leaving the row, a refused send storing nothing, and
// broken workbooks refused or their lines failed with the reasons told.
#include "core/datam.h"
#include "core/pub.h"
#include "organisation/fwzxx.h"
#include "organisation/organisationforms.h"
#include "organisation/staffimport.h"
#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/office/testing/bombworkbook.h"
#include "platform/text/utf8.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"
#include "testing/brokenworkbooks.h"
#include "testing/formstest.h"
#include "testing/injectfailure.h"
#include "testing/loggedintransport.h"
#include "testing/testparams.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QUrl>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// A staff line of the workbook: number, name, salary (the other columns filled alike).
struct Line {
    const char* number;
    const char* name;
    QVariant pay = 3000.0;
};

class StaffImport : public FormsTest {
  protected:
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterOrganisationForms();
    }
    QString workbook(const QVector<Line>& lines) {
        Workbook book;
        Sheet& sheet = book.addSheet(QStringLiteral("Sheet1"));
        const QStringList titles = StaffImportTitles();
        for (int c = 0; c < titles.size(); ++c)
            sheet.setValue(0, c, titles[c]);
        int row = 1;
        for (const Line& l : lines) {
            const QVariant cells[] = {
                S(l.number), S(l.name),     S("销售顾问"), S("0571-1"), S("13900000000"),
                S("女"),     S("19900101"), S("回族"),     S("本科"),   S("330101199001010000"),
                S("销售部"), S("20261201"), QVariant(),    S("李娜"),   l.pay,
                S(""),       S("")};
            for (int c = 0; c < 17; ++c)
                if (cells[c].isValid()) sheet.setValue(row, c, cells[c]);
            ++row;
        }
        const QString path = dir.filePath(QStringLiteral("staff%1.xlsx").arg(++books));
        EXPECT_TRUE(book.save(path));
        return path;
    }
    // Runs 导入 of the staff list on the workbook in the mode, the boxes (caption, text) shown in
    // order; answers column 20 of its result copy.
    QStringList import(const QString& path, const char* mode, const QList<std::pair<QString, QString>>& boxes = {}) {
        Tfwzxx list;
        list.ImportMode->setCurrentText(S(mode));
        EXPECT_EQ(list.ImportMode->currentText(), S(mode));
        dialogs().expectOpenFile(path);
        for (const auto& [caption, text] : boxes)
            dialogs().expect(caption, text);
        list.ImportAction->run();
        EXPECT_EQ(dialogs().pending(), 0);
        // The list holds the new staff as stored: with their codes and, without a leaving date, in office.
        ClientDataSet* shown = dm->zy_cds;
        for (shown->First(); !shown->Eof(); shown->Next()) {
            EXPECT_EQ(OrgText(shown, "zydm").size(), 6) << OrgText(shown, "ZYGH").toStdString();
            EXPECT_EQ(OrgText(shown, "zt"), QStringLiteral("1"));
        }
        EXPECT_EQ(shown->ChangeCount(), 0);
        Workbook result;
        EXPECT_TRUE(result.load(list.LastImportResult));
        QStringList outcomes;
        const Sheet& sheet = result.sheets[0];
        for (int row = 1; row < sheet.rowCount(); ++row)
            outcomes << sheet.text(row, 19);
        Workbook original;
        EXPECT_TRUE(original.load(path));
        EXPECT_TRUE(original.sheets[0].text(1, 19).isEmpty()) << "the operator's workbook stays as it was";
        return outcomes;
    }
    QString staff(const char* column, const char* zygh) {
        return text(QStringLiteral("select %1 from zyxx where fwzh = '100001' and ZYGH = '%2'")
                        .arg(QLatin1String(column), QLatin1String(zygh)));
    }
    QTemporaryDir dir;
    int books = 0;
};

using StaffImportOnEveryBackend = OnBackend<OverSocket<StaffImport>>;

} // namespace

TEST_F(StaffImport, EveryLineGetsOneOfTheFiveOutcomes) {
    exec(QStringLiteral("update zyxx set mz = '汉族', pic = 'JPEGBYTES' where ZYGH = 'YL004'"));
    const QString path = workbook({{"N01", "新一"},
                                   {"N01", "新一again"},
                                   {"YL004", " 刘洋改 "},
                                   {"N02", "新二", S("三千")},
                                   {"N03", "新三"},
                                   {" N04 ", "新四"}});
    const struct {
        const char* mode;
        QStringList outcomes;
    } cases[] = {
        {"覆盖导入",
         {S("插入成功"), S("该条数据有重复"), S("更新成功"), S("导入失败！"), S("插入成功"), S("插入成功")}},
        {"跳过导入",
         {S("系统中已存在,跳过更新"), S("系统中已存在,跳过更新"), S("系统中已存在,跳过更新"), S("导入失败！"),
          S("系统中已存在,跳过更新"), S("系统中已存在,跳过更新")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(import(path, c.mode, {{S("提示"), S("以下1行未导入：\n第5行：“基本工资”不是数字：三千")}}), c.outcomes);
    }
    // New staff take the codes after the dealer's largest, in row order; the name keeps its blanks.
    EXPECT_EQ(staff("zydm", "N01"), QStringLiteral("800007"));
    EXPECT_EQ(staff("zymc", "N01"), S("新一"));
    EXPECT_EQ(staff("zydm", "N03"), QStringLiteral("800008"));
    EXPECT_EQ(staff("zydm", "N04"), QStringLiteral("800009")) << "the number is trimmed";
    EXPECT_EQ(count(QStringLiteral("select count(*) from zyxx where ZYGH = 'N02'")), 0);
    EXPECT_EQ(staff("zbbz", "N03"), QStringLiteral("2"));
    EXPECT_EQ(staff("zt", "N03"), QStringLiteral("1"));
    EXPECT_EQ(staff("mz", "N03"), S("回族"));
    // The overwrite: the listed columns, not the ethnic group, state, code or photo.
    EXPECT_EQ(
        client().server().scalar(QStringLiteral("select zymc from zyxx where ZYGH = 'YL004'")).toString(),
        S(" 刘洋改 "));
    EXPECT_EQ(staff("sfzh", "YL004"), QStringLiteral("330101199001010000"));
    EXPECT_EQ(staff("ssld", "YL004"), S("李娜"));
    EXPECT_EQ(staff("mz", "YL004"), S("汉族"));
    EXPECT_EQ(staff("zt", "YL004"), QStringLiteral("1"));
    EXPECT_EQ(staff("zydm", "YL004"), QStringLiteral("800004"));
    EXPECT_EQ(staff("pic", "YL004"), QStringLiteral("JPEGBYTES"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from zyxx where fwzh = '100001'")), 9);
}

TEST_F(StaffImport, AnEmptyFirstLineImportsNothingAndStillShowsTheWorkbook) {
    const QString path = workbook({{"", "无号"}, {"N09", "后面"}});
    EXPECT_EQ(import(path, "覆盖导入", {{S("提示"), S("导入文件的标题下没有数据，未导入任何数据。")}}),
              (QStringList{QString(), QString()}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from zyxx where fwzh = '100001'")), 6);
}

TEST_F(StaffImport, TheTemplateHoldsTheSeventeenTitles) {
    DesktopDir = dir.path();
    Tfwzxx list;
    dialogs().expectInfo(S("员工导入模板已经保存到您的桌面上！ "));
    list.TemplateAction->run();
    Workbook book;
    ASSERT_TRUE(book.load(dir.filePath(S("员工导入模板.xls"))));
    QStringList titles;
    for (int c = 0; c < 17; ++c)
        titles << book.sheets[0].text(0, c);
    EXPECT_EQ(titles, StaffImportTitles());
    EXPECT_EQ(titles.value(16), S("网点简称"));
    EXPECT_TRUE(book.sheets[0].text(0, 17).isEmpty());
}

// The server numbers the new staff: counted on line by line from "809998", the line after "809999"
// would take "8010000", wider than the code holds, and is refused with the server's message, its
// outcome written after the send; the next import starts again from "810000".
TEST_P(StaffImportOnEveryBackend, ACodeWiderThanSixDigitsIsRefusedByTheServer) {
    exec(QStringLiteral("update zyxx set zydm = '809997' where fwzh = '100001' and zydm = '800006'"));
    const QString path = workbook({{"M1", "甲"}, {"M2", "乙"}, {"M3", "丙"}});
    EXPECT_EQ(import(path, "覆盖导入", {{S("错误"), S("员工代码8010000超过六位，不能再新建员工。")}}),
              (QStringList{S("插入成功"), S("插入成功"), S("导入失败！")}));
    EXPECT_EQ(staff("zydm", "M1"), QStringLiteral("809998"));
    EXPECT_EQ(staff("zydm", "M2"), QStringLiteral("809999"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from zyxx where ZYGH = 'M3'")), 0);
    EXPECT_EQ(import(workbook({{"M4", "丁"}}), "覆盖导入"), QStringList{S("插入成功")});
    EXPECT_EQ(staff("zydm", "M4"), QStringLiteral("810000"));
}

// A send the database refuses half-way stores none of the new staff; every new line says so.
TEST_P(StaffImportOnEveryBackend, ARefusedSendStoresNoneOfTheNewStaff) {
    InjectFailure(client().server(), backend(), "insert", "zyxx");
    const QString path = workbook({{"K1", "甲"}, {"YL001", "张伟"}, {"K2", "乙"}});
    dialogs().setLenient(true);
    EXPECT_EQ(import(path, "覆盖导入"), (QStringList{S("导入失败！"), S("更新成功"), S("导入失败！")}));
    dialogs().setLenient(false);
    ASSERT_FALSE(dialogs().boxes().isEmpty());
    EXPECT_EQ(dialogs().boxes().back().caption, S("错误"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from zyxx where ZYGH in ('K1', 'K2')")), 0);
    EXPECT_EQ(dm->zy_cds->ChangeCount(), 0);
}

// Files that are no staff workbook: refused before any line is read, with the reason; a line whose
// cells do not fit their columns fails alone and is told, never stored cut or counted a success.
TEST_P(StaffImportOnEveryBackend, BrokenWorkbooksAreRefusedWithTheirReasons) {
    const QHash<BrokenKind, QString> messages{
        {BrokenKind::OtherTitles,
         S("导入文件的标题与模板不符：第1列应为“职员工号”，文件中为“a”。请按模板填写后再导入，未导入任何数据。")},
        {BrokenKind::ReversedTitles,
         S("导入文件的标题与模板不符：第1列应为“职员工号”，文件中为“网点简称”。请按模板填写后再导入，未导入任何数据。")},
        {BrokenKind::TitlesOnly, S("导入文件的标题下没有数据，未导入任何数据。")},
        {BrokenKind::HugeCells, S("以下1行未导入：\n第2行：“职员工号”有100000个字符，最多20个。")},
    };
    const int before = count(QStringLiteral("select count(*) from zyxx"));
    const auto broken = WriteBrokenWorkbooks(dir.path(), QStringLiteral("Sheet1"), StaffImportTitles());
    ASSERT_EQ(broken.size(), 4);
    for (const BrokenWorkbook& b : broken) {
        SCOPED_TRACE(b.what);
        QString opened;
        SetShellOpener([&opened](const QUrl& url) {
            opened = url.toLocalFile();
            return true;
        });
        Tfwzxx list;
        dialogs().expectOpenFile(b.path);
        dialogs().expect(S("提示"), messages.value(b.kind));
        list.ImportAction->run();
        SetShellOpener(nullptr);
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from zyxx")), before);
        if (b.kind == BrokenKind::TitlesOnly || b.kind == BrokenKind::HugeCells) {
            // The workbook with its outcomes is shown.
            Workbook result;
            ASSERT_TRUE(result.load(opened));
            EXPECT_EQ(result.sheets[0].text(1, 19), b.kind == BrokenKind::HugeCells ? S("导入失败！") : QString());
        } else {
            EXPECT_TRUE(opened.isEmpty()) << "a refused file shows no outcomes";
        }
    }
}

// A workbook of one good line, a megabyte on disk, whose sheet inflates to a gigabyte of blanks:
// refused as too large through the error report before a line is read, nothing stored and no
// outcome workbook shown.
TEST_P(StaffImportOnEveryBackend, ACompressionBombIsRefusedAsTooLargeAndImportsNothing) {
    const QString path = dir.filePath(QStringLiteral("bomb.xlsx"));
    QStringList line{S("B01"), S("炸弹")};
    ASSERT_TRUE(WriteBombWorkbook(path, StaffImportTitles(), line));
    const int before = count(QStringLiteral("select count(*) from zyxx"));
    QString opened;
    SetShellOpener([&opened](const QUrl& url) {
        opened = url.toString();
        return true;
    });
    Tfwzxx list;
    dialogs().expectOpenFile(path);
    dialogs().setLenient(true);
    list.ImportAction->run();
    dialogs().setLenient(false);
    SetShellOpener(nullptr);
    ASSERT_EQ(dialogs().boxes().size(), 1);
    EXPECT_TRUE(dialogs().boxes().back().text.contains(S("文件 %1 过大，无法读取：").arg(path)))
        << dialogs().boxes().back().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from zyxx")), before);
    EXPECT_EQ(count(QStringLiteral("select count(*) from zyxx where ZYGH = 'B01'")), 0);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(list.LastImportResult.isEmpty());
}

TARVIK_ON_EVERY_BACKEND(StaffImportOnEveryBackend);
