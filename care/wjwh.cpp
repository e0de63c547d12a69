/*
 * Maintains the dealer's questionnaires through the shared dataset cds_wjwh, which the grid shows.
 * Searching and importing both refill that dataset, while deleting runs a statement on the server
 * by type. An import reads a workbook, checks its lines, appends the accepted ones as pending rows
 * and sends them together at the end, so a refused line can still drop the whole file. The scored
 * flag, fixed at construction, chooses between three and five columns and between reading by
 * position and reading by header.
 */
#include "care/wjwh.h"

#include "care/caresql.h"
#include "care/visitrules.h"
#include "core/datam.h"
#include "core/importchecks.h"
#include "core/importtemplate.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Titles and field names stand in the same order, and the loops below rely on it: indexes 0 to 2
// are texts and make up the plain form, 3 and 4 are the whole numbers of the scored one.
const char* const kScoredTitles[] = {"问卷类型", "编号", "问题", "标准分", "权重"};
const char* const kQuestionFields[] = {"wjlx", "bh", "wt", "bzf", "qz"};

QStringList questionTitles(bool scored) {
    QStringList titles;
    for (int i = 0; i < (scored ? 5 : 3); ++i)
        titles << S(kScoredTitles[i]);
    return titles;
}

// The dealer's questions into cds_wjwh, as the import adds to them.
void openQuestions() {
    OpenWith(*dm->cds_wjwh, CareSql("questions"), {{QStringLiteral("jxsh"), DealerCode}});
}

// Why a line of the sheet cannot become a question: a text wider than its column, a score or
// weight that is no whole number; empty when it can.
QString questionRefusal(const QStringList& values, bool scored, const ImportColumnWidths& widths) {
    // The first fault in column order is the one reported. A blank score or weight does not parse
    // as an integer, so it is refused just like 85.5.
    for (int i = 0; i < (scored ? 5 : 3); ++i) {
        const QString value = values.value(i).trimmed();
        if (i < 3) {
            if (const QString r = widths.refusal(QLatin1String(kQuestionFields[i]), S(kScoredTitles[i]), value);
                !r.isEmpty())
                return r;
            continue;
        }
        bool ok = false;
        value.toInt(&ok);
        if (!ok) return S("“%1”应为整数，文件中为“%2”。").arg(S(kScoredTitles[i]), value.left(20));
    }
    return {};
}

// The row stays pending until applyQuestions sends it. The values must have passed
// questionRefusal, since toInt would silently turn a bad number into 0.
void appendQuestion(const QStringList& values, bool scored) {
    ClientDataSet* ds = dm->cds_wjwh;
    ds->Append();
    ds->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    for (int i = 0; i < (scored ? 5 : 3); ++i) {
        Field& f = ds->FieldByName(QLatin1String(kQuestionFields[i]));
        if (i < 3)
            f.SetAsString(values.value(i).trimmed());
        else
            f.SetAsInteger(values.value(i).trimmed().toInt());
    }
    ds->Post();
}

void applyQuestions() {
    ClientDataSet* ds = dm->cds_wjwh;
    // A row still in edit or insert state is posted first, so that it goes out with the others.
    if (ds->State() != dsBrowse) ds->Post();
    // No error is tolerated: a single failed row counts as a failed save, and the pending rows are
    // dropped so that a later import does not send them again.
    if (ds->ApplyUpdates(0) > 0) {
        ds->CancelUpdates();
        MessageBox(S("    问卷信息信息保存失败！    "), S("信息"), MsgIcon::Warning);
        return;
    }
    MessageBox(S("   问卷信息保存成功！    "), S("信息"), MsgIcon::Information);
}

} // namespace

Twjwh_f::Twjwh_f(QWidget* parent, bool scored) : EntryForm(parent), scored_(scored) {
    setObjectName(scored ? QStringLiteral("wjwh_fz_f") : QStringLiteral("wjwh_f"));
    setWindowTitle(S("问卷维护"));
    setCloseQuestionEnabled(false);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = CareToolBar(this, layout);
    auto add = [this, bar](const char* caption, std::function<void()> body) {
        return CareTool(this, bar, {.caption = S(caption)}, std::move(body));
    };
    search_btn = add("检索", [this] { searchClick(); });
    close_btn = add("关闭", [this] { reject(); });
    delete_btn = add("删除", [this] { deleteClick(); });
    import_btn = add("导入", [this] { importClick(); });
    template_btn = add("模板", [this] { templateClick(); });
    template_btn->setToolTip(S("导入的EXCEL格式模板"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(S("问卷类型"), this));
    wjlx_combo = new QComboBox(this);
    wjlx_combo->setObjectName(QStringLiteral("wjlx_combo"));
    // The box takes typed text too, so a search or deletion can name a type that is not in the
    // list.
    wjlx_combo->setEditable(true);
    row->addWidget(wjlx_combo, 1);
    layout->addLayout(row);
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setDataSet(dm->cds_wjwh);
    QVector<GridColumn> columns{{QStringLiteral("wjlx"), S("问卷类型")},
                                {QStringLiteral("bh"), S("编号")},
                                {QStringLiteral("wt"), S("问题")}};
    if (scored) columns << GridColumn(QStringLiteral("bzf"), S("标准分")) << GridColumn(QStringLiteral("qz"), S("权重"));
    Grid->setColumns(columns);
    layout->addWidget(Grid, 1);
    // The types come from the database, so the query runs under RunGuarded and not bare in the
    // constructor.
    RunGuarded([this] {
        wjlx_combo->addItems(QuestionnaireTypes());
        wjlx_combo->setCurrentText(QString());
    });
    resize(800, 500);
}

void Twjwh_f::searchClick() {
    const QString type = wjlx_combo->currentText().trimmed();
    if (type.isEmpty())
        openQuestions();
    else
        OpenWith(*dm->cds_wjwh, CareSql("questions_of_type"),
                 {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("wjlx"), type}});
}

void Twjwh_f::deleteClick() {
    const QString type = wjlx_combo->currentText().trimmed();
    if (type.isEmpty()) {
        ShowWarning(S("问卷类型不能为空！"));
        return;
    }
    // A failed statement becomes an exception, which keeps the success message below from being
    // reached.
    if (!ExecServerSql(CareSql("delete_questionnaire"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("wjlx"), type}}))
        throw DataSetError(S("该问卷删除失败。"));
    ShowInfo(S("该问卷删除成功。"));
}

void Twjwh_f::importClick() {
    const QString path = OpenFileDialog(S("Excel文档（*.xls）|*.xls"));
    if (path.isEmpty()) return;
    Workbook book;
    if (!LoadImportWorkbook(path, &book)) return;
    if (!scored_) {
        // By position on the first sheet, until the first line without a type; a line that cannot
        // be stored refuses the file.
        const Sheet& sheet = book.sheets.first();
        if (!SheetMatchesTemplate(sheet, questionTitles(false))) return;
        openQuestions();
        // The dataset has to be open by now: the widths are taken from it, and the new rows are
        // appended to it.
        const ImportColumnWidths widths(*dm->cds_wjwh);
        QStringList refused;
        // Row 0 holds the titles. Good lines are appended at once while the bad ones are
        // collected, so one message can name them all.
        for (int row = 1; !sheet.text(row, 0).trimmed().isEmpty(); ++row) {
            const QStringList values{sheet.text(row, 0), sheet.text(row, 1), sheet.text(row, 2)};
            if (const QString r = questionRefusal(values, false, widths); !r.isEmpty())
                refused << ImportLinePrefix(row) + r;
            else
                appendQuestion(values, false);
        }
        if (!refused.isEmpty()) {
            // Takes back the good lines already appended: the file is stored whole or not at all.
            dm->cds_wjwh->CancelUpdates();
            TellRefusedFile(refused);
            return;
        }
        applyQuestions();
        ShellOpen(path);
        return;
    }
    // By the headers on the sheet "sheet1".
    const Sheet* sheet = book.sheetByName(QStringLiteral("sheet1"));
    if (!sheet) {
        ShowInfo(S("工作表的名称必须是<sheet1>！"));
        return;
    }
    const QString badFormat = S("数据上传失败，请检查格式是否正确！");
    QVector<int> columns;
    QStringList missing;
    for (const char* title : kScoredTitles) {
        // Keeps the sheet position of each title in the order of kScoredTitles, so the sheet may
        // arrange its columns freely; a negative position marks a missing title.
        columns << sheet->columnOfTitle(0, S(title));
        if (columns.last() < 0) missing << S(title);
    }
    if (!missing.isEmpty()) {
        ShowInfo(badFormat + QLatin1Char('\n') + MissingTitlesRefusal(missing));
        return;
    }
    openQuestions();
    const ImportColumnWidths widths(*dm->cds_wjwh);
    int added = 0;
    for (int row = 1; row < sheet->rowCount(); ++row) {
        QStringList values;
        bool any = false;
        for (int c : columns) {
            values << sheet->text(row, c);
            any = any || !values.last().trimmed().isEmpty();
        }
        // A line blank in all five columns is skipped and does not end the reading, unlike in the
        // plain import.
        if (!any) continue;
        if (const QString r = questionRefusal(values, true, widths); !r.isEmpty()) {
            // Here the first bad line ends the import, and the lines appended before it are taken
            // back.
            dm->cds_wjwh->CancelUpdates();
            ShowInfo(badFormat + QLatin1Char('\n') + ImportLinePrefix(row) + r);
            return;
        }
        appendQuestion(values, true);
        ++added;
    }
    if (added == 0) {
        MessageBox(NoImportLinesText(), S("提示"), MsgIcon::Information);
        return;
    }
    applyQuestions();
}

void Twjwh_f::templateClick() {
    // The titles come from the same list the import looks for, so a change to that list reaches
    // both.
    WriteImportTemplate(DesktopDir, S("问卷导入格式"), QStringLiteral("Sheet1"), questionTitles(scored_));
}

} // namespace tarvik
