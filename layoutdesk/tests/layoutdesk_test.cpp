/*
 * Drives the template list form and the designer through their real widgets and checks what ends
 * up in the template files. The fixture makes a temporary directory the program folder, so the
 * form finds its templates in a folder "Report" that each test fills itself. One builder supplies
 * the template that is written to disk and, called again, the expected value after loading or
 * editing. Message boxes and modal dialogs are answered by scripted expectations, which have to be
 * queued before the action that raises them.
 */
#include "layoutdesk/designer.h"
#include "layoutdesk/reportf.h"
#include "platform/report/reportpreview.h"
#include "platform/report/tests/reportfixture.h"
#include "platform/testing/ui/scripteddialogs.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/win/system.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace tarvik::layoutdesk {
namespace {

using namespace report;
using tarvik::report::testing::Memo;
using tarvik::testing::ScriptedDialogs;

// A contract template: title, a master band over the contract with a detail band of its gifts,
// a summary in capital money.
ReportTemplate ContractTemplate(const QString& title) {
    // Depends on the title alone, so a second call gives an equal template to compare a loaded or
    // edited one with.
    ReportTemplate t;
    t.title = title;
    // The order of the fields matters: the editing test takes row 2 of the field chooser and
    // expects ygzje there.
    t.dataLinks = {{"xsht", {{"htbh", "合同编号"}, {"yhmc", "客户名称"}, {"ygzje", "应收总额"}}},
                   {"xszs", {}}};
    t.variables = {{"czymc", ""}};
    Band head;
    head.name = "ReportTitle1";
    head.type = BandType::ReportTitle;
    head.height = 15;
    ReportObject caption = Memo("Title", 0, 0, 190, 12, title);
    caption.font.size = 18;
    caption.font.bold = true;
    caption.align = Qt::AlignCenter;
    head.objects = {caption};
    Band master;
    master.name = "MasterData1";
    master.type = BandType::MasterData;
    master.height = 10;
    master.dataLink = "xsht";
    // Starts at x 0, y 2 as object 0 of its band; the moving test counts on both the index and the
    // position.
    ReportObject no = Memo("Memo1", 0, 2, 60, 6, "合同号：[xsht.htbh]");
    no.frame = FrameAll;
    master.objects = {no, Memo("Memo2", 70, 2, 80, 6, "客户：[xsht.yhmc]")};
    Band detail;
    detail.name = "DetailData1";
    detail.type = BandType::DetailData;
    detail.height = 7;
    detail.dataLink = "xszs";
    // Refers to the master band by its name, so this text has to stay equal to master.name above.
    detail.master = "MasterData1";
    detail.masterFields = "htbh";
    detail.detailFields = "htbh";
    ReportObject price = Memo("Price", 100, 0, 40, 6, "[xszs.zkj]");
    // Turns the sample price into "100.50", which the preview test looks for.
    price.format = "0.00";
    detail.objects = {Memo("Gift", 10, 0, 80, 6, "[xszs.mc]"), price};
    Band summary;
    summary.name = "ReportSummary1";
    summary.type = BandType::ReportSummary;
    summary.height = 10;
    summary.objects = {Memo("Total", 0, 2, 190, 6, "合计：[SUM(xsht.ygzje)] 大写：[DX(SUM(xsht.ygzje))]")};
    // The position here is the band index the canvas uses: 0 title, 1 master, 2 detail, 3 summary.
    t.bands = {head, master, detail, summary};
    return t;
}

class LayoutDeskTest : public ::testing::Test {
  protected:
    // Has to come before a Treportf is created, because the constructor already lists the folder.
    void SetUp() override { SetExeDir(dir.path()); }
    // Runs before the fixture's members are destroyed, so the program folder no longer points at
    // the temporary directory when that is removed.
    void TearDown() override { SetExeDir(QString()); }

    QString folder() const { return dir.filePath("Report"); }
    QString write(const QString& name, const QByteArray& content) {
        // The folder is made on the first write and not in SetUp, so a test that writes nothing
        // runs without a folder "Report".
        QDir().mkpath(folder());
        QFile f(folder() + "/" + name);
        // An ASSERT would not compile here, since it returns no value from a function that must
        // return one.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        // The file is closed when f goes out of scope, so its content is on disk before the caller
        // opens the list form.
        return f.fileName();
    }
    QString writeTemplate(const QString& name, const QString& title) {
        return write(name, ContractTemplate(title).toXml());
    }
    // Selects the list item of a file.
    void selectFile(Treportf& form, const QString& file) {
        // The file must be given with its full path, as cds_rm stores it. A failing ASSERT leaves
        // this helper but not the calling test.
        ASSERT_TRUE(form.cds_rm->Locate("RMfile", file));
        int index = form.cds_rm->FieldByName("RMindex").AsInteger();
        QTreeWidgetItem* item = form.ListView1->topLevelItem(index);
        form.ListView1->setCurrentItem(item);
        // Selected explicitly as well as made current, because Design() opens nothing once the
        // selection is cleared.
        item->setSelected(true);
    }

    // A new one for each test, as gtest builds a new fixture every time; it is deleted with its
    // files at the end.
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
};

// Covers the name shown for each kind of entry: a usable title is shown as it is, while a blank
// title, an unreadable file or a directory falls back to the file name without its extension.
// Other extensions are left out.
TEST_F(LayoutDeskTest, ListsTheTemplatesOfTheReportFolderByTitle) {
    writeTemplate("xsht.rmf", "销售合同");
    writeTemplate("blank.rmf", "   ");
    writeTemplate("xsht2.rmf", "销售合同");
    write("broken.rmf", "not a template");
    write("notes.txt", "ignored");
    // A directory that matches the pattern *.rmf is listed like a file, which is why the expected
    // entries below include directories.
    QDir().mkpath(folder() + "/folder.rmf");
    Treportf form;
    EXPECT_EQ(form.windowTitle(), "报表设计（双击您要修改的报表）");
    EXPECT_EQ(form.ListView1->headerItem()->text(0), "报表名称");
    EXPECT_EQ(form.ListView1->columnCount(), 4);
    EXPECT_EQ(form.ListView1->toolTip(), "双击修改报表");

    // The order is the file system's; each row of cds_rm belongs to the item of its index.
    const QFileInfoList entries = QDir(folder()).entryInfoList(
        {"*.rmf"}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    // Looked up by file name, because the unsorted listing may come in a different order on each
    // file system.
    const QMap<QString, QString> names = {{"xsht.rmf", "销售合同"},
                                          {"blank.rmf", "blank"},
                                          {"xsht2.rmf", "销售合同"},
                                          {"broken.rmf", "broken"},
                                          {"folder.rmf", "folder"}};
    // Must stop the test on a difference, since the loop uses these indexes to fetch items without
    // checking for null.
    ASSERT_EQ(form.ListView1->topLevelItemCount(), entries.size());
    ASSERT_EQ(form.cds_rm->RecordCount(), entries.size());
    form.cds_rm->First();
    // The cursor of cds_rm moves along with i, so row i is compared with list item i.
    for (int i = 0; i < entries.size(); ++i, form.cds_rm->Next()) {
        const QString file = entries[i].fileName();
        EXPECT_EQ(form.ListView1->topLevelItem(i)->text(0), names.value(file)) << file.toStdString();
        EXPECT_EQ(form.ListView1->topLevelItem(i)->text(1), "");
        EXPECT_EQ(form.cds_rm->FieldByName("RMname").AsString(), names.value(file));
        EXPECT_EQ(form.cds_rm->FieldByName("RMfile").AsString(), folder() + "/" + file);
        EXPECT_EQ(form.cds_rm->FieldByName("RMindex").AsInteger(), i);
    }
    // The unreadable file and the directory are listed without a message; the error is left until
    // one of them is opened.
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

// Nothing is written here, so the folder "Report" does not exist at all.
TEST_F(LayoutDeskTest, NoReportFolderGivesAnEmptyListAndNoMessage) {
    Treportf form;
    EXPECT_EQ(form.ListView1->topLevelItemCount(), 0);
    form.Design(); // nothing to design: nothing happens
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    EXPECT_TRUE(dialogs.modals().isEmpty());
}

// The title cannot tell the two rows apart, so the form has to go by the row's index and file.
// Opening the second file first means that a lookup by title, which would find the same row in
// both rounds, fails in one of them.
TEST_F(LayoutDeskTest, TwoTemplatesWithOneTitleEachOpenTheirOwnFile) {
    QString first = writeTemplate("a.rmf", "销售合同");
    QString second = writeTemplate("b.rmf", "销售合同");
    Treportf form;
    for (const QString& file : {second, first}) {
        QString opened;
        dialogs.expectModal("TemplateDesigner", [&](QDialog& d) {
            // Read while the dialog is open; reject() then ends the modal loop so that Design()
            // can return. Nothing was changed, so no question about saving is expected.
            opened = static_cast<TemplateDesigner&>(d).FileName();
            d.reject();
        });
        selectFile(form, file);
        EXPECT_TRUE(tarvik::testing::clickButton(&form, "设计"));
        EXPECT_EQ(opened, file);
    }
    // Without a selection nothing opens.
    form.ListView1->clearSelection();
    form.Design();
    // The two come from the loop, one per file; the call without a selection adds none.
    EXPECT_EQ(dialogs.modals().size(), 2);
}

// The list keeps what it read when the form was created, so the file has to be checked again when
// it is opened. One template still opens, one is missing and one has become unreadable.
TEST_F(LayoutDeskTest, ATemplateGoneSinceTheListWasBuiltIsRefused) {
    writeTemplate("a.rmf", "订购合同");
    QString gone = writeTemplate("b.rmf", "销售合同");
    QString broken = writeTemplate("c.rmf", "交接书");
    Treportf form;
    // Removed after the form has listed it, so its row is still there to be selected.
    ASSERT_TRUE(QFile::remove(gone));
    // The temporary QFile closes at the end of the statement and leaves a file of zero bytes,
    // which exists but holds no template.
    QFile(broken).open(QIODevice::WriteOnly | QIODevice::Truncate); // emptied meanwhile
    // The designer was opened on another template before: it must not come back.
    dialogs.expectModal("TemplateDesigner", [](QDialog& d) { d.reject(); });
    selectFile(form, folder() + "/a.rmf");
    form.Design();
    // Queued before Design(), which does not return until its message has been answered.
    dialogs.expectError(QString("报表文件 %1 已不存在，无法设计。").arg(gone));
    selectFile(form, gone);
    form.Design();
    dialogs.expectError(QString("报表模板 %1 无法读取：不是报表模板文件").arg(broken));
    selectFile(form, broken);
    form.Design();
    // The one modal dialog is the designer for a.rmf. Together with nothing pending, this shows
    // that both errors appeared and neither opened the designer.
    EXPECT_EQ(dialogs.modals().size(), 1);
    EXPECT_EQ(dialogs.pending(), 0);
}

// Delivers the event at once, so the widget has handled it when the call returns. The position is
// in the widget's own coordinates, and buttons is the state held during the event.
void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Moves in two steps, so the widget sees a movement under way before it reaches the target: from
// (10, 10) to (30, 20) it passes (20, 15). The release reports no button held, as Qt does once the
// button is up.
void drag(QWidget* w, QPoint from, QPoint to) {
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

TEST_F(LayoutDeskTest, MovingAnObjectAndSavingChangesThatObjectOnly) {
    QString file = writeTemplate("xsht.rmf", "销售合同");
    // The same text that writeTemplate has just put into the file, kept for the comparison by
    // lines at the end.
    const QByteArray before = ContractTemplate("销售合同").toXml();
    Treportf form;
    dialogs.expectModal("TemplateDesigner", [&](QDialog& d) {
        auto& designer = static_cast<TemplateDesigner&>(d);
        DesignCanvas* canvas = designer.Canvas();
        // Memo1 is the first object of the second band; 10 mm right and 5 mm down.
        QRect r = canvas->objectRect(1, 0);
        double s = canvas->pxPerMm();
        // The distance is given in millimetres and converted with the canvas scale, so it holds at
        // any zoom. Starting at the centre keeps clear of the lower right corner, where a drag
        // would resize the object.
        drag(canvas, r.center(), r.center() + QPoint(qRound(10 * s), qRound(5 * s)));
        EXPECT_EQ(canvas->selectedBand(), 1);
        EXPECT_EQ(canvas->selectedObject(), 0);
        EXPECT_TRUE(designer.Modified());
        // The property panel follows the object.
        EXPECT_DOUBLE_EQ(tarvik::testing::findByName<QDoubleSpinBox>(&designer, "ObjectX")->value(), 10);
        EXPECT_TRUE(tarvik::testing::clickButton(&designer, "保存"));
        // Saving clears the flag, so the close button below asks nothing; a question would be one
        // that no expectation covers.
        EXPECT_FALSE(designer.Modified());
        EXPECT_TRUE(tarvik::testing::clickButton(&designer, "关闭"));
    });
    selectFile(form, file);
    form.Design();
    // Without this, a designer that never opened would leave the checks below looking at an
    // untouched file.
    ASSERT_EQ(dialogs.pending(), 0);

    // Reopened: the object moved, and putting it back gives the original template again.
    ReportTemplate after = ReportTemplate::load(file);
    // Points into after, so putting x and y back below changes the template that is then compared.
    ReportObject* memo = after.findObject("Memo1");
    ASSERT_NE(memo, nullptr);
    // The start at 0 and 2 plus the drag of 10 and 5 gives 10 and 7.
    EXPECT_DOUBLE_EQ(memo->x, 10);
    EXPECT_DOUBLE_EQ(memo->y, 7);
    memo->x = 0;
    memo->y = 2;
    EXPECT_TRUE(after == ContractTemplate("销售合同"));
    // In the file, only the object's own line differs.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> a = before.split('\n'), b = f.readAll().split('\n');
    // The loop reads both lists with one index, so they must have the same length.
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    for (int i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            ++differing;
            EXPECT_TRUE(b[i].contains("name=\"Memo1\" x=\"10\" y=\"7\"")) << b[i].toStdString();
        }
    // Also fails when nothing was written, since the count would then be 0.
    EXPECT_EQ(differing, 1);
}

// Works on a designer created directly, without the list form. The edits build on each other, so
// band indexes and object names depend on the steps before them.
TEST_F(LayoutDeskTest, EditsBandsObjectsExpressionsFontsFramesAndFormats) {
    QString file = writeTemplate("xsht.rmf", "销售合同");
    TemplateDesigner designer(ReportTemplate::load(file), file);
    designer.resize(1200, 760);
    DesignCanvas* canvas = designer.Canvas();

    // Resize Memo2 by its lower right handle: 5 mm wider.
    designer.SelectObject("Memo2");
    QRect r = canvas->objectRect(1, 1);
    // Two pixels inside the corner, so the press lands on the handle and not beside the object.
    QPoint handle = r.bottomRight() - QPoint(2, 2);
    drag(canvas, handle, handle + QPoint(qRound(5 * canvas->pxPerMm()), 0));
    // The original width of 80 plus the 5 dragged.
    EXPECT_DOUBLE_EQ(designer.Template().findObject("Memo2")->width, 85);

    // A new footer band with a text: expression from the field chooser, font, frame, format.
    designer.Canvas()->select(2, -1);
    // Goes in behind the selected band 2 and so gets index 3, which moves the summary to 4. The
    // detail band keeps index 2 for its deletion below.
    designer.AddBand(BandType::Footer);
    EXPECT_EQ(designer.Template().bands[3].name, "Footer1");
    // Lands in the new band and takes the next free name, as Memo1 and Memo2 exist. It is selected
    // at once, so the panel edits below apply to it.
    designer.AddObject(ObjectKind::Memo);
    ReportObject* memo = designer.Template().findObject("Memo3");
    ASSERT_NE(memo, nullptr);
    auto* text = tarvik::testing::findByName<QPlainTextEdit>(&designer, "ObjectText");
    text->setPlainText("总额：");
    // setPlainText leaves the cursor at the start, and the field would go in before the text
    // instead of after it.
    text->moveCursor(QTextCursor::End);
    auto* fieldList = tarvik::testing::findByName<QListWidget>(&designer, "FieldList");
    // Choosing the link fills the field list, so this has to precede the checks on its rows.
    tarvik::testing::findByName<QComboBox>(&designer, "LinkChooser")->setCurrentText("xsht");
    ASSERT_EQ(fieldList->count(), 3);
    EXPECT_EQ(fieldList->item(2)->text(), "ygzje  应收总额");
    fieldList->setCurrentRow(2);
    EXPECT_TRUE(tarvik::testing::clickButton(&designer, "插入字段"));
    tarvik::testing::findByName<QDoubleSpinBox>(&designer, "ObjectFontSize")->setValue(14);
    tarvik::testing::findByText(&designer, "粗体")->setProperty("checked", true);
    tarvik::testing::findByText(&designer, "下")->setProperty("checked", true);
    tarvik::testing::findByName<QComboBox>(&designer, "Format")->setCurrentText("#,##0.00");
    tarvik::testing::findByName<QComboBox>(&designer, "Diagonal")->setCurrentIndex(1);

    // Deleting: the title and then the whole detail band (after the question).
    designer.SelectObject("Title");
    // A single object goes without a question; a whole band asks first, hence the expectation
    // below.
    EXPECT_TRUE(tarvik::testing::clickButton(&designer, "删除"));
    designer.Canvas()->select(2, -1);
    dialogs.expectQuestion("删除区域\"DetailData1\"和其中的所有对象吗？", true);
    designer.DeleteSelected();
    ASSERT_TRUE(designer.Save());

    // Read back from the file, so the checks cover what was written and not just the designer's
    // memory.
    ReportTemplate saved = ReportTemplate::load(file);
    EXPECT_EQ(saved.findObject("Title"), nullptr);
    EXPECT_EQ(saved.findBand("DetailData1"), nullptr);
    EXPECT_EQ(saved.findObject("Memo2")->width, 85);
    ReportObject* added = saved.findObject("Memo3");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(saved.findBand("Footer1")->objects.size(), 1);
    EXPECT_EQ(added->text, "总额：[xsht.ygzje]");
    EXPECT_EQ(added->font.size, 14);
    EXPECT_TRUE(added->font.bold);
    EXPECT_EQ(added->frame, FrameBottom);
    EXPECT_EQ(added->format, "#,##0.00");
    EXPECT_EQ(added->diagonal, Diagonal::Down);
    EXPECT_TRUE(added->font.family.isEmpty()); // still the report's font
}

// Goes through the three answers: Cancel keeps the designer open with its changes, No closes
// without writing, and Yes writes the file.
TEST_F(LayoutDeskTest, ClosingWithUnsavedChangesAsks) {
    QString file = writeTemplate("xsht.rmf", "销售合同");
    const ReportTemplate original = ReportTemplate::load(file);
    {
        TemplateDesigner designer(original, file);
        designer.AddBand(BandType::PageFooter);
        dialogs.expect("请问", "报表已修改，是否保存？", mbCancel);
        designer.reject();
        EXPECT_TRUE(designer.Modified()); // still open
        dialogs.expect("请问", "报表已修改，是否保存？", mbNo);
        designer.reject();
    }
    // Equal to the template as first loaded, so neither Cancel nor No has touched the file.
    EXPECT_TRUE(ReportTemplate::load(file) == original);
    // Starts again from the unchanged template, with the first designer already destroyed at the
    // end of its block.
    TemplateDesigner designer(original, file);
    designer.AddBand(BandType::PageFooter);
    dialogs.expect("请问", "报表已修改，是否保存？", mbYes);
    designer.reject();
    EXPECT_NE(ReportTemplate::load(file).findBand("PageFooter1"), nullptr);
}

TEST_F(LayoutDeskTest, PreviewsWithSampleData) {
    Report::SetMoneyTextFunction([](double x) { return QString("大写%1").arg(x); });
    QString file = writeTemplate("xsht.rmf", "销售合同");
    TemplateDesigner designer(ReportTemplate::load(file), file);
    designer.show();
    auto* preview = qobject_cast<ReportPreview*>(designer.Preview());
    ASSERT_NE(preview, nullptr);
    // Completes the pages before they are counted and read; otherwise the later contracts might
    // not be there yet.
    preview->FinishPreparing();
    ASSERT_GE(preview->PageCount(), 1);
    // Collects the texts of all pages, so the checks do not depend on where a page breaks.
    QStringList texts;
    for (const auto& page : preview->Prepared()->pages)
        for (const auto& item : page.items)
            texts << item.text;
    // Twenty sample contracts, each with its one sample gift; totals over the numbers.
    EXPECT_TRUE(texts.contains("合同号：htbh1"));
    EXPECT_TRUE(texts.contains("合同号：htbh20"));
    EXPECT_TRUE(texts.contains("mc1"));
    EXPECT_TRUE(texts.contains("100.50")); // zkj, formatted as a number
    EXPECT_TRUE(texts.contains("合计：21105 大写：大写21105"));
    // Pictures are written when the variable names a folder; an ordinary run skips this block.
    if (qEnvironmentVariableIsSet("TARVIK_SCREENSHOTS")) {
        QString out = qEnvironmentVariable("TARVIK_SCREENSHOTS");
        preview->resize(900, 700);
        preview->grab().save(out + "/layoutdesk_preview.png");
        designer.SelectObject("Memo1");
        designer.grab().save(out + "/layoutdesk_designer.png");
        Treportf form;
        form.grab().save(out + "/layoutdesk_list.png");
    }
    Report::SetMoneyTextFunction({});
    designer.reject();
}

} // namespace
} // namespace tarvik::layoutdesk

namespace tarvik::layoutdesk {
namespace {

TEST_F(LayoutDeskTest, TheReportTitleAndPageAreEditedWhenNothingIsSelected) {
    QString file = writeTemplate("xsht.rmf", "   ");
    {
        Treportf form;
        // The title of three spaces counts as blank, so the file name without its extension is
        // shown.
        EXPECT_EQ(form.ListView1->topLevelItem(0)->text(0), "xsht");
    }
    TemplateDesigner designer(ReportTemplate::load(file), file);
    // Selecting no band and no object brings up the fields of the report itself. The next check
    // makes sure that selecting alone does not count as a change.
    designer.Canvas()->select(-1, -1);
    EXPECT_FALSE(designer.Modified());
    tarvik::testing::findByName<QLineEdit>(&designer, "ReportTitle")->setText("新车销售合同");
    tarvik::testing::findByName<QComboBox>(&designer, "Orientation")->setCurrentIndex(1);
    tarvik::testing::findByName<QDoubleSpinBox>(&designer, "MarginLeft")->setValue(25);
    ASSERT_TRUE(designer.Save());
    ReportTemplate saved = ReportTemplate::load(file);
    EXPECT_EQ(saved.title, "新车销售合同");
    EXPECT_TRUE(saved.page.landscape);
    EXPECT_DOUBLE_EQ(saved.page.left, 25);
    // The caption object keeps its own text of three spaces: changing the report title does not
    // rewrite the objects in the bands.
    EXPECT_EQ(saved.bands, ContractTemplate("   ").bands);
    // A new form is needed, because the list is built when the form is created.
    Treportf form;
    EXPECT_EQ(form.ListView1->topLevelItem(0)->text(0), "新车销售合同");
}

} // namespace
} // namespace tarvik::layoutdesk
